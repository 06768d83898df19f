// The screen's 256 glyph shapes, as a VGA text mode draws them: 9 x 16 pixels per cell.
// The shapes come from GNU Unifont (the Debian package `unifont`), read once at start-up
// and looked up through the code page 437 to Unicode table. The block elements and the
// three shades are drawn by our own rule instead, since the game's pictures are built of
// them and they must tile without seams. The renderer (vga_renderer.h) puts them on screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace nova {

inline constexpr int kGlyphWidth = 9;  // 8 columns of shape and the VGA's ninth column
inline constexpr int kGlyphHeight = 16;

// Where Debian's `unifont` package puts its font.
inline constexpr std::string_view kUnifontHexPath = "/usr/share/unifont/unifont.hex";

struct Cp437Font {
    // rows[code][y]: bit 8 is the leftmost of the nine columns, bit 0 the ninth.
    std::array<std::array<std::uint16_t, kGlyphHeight>, 256> rows{};
};

struct FontError {
    std::string problem;
};

// Builds the font from the text of a .hex file ("XXXX:" and 32 or 64 hex digits a line).
std::variant<Cp437Font, FontError> parseUnifontHex(std::string_view text);

// Reads and builds the font from a .hex file; a missing file names the package to install.
std::variant<Cp437Font, FontError> loadCp437Font(const std::string& path = std::string(kUnifontHexPath));

}  // namespace nova
