// The desktop icon: the game's logo, drawn by the renderer as the title screen shows it,
// with its two words stacked ("NOVA" over "GATE") on a black square, pixel for pixel.
// nova-make-icon writes it to data/nova-gate.png (a test checks the committed file), and
// the window shows it as its own icon. The page's icons are the same picture at the sizes
// browsers ask for, made while the page is built (web/page_icons.cpp).
#pragma once

#include <algorithm>

#include "console/console.h"
#include "game/logo.h"
#include "platform/pixels/vga_renderer.h"

namespace nova {

inline constexpr int kIconWordGap = 16;        // one text row between the words
inline constexpr int kIconLogoColumn = 1;      // where the logo is drawn to be cut out
inline constexpr int kIconLogoRow = 4;         // the logo's first row
inline constexpr int kIconLogoRows = 3;

// A word of the logo: its first and last character in the logo's rows.
struct LogoWord {
    int first, last;
};
inline constexpr LogoWord kIconWords[] = {{1, 16}, {20, 34}};  // NOVA, GATE (the hyphen left out)

// The pixels of one word: its cells in the logo's rows, less the rows with nothing drawn.
inline RgbaImage cutLogoWord(const RgbaImage& screen, LogoWord word) {
    const int left = (kIconLogoColumn - 1 + word.first) * kGlyphWidth;
    const int width = (word.last - word.first + 1) * kGlyphWidth;
    const int top = (kIconLogoRow - 1) * kGlyphHeight;
    const std::uint32_t background = screen.at(0, 0);
    const auto blankRow = [&](int y) {
        for (int x = left; x < left + width; ++x)
            if (screen.at(x, y) != background) return false;
        return true;
    };
    int first = top, last = top + kIconLogoRows * kGlyphHeight - 1;
    while (first < last && blankRow(first)) ++first;
    while (last > first && blankRow(last)) --last;
    RgbaImage cut(width, last - first + 1);
    for (int y = 0; y < cut.height; ++y)
        for (int x = 0; x < width; ++x) cut.at(x, y) = screen.at(left + x, first + y);
    return cut;
}

// Each pixel of `piece` becomes a square of `scale` x `scale` pixels of `canvas`.
inline void paste(RgbaImage& canvas, const RgbaImage& piece, int left, int top, int scale) {
    for (int y = 0; y < piece.height * scale; ++y)
        for (int x = 0; x < piece.width * scale; ++x) canvas.at(left + x, top + y) = piece.at(x / scale, y / scale);
}

// A square icon's side, and the whole number of its pixels each of the renderer's takes, so
// the logo stays as crisp as on the screen.
struct IconShape {
    int size;
    int scale;
};
inline constexpr IconShape kDesktopIcon = {192, 1};  // a size the desktop's icon themes know

// The page's icons, for its manifest (web/manifest.webmanifest) and the browser's tab. A
// maskable icon may be cut to a circle: its logo keeps inside the middle 80% of the square.
struct PageIcon {
    const char* file;
    IconShape shape;
    bool maskable;
};
inline constexpr PageIcon kPageIcons[] = {
    {"icon-192.png", kDesktopIcon, false},
    {"icon-512.png", {512, 3}, false},
    {"icon-maskable-512.png", {512, 2}, true},
};

inline RgbaImage makeIcon(const Cp437Font& font, IconShape shape = kDesktopIcon) {
    Console console;
    drawLogoAndMotto(console, kIconLogoColumn);  // the motto, on the row below, is not cut out
    const RgbaImage screen = renderConsole(console, font, BlinkPhase::glyphsShown);
    const RgbaImage top = cutLogoWord(screen, kIconWords[0]);
    const RgbaImage bottom = cutLogoWord(screen, kIconWords[1]);

    const int scale = shape.scale;
    RgbaImage icon(shape.size, shape.size);
    std::fill(icon.pixels.begin(), icon.pixels.end(), screen.at(0, 0));
    const int height = (top.height + kIconWordGap + bottom.height) * scale;
    const int firstRow = (shape.size - height) / 2;
    paste(icon, top, (shape.size - top.width * scale) / 2, firstRow, scale);
    paste(icon, bottom, (shape.size - bottom.width * scale) / 2, firstRow + (top.height + kIconWordGap) * scale, scale);
    return icon;
}

}  // namespace nova
