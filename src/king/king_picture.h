// The stage-1 king's picture and its overlays. The battle draws it twice a pass; the
// destruction draws it under every flash, with its weak spot in another colour.
#pragma once

#include <array>
#include <string_view>

#include "console/console.h"
#include "console/cp437.h"

namespace nova {

// One row of a picture drawn at column kingX + 10, on blue.
struct PictureRow {
    int row;
    std::string_view text;
    PcColour foreground;
};

// A short text that recolours the picture's own characters at one place.
struct Overlay {
    int row;
    int columnFromKing;  // the column is kingX + this
    std::string_view text;
    PcColour foreground;
    PcColour background;
};

inline constexpr int kPictureColumn = 10;  // every king picture starts at kingX + 10
inline constexpr int kKingBottomRow = 7;   // every king picture stands on rows 4-7

inline constexpr std::array<PictureRow, 4> kTalonPicture = {{
    {4, " ▄▄▄▄█▄██████▄█▄▄▄▄ "_cp, PcColour::lightGreen},
    {5, " ▄▄▄▄█▄██████▄█▄▄▄▄ "_cp, PcColour::red},
    {6, " █▄█ ▀█▌    ▐█▀ █▄█ "_cp, PcColour::red},
    {7, " ▌▌▌   ▀▀▄▄▀▀   ▐▐▐ "_cp, PcColour::red},
}};

// A white background shows as light grey, as every bright background shows its dark half.
inline constexpr Overlay kTalonWindow = {6, 17, "▌    ▐"_cp, PcColour::red, PcColour::white};
inline constexpr Overlay kTalonWeakSpot = {7, 19, "▄▄"_cp, PcColour::green, PcColour::white};
inline constexpr Overlay kTalonTop = {4, 17, "██████"_cp, PcColour::yellow, PcColour::blue};

// Rows of a picture, each in its colour on blue, from column kingX + 10.
template <std::size_t N>
void drawPicture(Console& console, const std::array<PictureRow, N>& picture, int kingX) {
    for (const PictureRow& line : picture) {
        console.setColour(line.foreground, PcColour::blue);
        console.printAt(line.row, kingX + kPictureColumn, line.text);
    }
}

inline void drawOverlay(Console& console, const Overlay& overlay, int kingX) {
    console.setColour(overlay.foreground, overlay.background);
    console.printAt(overlay.row, kingX + overlay.columnFromKing, overlay.text);
}

}  // namespace nova
