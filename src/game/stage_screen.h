// The stage screen: playfield frame, status panel, and the stage banners when a stage
// starts fresh. The frame and the logo are shared pictures (game/playfield.h, game/logo.h).
#pragma once

#include "game/phase.h"

namespace nova {

Phase runStageScreen(GameState& game, Services& services);

}  // namespace nova
