// The one loop that drives the phases: the top of the game, above every phase it calls.
#pragma once

#include <functional>

#include "game/phase.h"

namespace nova {

// Runs the game from the title screen until a phase ends the program. `entering`, when
// given, hears of each phase as it starts (a live runner shows and reads keys by screen).
void playGame(GameState& game, Services& services, const std::function<void(Phase)>& entering = {});

// One step of the loop: runs `phase` and returns the next.
Phase runPhase(Phase phase, GameState& game, Services& services);

}  // namespace nova
