// The battle outcome: the duels fought in order, the battle decided as soon as it can
// be, the result text and the phase that follows.
#pragma once

#include "console/services.h"
#include "game/game_state.h"
#include "game/phase.h"

namespace nova {

// Up to three duels on the teams already selected; returns the stage-2 set-up after a
// stage-1 win, the victory ending after a stage-2 win and the game-over screen otherwise.
Phase fightBattle(GameState& game, Services& services);

}  // namespace nova
