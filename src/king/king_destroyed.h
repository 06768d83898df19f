// The end of a won king battle. Stage 1 shows the king's destruction (ten flashes
// under an explosion, then the damaged king); both stages then show the ship's climb
// and the capture text, and a key leads to the General's battle.
#pragma once

#include "game/phase.h"

namespace nova {

// Stage 1: destruction, climb, capture text.
Phase runKingDestroyed(GameState& game, Services& services);

// Stage 2: the climb and the capture text, over whatever the battle left.
Phase runCapture(GameState& game, Services& services);

}  // namespace nova
