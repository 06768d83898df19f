// TEMPORARY: stands for the phases that are not built yet. It waits for a key and ends
// the program, so the finished part of the game can be played and tested up to it.
#pragma once

#include "game/phase.h"

namespace nova {

Phase runTemporaryEnd(GameState& game, Services& services);

}  // namespace nova
