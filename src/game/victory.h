// The victory ending after stage 2 is won: the story panel, the credits, the thanks tune
// and the question to play again; and the replay set-up, a new stage 1 with the super
// rocket, one life and a faster pace.
#pragma once

#include "game/phase.h"

namespace nova {

Phase runVictory(GameState& game, Services& services);
Phase runReplaySetup(GameState& game, Services& services);

}  // namespace nova
