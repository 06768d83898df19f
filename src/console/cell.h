// One cell of the text screen and the screen's size: what the console writes, what its
// hash reads and what every front-end shows.
#pragma once

#include <array>
#include <cstdint>

namespace nova {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

struct Cell {
    std::uint8_t glyph = ' ';
    std::uint8_t attribute = 0x07;  // foreground + 16 x background + 128 when blinking
    friend bool operator==(const Cell&, const Cell&) = default;
};

inline int foregroundOf(std::uint8_t attribute) { return attribute & 0x0F; }
inline int backgroundOf(std::uint8_t attribute) { return (attribute >> 4) & 0x07; }
inline bool blinks(std::uint8_t attribute) { return (attribute & 0x80) != 0; }

// Row by row from the top left.
using ScreenCells = std::array<Cell, kScreenRows * kScreenColumns>;

}  // namespace nova
