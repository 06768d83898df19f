// The General's battle, the third phase of every stage: team selection, then the duels
// and the outcome.
#pragma once

#include "game/phase.h"

namespace nova {

Phase runGeneralsBattle(GameState& game, Services& services);

}  // namespace nova
