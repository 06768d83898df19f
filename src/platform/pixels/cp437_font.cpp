#include "platform/pixels/cp437_font.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "console/cp437.h"
#include "platform/demo/printable.h"

namespace nova {

namespace {

using GlyphRows = std::array<std::uint16_t, kGlyphHeight>;

constexpr std::uint8_t kFull = 0xFF;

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
constexpr std::array<DrawnGlyph, 8> kDrawnGlyphs = {{
    {0xB0, alternating(0x88, 0x22)},
    {0xB1, alternating(0xAA, 0x55)},
    {0xB2, alternating(0x77, 0xDD)},
    {0xDB, band(0, 15, kFull)},
    {0xDC, band(8, 15, kFull)},
    {0xDD, band(0, 15, 0xF0)},
    {0xDE, band(0, 15, 0x0F)},
    {0xDF, band(0, 7, kFull)},
}};

// A VGA repeats the eighth column into the ninth for 0xC0-0xDF, so lines and blocks join.
constexpr bool repeatsEighthColumn(int code) { return code >= 0xC0 && code <= 0xDF; }

std::uint16_t withNinthColumn(int code, std::uint8_t eightColumns) {
    const auto row = static_cast<std::uint16_t>(eightColumns << 1);
    return repeatsEighthColumn(code) ? static_cast<std::uint16_t>(row | (eightColumns & 1)) : row;
}

std::optional<unsigned> parseHex(std::string_view digits) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// Squeezes a 16-column row to 8: each column is lit when either of its two source columns
// is, so thin strokes survive. Only used for a code point the font has no 8-wide glyph for.
std::uint8_t squeezed(unsigned sixteenColumns) {
    std::uint8_t row = 0;
    for (int column = 0; column < 8; ++column) {
        const unsigned pair = (sixteenColumns >> (14 - 2 * column)) & 3U;
        if (pair != 0) row = static_cast<std::uint8_t>(row | (0x80 >> column));
    }
    return row;
}

// The eight-column rows of a glyph's bitmap digits (32 for 8 x 16, 64 for 16 x 16).
std::optional<GlyphRows> glyphRows(std::string_view bitmap) {
    if (bitmap.size() != 32 && bitmap.size() != 64) return std::nullopt;
    const std::size_t digitsPerRow = bitmap.size() / kGlyphHeight;
    GlyphRows rows{};
    for (std::size_t y = 0; y < kGlyphHeight; ++y) {
        const auto value = parseHex(bitmap.substr(y * digitsPerRow, digitsPerRow));
        if (!value) return std::nullopt;
        rows[y] = digitsPerRow == 2 ? static_cast<std::uint8_t>(*value) : squeezed(*value);
    }
    return rows;
}

// One line of a .hex file: "0041:" and the bitmap.
struct HexLine {
    std::optional<unsigned> point;  // none: not a glyph line at all
    std::string_view bitmap;
    bool wide() const { return bitmap.size() == 64; }
};

HexLine splitHexLine(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {};
    return {parseHex(line.substr(0, colon)), line.substr(colon + 1)};
}

// Takes the first line off `text`, without its line end.
std::string_view takeLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

void setGlyph(Cp437Font& font, int code, const GlyphRows& rows) {
    for (std::size_t y = 0; y < kGlyphHeight; ++y)
        font.rows[static_cast<std::size_t>(code)][y] = withNinthColumn(code, static_cast<std::uint8_t>(rows[y]));
}

std::string codePointName(char32_t point) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(point));
    return text;
}

std::optional<FontError> firstMissing(const std::array<bool, 256>& found) {
    for (std::size_t code = 0; code < found.size(); ++code) {
        if (found[code]) continue;
        return FontError{"the font has no glyph for " + codePointName(kCp437ToUnicode[code]) +
                         " (code page 437 code " + std::to_string(code) + ")"};
    }
    return std::nullopt;
}

}  // namespace

std::variant<Cp437Font, FontError> parseUnifontHex(std::string_view text) {
    const std::set<char32_t> wanted(kCp437ToUnicode.begin(), kCp437ToUnicode.end());
    Cp437Font font;
    std::array<bool, 256> found{};
    for (std::size_t lineNumber = 1; !text.empty(); ++lineNumber) {
        const std::string_view line = takeLine(text);
        if (line.empty()) continue;
        const HexLine glyph = splitHexLine(line);
        if (glyph.point && !wanted.contains(*glyph.point)) continue;  // most of the font: not on a PC's screen
        const auto rows = glyph.point ? glyphRows(glyph.bitmap) : std::nullopt;
        if (!rows) return FontError{"line " + std::to_string(lineNumber) + " is not a glyph"};
        for (int code = 0; code < 256; ++code) {
            const auto index = static_cast<std::size_t>(code);
            // An 8-wide glyph wins over a 16-wide one for the same code point.
            if (kCp437ToUnicode[index] != *glyph.point || (found[index] && glyph.wide())) continue;
            setGlyph(font, code, *rows);
            found[index] = true;
        }
    }
    for (const DrawnGlyph& drawn : kDrawnGlyphs) {
        setGlyph(font, drawn.code, drawn.rows);
        found[drawn.code] = true;
    }
    if (auto missing = firstMissing(found)) return *missing;
    return font;
}

std::variant<Cp437Font, FontError> loadCp437Font(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return FontError{"cannot read the font '" + printable(path) + "': " + std::strerror(errno) +
                         " (install the Debian package 'unifont')"};
    }
    std::stringstream text;
    text << file.rdbuf();
    auto font = parseUnifontHex(text.str());
    if (auto* error = std::get_if<FontError>(&font)) error->problem = "font '" + printable(path) + "': " + error->problem;
    return font;
}

}  // namespace nova
