// Start-up: the title screen with the speed choice, and the new-game set-up that gives
// the state its stage-1 starting values (also the way back in after a continue).
#pragma once

#include <array>

#include "game/phase.h"

namespace nova {

// Speed keys "1"-"9" and the pause unit each one sets.
inline constexpr std::array<int, 9> kSpeedTable = {4000, 3000, 2500, 2000, 1500, 900, 400, 200, 100};

Phase runTitle(GameState& game, Services& services);
Phase runNewGameSetup(GameState& game, Services& services);

}  // namespace nova
