// The stage-2 set-up: when stage 1 is won, the state gets the starting values of stage 2
// before Upgrade HQ adds to them. Lives and the fitted rocket carry over; the roster and
// the thunders start afresh.
#pragma once

#include "game/phase.h"

namespace nova {

Phase runStage2Setup(GameState& game, Services& services);

}  // namespace nova
