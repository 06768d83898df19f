// The king battle of stage 2: SPIDER STAR shows two pictures a pass and ranges wider,
// a third bomb is aimed at the ship, and an upgraded rocket reads the keys more often.
// Leaves to the crash on a bomb hit, to the climb and capture when its energy is gone.
#pragma once

#include "game/phase.h"

namespace nova {

Phase runKingBattle2(GameState& game, Services& services);

}  // namespace nova
