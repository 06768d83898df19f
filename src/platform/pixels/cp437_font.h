// The screen's 256 glyph shapes, as a VGA text mode draws them: 9 x 16 pixels per cell.
// The shapes come from GNU Unifont (the Debian package `unifont`), taken into the program
// when it is built (cmake/unifont_glyphs.cmake) and looked up through the code page 437 to
// Unicode table, so nothing is read when a window opens or a picture is taken. The block
// elements and the three shades are drawn by our own rule instead, since the game's
// pictures are built of them and they must tile without seams. The renderer
// (vga_renderer.h) puts them on screen.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "console/cp437.h"

namespace nova {

inline constexpr int kGlyphWidth = 9;  // 8 columns of shape and the VGA's ninth column
inline constexpr int kGlyphHeight = 16;

struct Cp437Font {
    // rows[code][y]: bit 8 is the leftmost of the nine columns, bit 0 the ninth.
    std::array<std::array<std::uint16_t, kGlyphHeight>, 256> rows{};
};

// The font built into the program.
const Cp437Font& cp437Font();

// One glyph of a Unifont .hex file: its code point and its rows, 8 columns wide (bit 7
// leftmost) or, for a wide glyph, 16 (bit 15 leftmost). Lists of them go by code point.
struct UnifontGlyph {
    char32_t point = 0;
    bool wide = false;
    std::array<std::uint16_t, kGlyphHeight> rows{};
};

namespace font_detail {

using GlyphRows = std::array<std::uint16_t, kGlyphHeight>;

inline constexpr std::uint8_t kFull = 0xFF;

// The eight-column rows of a glyph that repeats one row pair from top to bottom.
constexpr GlyphRows alternating(std::uint8_t even, std::uint8_t odd) {
    GlyphRows rows{};
    for (int y = 0; y < kGlyphHeight; ++y) rows[static_cast<std::size_t>(y)] = y % 2 == 0 ? even : odd;
    return rows;
}

// The eight-column rows of a glyph whose rows from `top` to `bottom` (inclusive) are `bits`.
constexpr GlyphRows band(int top, int bottom, std::uint8_t bits) {
    GlyphRows rows{};
    for (int y = top; y <= bottom; ++y) rows[static_cast<std::size_t>(y)] = bits;
    return rows;
}

struct DrawnGlyph {
    std::uint8_t code;
    GlyphRows rows;  // eight columns, bit 7 leftmost; the ninth follows the VGA rule
};

// Glyphs drawn by rule, not taken from the font, so the game's block pictures tile exactly:
// - 0xDB full block: every pixel.
// - 0xDC lower half: rows 8-15 full, rows 0-7 empty.     0xDF upper half: rows 0-7 full.
// - 0xDD left half: columns 1-4 of every row (0xF0).     0xDE right half: columns 5-8 (0x0F).
// - 0xB0 light shade: one pixel in four, rows alternating 10001000 and 00100010.
// - 0xB1 medium shade: a checkerboard, rows alternating 10101010 and 01010101.
// - 0xB2 dark shade: the light shade inverted, rows alternating 01110111 and 11011101.
// Being 0xC0-0xDF, the blocks then fill the ninth column from the eighth (the right half
// and the full block reach the next cell; the left half does not); the shades, outside that
// range, leave the ninth column background, as a VGA does.
inline constexpr std::array<DrawnGlyph, 8> kDrawnGlyphs = {{
    {0xB0, alternating(0x88, 0x22)},
    {0xB1, alternating(0xAA, 0x55)},
    {0xB2, alternating(0x77, 0xDD)},
    {0xDB, band(0, 15, kFull)},
    {0xDC, band(8, 15, kFull)},
    {0xDD, band(0, 15, 0xF0)},
    {0xDE, band(0, 15, 0x0F)},
    {0xDF, band(0, 7, kFull)},
}};

constexpr bool drawnByRule(int code) {
    for (const DrawnGlyph& drawn : kDrawnGlyphs)
        if (drawn.code == code) return true;
    return false;
}

// A VGA repeats the eighth column into the ninth for 0xC0-0xDF, so lines and blocks join.
constexpr bool repeatsEighthColumn(int code) { return code >= 0xC0 && code <= 0xDF; }

constexpr std::uint16_t withNinthColumn(int code, std::uint16_t eightColumns) {
    const auto row = static_cast<std::uint16_t>(eightColumns << 1);
    return repeatsEighthColumn(code) ? static_cast<std::uint16_t>(row | (eightColumns & 1)) : row;
}

// Squeezes a 16-column row to 8: each column is lit when either of its two source columns
// is, so thin strokes survive. Only used for a code point the font has no 8-wide glyph for.
constexpr std::uint16_t squeezed(std::uint16_t sixteenColumns) {
    std::uint16_t row = 0;
    for (int column = 0; column < 8; ++column) {
        const unsigned pair = (static_cast<unsigned>(sixteenColumns) >> (14 - 2 * column)) & 3U;
        if (pair != 0) row = static_cast<std::uint16_t>(row | (0x80 >> column));
    }
    return row;
}

// The glyph a code is drawn with: the font's 8-wide one for its code point, else its wide one.
// The glyphs are in the order of their code points, as in the font's file.
// A copy, not a pointer: compilers that check pointers (UBSan) cannot compare one to null
// while the font is built at compile time.
constexpr std::optional<UnifontGlyph> glyphFor(std::span<const UnifontGlyph> glyphs, int code) {
    const char32_t point = kCp437ToUnicode[static_cast<std::size_t>(code)];
    std::optional<UnifontGlyph> found;
    auto glyph = std::lower_bound(glyphs.begin(), glyphs.end(), point,
                                  [](const UnifontGlyph& g, char32_t p) { return g.point < p; });
    for (; glyph != glyphs.end() && glyph->point == point; ++glyph)
        if (!found || (found->wide && !glyph->wide)) found = *glyph;
    return found;
}

constexpr void setGlyph(Cp437Font& font, int code, const GlyphRows& eightColumns) {
    for (std::size_t y = 0; y < kGlyphHeight; ++y)
        font.rows[static_cast<std::size_t>(code)][y] = withNinthColumn(code, eightColumns[y]);
}

}  // namespace font_detail

// The first code the glyphs leave without a shape, if any (the drawn ones need none).
constexpr std::optional<int> firstCodeWithoutGlyph(std::span<const UnifontGlyph> glyphs) {
    for (int code = 0; code < 256; ++code)
        if (!font_detail::drawnByRule(code) && !font_detail::glyphFor(glyphs, code)) return code;
    return std::nullopt;
}

// The 256 glyphs from Unifont's, in code point order (a code without one stays blank; see
// firstCodeWithoutGlyph).
constexpr Cp437Font cp437FontFrom(std::span<const UnifontGlyph> glyphs) {
    using namespace font_detail;
    Cp437Font font;
    for (int code = 0; code < 256; ++code) {
        const std::optional<UnifontGlyph> glyph = glyphFor(glyphs, code);
        if (!glyph) continue;
        GlyphRows rows = glyph->rows;
        if (glyph->wide)
            for (auto& row : rows) row = squeezed(row);
        setGlyph(font, code, rows);
    }
    for (const DrawnGlyph& drawn : kDrawnGlyphs) setGlyph(font, drawn.code, drawn.rows);
    return font;
}

}  // namespace nova
