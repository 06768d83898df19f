// Wing pixels/: the VGA renderer, the font, PNG files, screenshots, the icon, the PC display facts.
// The renderer: the console as a VGA text mode shows it, 80 x 25 cells of 9 x 16 pixels
// in the 16 text colours, as one 720 x 400 RGBA image. A pure function of the cells, the
// font and the blink phase; the window, screenshots and the icon all draw through it.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "console/console.h"
#include "platform/pixels/cp437_font.h"
#include "platform/pixels/pc_display.h"

namespace nova {

// Pixels row by row from the top left; each pixel's four bytes in memory are red, green,
// blue and alpha (SDL's RGBA32 and libpng's RGBA layout).
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    RgbaImage() = default;
    RgbaImage(int width, int height);

    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    friend bool operator==(const RgbaImage&, const RgbaImage&) = default;
};

inline constexpr int kScreenWidth = Console::kColumns * kGlyphWidth;   // 720
inline constexpr int kScreenHeight = Console::kRows * kGlyphHeight;  // 400

// Which half of the blink period: blinking cells show their glyph, or only their background.
enum class BlinkPhase { glyphsShown, glyphsHidden };

// The phase at `now` on the monotonic clock, in the rhythm every front-end shares.
inline BlinkPhase blinkPhaseAt(std::chrono::nanoseconds now) {
    return blinkShowsGlyph(now) ? BlinkPhase::glyphsShown : BlinkPhase::glyphsHidden;
}

// A pixel of the given red, green, blue (alpha opaque) in the image's layout.
std::uint32_t rgbaPixel(int red, int green, int blue);

// Draws the whole console into `image`, which becomes 720 x 400 (reused between frames).
void renderConsole(const Console& console, const Cp437Font& font, BlinkPhase phase, RgbaImage& image);

RgbaImage renderConsole(const Console& console, const Cp437Font& font, BlinkPhase phase);

// The console as indices into kVgaPalette, one byte a pixel: a quarter of the RGBA
// image's memory, and what a PNG of 16 colours holds (a screenshot).
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;
};
IndexedImage renderConsoleIndexed(const Console& console, const Cp437Font& font, BlinkPhase phase);

// The 16 colours as pixels of an image: RGBA for an RgbaImage, or a display's own format.
using PixelPalette = std::array<std::uint32_t, 16>;
const PixelPalette& rgbaPalette();

// Draws one cell (row and column from 1) into the pixels of a whole screen (720 x 400, row
// by row) in the palette's format, for a display that redraws only what changed.
void renderCell(const Cell& cell, int row, int column, const Cp437Font& font, BlinkPhase phase,
                const PixelPalette& palette, std::span<std::uint32_t> screenPixels);

// What a display last drew of the console, so that it draws again only what changed: the
// cells that differ, and the blinking ones when the blink phase flips.
class ShownCells {
public:
    // A stretch of one row drawn anew: row and columns from 1.
    using DrawnStretch = std::function<void(int row, int firstColumn, int lastColumn)>;

    // Whether the picture of `console` in `phase` differs from the one drawn.
    bool outdated(const Console& console, BlinkPhase phase) const;
    // Draws into the screen's pixels (720 x 400, row by row, in the palette's format) the
    // cells that changed, all of them after forget(), telling each row's changed stretch.
    void drawChanges(const Console& console, const Cp437Font& font, BlinkPhase phase, const PixelPalette& palette,
                     std::span<std::uint32_t> screenPixels, const DrawnStretch& drawn);
    // The pixels are gone or were never drawn: all of them are drawn next time.
    void forget() { all_ = true; }
    bool anyBlinking() const { return anyBlinking_; }

private:
    ScreenCells cells_{};
    std::uint64_t revision_ = 0;
    BlinkPhase phase_ = BlinkPhase::glyphsShown;
    bool anyBlinking_ = false;
    bool all_ = true;
};

}  // namespace nova
