/*
 * Turns console cells into pixels by stamping each glyph in its cell's two colours. One template
 * does the drawing for both kinds of picture: 32-bit pixels go through renderCell, one-byte colour
 * indices through renderConsoleIndexed. ShownCells keeps the cells, revision and blink phase of
 * the last drawing, so that drawChanges can skip what still stands, and outdated() tells
 * beforehand whether a drawing is needed.
 */
#include "platform/pixels/vga_renderer.h"

#include <array>
#include <cstring>


namespace nova {

namespace {

constexpr std::uint8_t kOpaque = 0xFF;

PixelPalette paletteAsPixels() {
    PixelPalette pixels{};
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = rgbaPixel(kVgaPalette[i].red, kVgaPalette[i].green, kVgaPalette[i].blue);
    return pixels;
}

// A pixel is whatever the palette holds: RGBA, a display's own format, or a colour's index.
template <typename Pixel>
void drawCell(const Cell& cell, const Cp437Font& font, BlinkPhase phase, const std::array<Pixel, 16>& palette,
              Pixel* topLeft, int stride) {
    // Indexed by a pixel's bit: background, foreground.
    const std::array<Pixel, 2> colours = {palette[static_cast<std::size_t>(backgroundOf(cell.attribute))],
                                          palette[static_cast<std::size_t>(foregroundOf(cell.attribute))]};
    // A hidden glyph is drawn with all its bits 0, so each pixel of the cell takes the background
    // colour.
    const bool hidden = blinks(cell.attribute) && phase == BlinkPhase::glyphsHidden;
    const auto& rows = font.rows[cell.glyph];
    Pixel* line = topLeft;
    // The stride is a whole screen row, not a cell's width, so each step lands straight below the
    // last.
    for (int y = 0; y < kGlyphHeight; ++y, line += stride) {
        const unsigned bits = hidden ? 0U : rows[static_cast<std::size_t>(y)];
        // The leftmost pixel is the highest of the row's bits: in a cell 9 wide, x = 0 reads bit 8
        // and x = 8 reads bit 0.
        for (int x = 0; x < kGlyphWidth; ++x) line[x] = colours[(bits >> (kGlyphWidth - 1 - x)) & 1U];
    }
}

// Where the cell at `row` and `column` (from 1) starts in a screen's pixels.
std::size_t topLeftOf(int row, int column) {
    // Row 2, column 3 starts at 1 * 16 * 720 + 2 * 9 = 11538.
    return static_cast<std::size_t>((row - 1) * kGlyphHeight * kScreenWidth + (column - 1) * kGlyphWidth);
}

// Each colour's own number, for a picture that keeps indices into kVgaPalette.
constexpr std::array<std::uint8_t, 16> kColourIndices = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

}  // namespace

RgbaImage::RgbaImage(int imageWidth, int imageHeight)
    : width(imageWidth), height(imageHeight), pixels(static_cast<std::size_t>(imageWidth * imageHeight)) {}

std::uint32_t rgbaPixel(int red, int green, int blue) {
    const std::array<std::uint8_t, 4> bytes = {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                                               static_cast<std::uint8_t>(blue), kOpaque};
    std::uint32_t pixel = 0;
    // Copying the bytes instead of shifting them keeps red first in memory on machines of either
    // byte order.
    std::memcpy(&pixel, bytes.data(), sizeof pixel);
    return pixel;
}

const PixelPalette& rgbaPalette() {
    static const PixelPalette palette = paletteAsPixels();
    return palette;
}

void renderCell(const Cell& cell, int row, int column, const Cp437Font& font, BlinkPhase phase,
                const PixelPalette& palette, std::span<std::uint32_t> screenPixels) {
    drawCell(cell, font, phase, palette, &screenPixels[topLeftOf(row, column)], kScreenWidth);
}

void renderConsole(const Console& console, const Cp437Font& font, BlinkPhase phase, RgbaImage& image) {
    // A buffer of the right size is kept between frames. It needs no clearing, as the cells cover
    // every pixel.
    if (image.width != kScreenWidth || image.height != kScreenHeight) image = RgbaImage(kScreenWidth, kScreenHeight);
    for (int row = 1; row <= Console::kRows; ++row)
        for (int column = 1; column <= Console::kColumns; ++column)
            renderCell(console.cell(row, column), row, column, font, phase, rgbaPalette(), image.pixels);
}

bool ShownCells::outdated(const Console& console, BlinkPhase phase) const {
    // A phase flip alone counts only if the last drawing met a blinking cell.
    return all_ || console.revision() != revision_ || (anyBlinking_ && phase != phase_);
}

void ShownCells::drawChanges(const Console& console, const Cp437Font& font, BlinkPhase phase,
                             const PixelPalette& palette, std::span<std::uint32_t> screenPixels,
                             const DrawnStretch& drawn) {
    // This has to be worked out before phase_ takes the new phase at the end.
    const bool flipped = phase != phase_;
    anyBlinking_ = false;
    for (int row = 1; row <= Console::kRows; ++row) {
        int first = 0, last = 0;
        for (int column = 1; column <= Console::kColumns; ++column) {
            const Cell& cell = console.cell(row, column);
            Cell& old = cells_[static_cast<std::size_t>((row - 1) * Console::kColumns + column - 1)];
            // Noted before the skip below, so that blinking cells which are not redrawn still
            // count.
            anyBlinking_ = anyBlinking_ || blinks(cell.attribute);
            if (!all_ && cell == old && !(flipped && blinks(cell.attribute))) continue;
            old = cell;
            renderCell(cell, row, column, font, phase, palette, screenPixels);
            // Columns start at 1, so 0 means nothing is drawn in this row yet. The stretch runs
            // from the first to the last changed cell and takes in those between: changes in
            // columns 5 and 9 are told as 5 to 9.
            if (first == 0) first = column;
            last = column;
        }
        if (first != 0) drawn(row, first, last);
    }
    revision_ = console.revision();
    phase_ = phase;
    all_ = false;
}

RgbaImage renderConsole(const Console& console, const Cp437Font& font, BlinkPhase phase) {
    RgbaImage image;
    renderConsole(console, font, phase, image);
    return image;
}

IndexedImage renderConsoleIndexed(const Console& console, const Cp437Font& font, BlinkPhase phase) {
    IndexedImage image{kScreenWidth, kScreenHeight, std::vector<std::uint8_t>(kScreenWidth * kScreenHeight)};
    for (int row = 1; row <= Console::kRows; ++row)
        for (int column = 1; column <= Console::kColumns; ++column)
            drawCell(console.cell(row, column), font, phase, kColourIndices, &image.indices[topLeftOf(row, column)],
                     kScreenWidth);
    return image;
}

}  // namespace nova
