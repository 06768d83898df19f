// Steering the ship: the four guarded moves on the latest key, and the ship-control
// step (one poll, then the moves "8", "2", "4", "6" in that order). The meteor field
// draws in the colours already set; the king battles set light cyan on blue before each move.
#pragma once

#include "console/services.h"
#include "game/game_state.h"

namespace nova {

enum class MoveForm { meteorField, kingBattle };

// The move named by `moveKey` ('8' up, '2' down, '4' left, '6' right), when `game.key`
// is exactly that key and the ship's limit allows it.
void tryMove(GameState& game, Console& console, char moveKey, MoveForm form);

// "8", "2", "4", "6" in that order on the key already in `game.key`.
void applyMoves(GameState& game, Console& console, MoveForm form);

// key := pollKey(), then the four moves.
void shipControlStep(GameState& game, Services& services, MoveForm form);

}  // namespace nova
