// The playfield: the framed box on the left of the stage screen where the ship flies, the
// meteors fall and the kings fight. Its frame picture and the rows and columns the game
// keeps to; what is drawn inside it belongs to the phases.
#pragma once

#include <string_view>

#include "console/cp437.h"

namespace nova {

class Console;

// The frame: a bar on rows 3 and 20 and a side on each row between, 28 cells from column 10.
inline constexpr int kFrameTopRow = 3;
inline constexpr int kFrameBottomRow = 20;
inline constexpr int kFrameColumn = 10;
inline constexpr std::string_view kFrameBar = "████████████████████████████"_cp;
inline constexpr std::string_view kFrameSide = "█                          █"_cp;

// The ship's limits: its three cells stay inside the frame and above its bottom row.
inline constexpr int kShipTopRow = 4;
inline constexpr int kShipBottomRow = 18;
inline constexpr int kShipLeftColumn = 11;
inline constexpr int kShipRightColumn = 34;

// Where every flight starts.
inline constexpr int kShipStartRow = 18;
inline constexpr int kShipStartColumn = 23;

// The interior's bottom row, where every meteor's and bomb's last image lies.
inline constexpr int kBottomRow = 19;
inline constexpr int kInteriorColumn = 11;
inline constexpr std::string_view kBottomRowBlanks = "                          ";

// The sides on rows 4-20, the bottom bar's row included: the bars are drawn separately.
void drawFrameSides(Console& console);
void drawFrameBars(Console& console);

}  // namespace nova
