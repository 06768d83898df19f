/*
 * Waits for one key, keeps it in game.key and returns the end phase.
 */
#include "game/temporary.h"

#include "console/services.h"
#include "game/game_state.h"

namespace nova {

Phase runTemporaryEnd(GameState& game, Services& services) {
    game.key = services.keyboard.waitKey();
    return Phase::end;
}

}  // namespace nova
