// The king battle of stage 1: TALON slides to and fro over the playfield dropping two
// bombs, and the player shoots at its weak spot. Leaves to the crash on a hit or when
// the ship comes too close, to the king's destruction when its energy is gone.
#pragma once

#include "game/phase.h"

namespace nova {

Phase runKingBattle1(GameState& game, Services& services);

}  // namespace nova
