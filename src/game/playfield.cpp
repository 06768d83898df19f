/*
 * Draws the frame in two parts; the sides blank the interior and also cover row 20, so the bars
 * must come after them.
 */
#include "game/playfield.h"

#include "console/console.h"

namespace nova {

void drawFrameSides(Console& console) {
    for (int row = kFrameTopRow + 1; row <= kFrameBottomRow; ++row) console.printAt(row, kFrameColumn, kFrameSide);
}

void drawFrameBars(Console& console) {
    console.printAt(kFrameTopRow, kFrameColumn, kFrameBar);
    console.printAt(kFrameBottomRow, kFrameColumn, kFrameBar);
}

}  // namespace nova
