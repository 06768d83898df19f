/*
 * Scales one random number to a column offset; for example, 0.5 gives lane column 24.
 */
#include "game/drop_columns.h"

#include "console/pacing.h"

namespace nova {

int laneColumn(Pacing& pacing) { return 12 + static_cast<int>(roundHalfEven(24.0 * pacing.nextRandom())); }

int bombColumn(Pacing& pacing) { return 11 + static_cast<int>(roundHalfEven(21.0 * pacing.nextRandom())); }

}  // namespace nova
