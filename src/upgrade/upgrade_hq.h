// Upgrade HQ: the screen between the stages where the player takes two of five upgrades
// (SWORD, ROCKET, ARMOR, LIFE, THUNDER) for stage 2. The stage-2 set-up runs before it and
// leaves the screen cleared; the stage screen of stage 2 follows it.
#pragma once

#include "game/phase.h"

namespace nova {

Phase runUpgradeHq(GameState& game, Services& services);

}  // namespace nova
