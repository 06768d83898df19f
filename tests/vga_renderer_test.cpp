// The renderer and its font: cells checked pixel by pixel against pictures drawn by hand
// (the ninth column, the shades and blocks, blinking, the colours), and the font built into
// the program: Unifont's glyphs as its file has them, and the rules for a glyph that is
// missing or only wide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "platform/pixels/app_icon.h"
#include "platform/pixels/cp437_font.h"
#include "platform/pixels/png_file.h"
#include "platform/pixels/vga_renderer.h"

namespace nova {
namespace {

constexpr int kBlack = 0, kBlue = 1, kRed = 4, kGrey = 7, kYellow = 14, kWhite = 15;

std::uint32_t rgb(std::uint32_t hex) {
    return rgbaPixel(static_cast<int>(hex >> 16), static_cast<int>((hex >> 8) & 0xFF), static_cast<int>(hex & 0xFF));
}

const Cp437Font& unifont() { return cp437Font(); }

// Where Debian's `unifont` package puts the font the program's glyphs were built from.
constexpr const char* kUnifontHexPath = "/usr/share/unifont/unifont.hex";

// One glyph at row 1, column 1 on an otherwise blank screen.
Console screenWith(std::uint8_t glyph, int foreground, int background) {
    Console console;
    console.setForeground(foreground);
    console.setBackground(background);
    console.locate(1, 1);
    console.printText(std::string(1, static_cast<char>(glyph)));
    return console;
}

// Row `y` of the cell at row 1, column `column` as text: '#' where the pixel is
// `ink`, '.' where it is `paper`, '?' for anything else.
std::string cellRow(const RgbaImage& image, int column, int y, std::uint32_t ink, std::uint32_t paper) {
    std::string text;
    for (int x = 0; x < 9; ++x) {
        const std::uint32_t pixel = image.at((column - 1) * 9 + x, y);
        text += pixel == ink ? '#' : pixel == paper ? '.' : '?';
    }
    return text;
}

TEST(VgaRendererTest, TheScreenIs720By400) {
    const RgbaImage image = renderConsole(Console{}, unifont(), BlinkPhase::glyphsShown);
    EXPECT_EQ(image.width, 720);
    EXPECT_EQ(image.height, 400);
    EXPECT_EQ(image.pixels.size(), 720U * 400U);
    EXPECT_EQ(image.at(719, 399), rgb(0x000000));
}

// The shades and blocks as drawn: rows 0, 1, 7, 8 and 15 of each, nine columns.
TEST(VgaRendererTest, ShadesAndBlocksPixelByPixel) {
    struct Case {
        std::uint8_t glyph;
        const char* rows[5];
    };
    const Case cases[] = {
        {0xB0, {"#...#....", "..#...#..", "..#...#..", "#...#....", "..#...#.."}},  // light shade
        {0xB1, {"#.#.#.#..", ".#.#.#.#.", ".#.#.#.#.", "#.#.#.#..", ".#.#.#.#."}},  // medium shade
        {0xB2, {".###.###.", "##.###.#.", "##.###.#.", ".###.###.", "##.###.#."}},  // dark shade
        {0xDB, {"#########", "#########", "#########", "#########", "#########"}},  // full block
        {0xDC, {".........", ".........", ".........", "#########", "#########"}},  // lower half
        {0xDD, {"####.....", "####.....", "####.....", "####.....", "####....."}},  // left half
        {0xDE, {"....#####", "....#####", "....#####", "....#####", "....#####"}},  // right half
        {0xDF, {"#########", "#########", "#########", ".........", "........."}},  // upper half
    };
    const int sampledRows[5] = {0, 1, 7, 8, 15};
    for (const Case& c : cases) {
        const RgbaImage image = renderConsole(screenWith(c.glyph, kWhite, kBlue), unifont(), BlinkPhase::glyphsShown);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(cellRow(image, 1, sampledRows[i], rgb(0xFFFFFF), rgb(0x0000AA)), c.rows[i])
                << "glyph " << int{c.glyph} << " row " << sampledRows[i];
    }
}

// Box and block glyphs 0xC0-0xDF repeat their eighth column into the ninth; every other
// glyph leaves the ninth column background, whatever its shape.
TEST(VgaRendererTest, OnlyC0ToDFFillTheNinthColumn) {
    for (int code = 0; code < 256; ++code) {
        const auto glyph = static_cast<std::uint8_t>(code);
        const RgbaImage image = renderConsole(screenWith(glyph, kWhite, kBlack), unifont(), BlinkPhase::glyphsShown);
        for (int y = 0; y < 16; ++y) {
            const std::string row = cellRow(image, 1, y, rgb(0xFFFFFF), rgb(0x000000));
            const char expected = code >= 0xC0 && code <= 0xDF ? row[7] : '.';
            ASSERT_EQ(row[8], expected) << "code " << code << " row " << y << ": " << row;
        }
    }
    // The horizontal line reaches the next cell, so "──" joins without a gap.
    const RgbaImage line = renderConsole(screenWith(0xC4, kWhite, kBlack), unifont(), BlinkPhase::glyphsShown);
    int litNinth = 0;
    for (int y = 0; y < 16; ++y) litNinth += line.at(8, y) == rgb(0xFFFFFF) ? 1 : 0;
    EXPECT_GT(litNinth, 0);
}

TEST(VgaRendererTest, BlinkingCellShowsItsGlyphInOnePhaseOnly) {
    Console console = screenWith(0xDB, kYellow + 16, kRed);  // a blinking yellow block on red
    console.setForeground(kYellow);
    console.locate(1, 2);
    console.printText("█"_cp);  // the same, not blinking
    const RgbaImage shown = renderConsole(console, unifont(), BlinkPhase::glyphsShown);
    const RgbaImage hidden = renderConsole(console, unifont(), BlinkPhase::glyphsHidden);
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(cellRow(shown, 1, y, rgb(0xFFFF55), rgb(0xAA0000)), "#########");
        EXPECT_EQ(cellRow(hidden, 1, y, rgb(0xFFFF55), rgb(0xAA0000)), ".........");
        EXPECT_EQ(cellRow(hidden, 2, y, rgb(0xFFFF55), rgb(0xAA0000)), "#########");
    }
}

// A window redraws only the cells that changed: one cell drawn over an old picture gives
// the picture of the whole new screen.
TEST(VgaRendererTest, ACellDrawnAloneGivesTheWholeNewPicture) {
    Console console = screenWith(0xB1, kGrey, kBlue);
    RgbaImage picture = renderConsole(console, unifont(), BlinkPhase::glyphsShown);
    console.setForeground(kYellow + 16);
    console.locate(12, 40);
    console.printText("A");
    renderCell(console.cell(12, 40), 12, 40, unifont(), BlinkPhase::glyphsShown, rgbaPalette(), picture.pixels);
    EXPECT_EQ(picture, renderConsole(console, unifont(), BlinkPhase::glyphsShown));
}

// A screenshot's picture keeps each pixel's colour number: through the palette it is the
// RGBA picture, every colour and both blink phases alike.
TEST(VgaRendererTest, TheIndexedPictureIsTheRgbaOneThroughThePalette) {
    Console console = screenWith(0xB1, kGrey, kBlue);
    for (int colour = 0; colour < 16; ++colour) {
        console.setForeground(colour + 16);  // blinking
        console.setBackground(15 - colour);
        console.locate(2 + colour, 3 * colour + 1);
        console.printText("A\xDB");
    }
    for (const BlinkPhase phase : {BlinkPhase::glyphsShown, BlinkPhase::glyphsHidden}) {
        const IndexedImage indexed = renderConsoleIndexed(console, unifont(), phase);
        ASSERT_EQ(indexed.indices.size(), static_cast<std::size_t>(kScreenWidth * kScreenHeight));
        RgbaImage throughPalette(indexed.width, indexed.height);
        for (std::size_t i = 0; i < indexed.indices.size(); ++i) throughPalette.pixels[i] = rgbaPalette().at(indexed.indices[i]);
        EXPECT_TRUE(throughPalette == renderConsole(console, unifont(), phase));
    }
}

// A display that keeps what it drew draws again only the stretches that changed (the
// blinking cells alone when the phase flips; nothing when nothing changed), and its
// picture is always the whole new screen's.
TEST(VgaRendererTest, ShownCellsDrawOnlyWhatChanged) {
    using Stretches = std::vector<std::array<int, 3>>;
    Console console = screenWith(0xB1, kGrey, kBlue);
    RgbaImage picture(kScreenWidth, kScreenHeight);
    ShownCells shown;
    const auto draw = [&](BlinkPhase phase) {
        Stretches drawn;
        if (shown.outdated(console, phase))
            shown.drawChanges(console, unifont(), phase, rgbaPalette(), picture.pixels,
                              [&](int row, int first, int last) { drawn.push_back({row, first, last}); });
        EXPECT_EQ(picture, renderConsole(console, unifont(), phase));
        return drawn;
    };
    EXPECT_EQ(draw(BlinkPhase::glyphsShown).size(), static_cast<std::size_t>(Console::kRows));
    EXPECT_EQ(draw(BlinkPhase::glyphsHidden), Stretches{});  // nothing blinks yet
    console.setForeground(kYellow + 16);
    console.locate(12, 40);
    console.printText("AB");
    EXPECT_EQ(draw(BlinkPhase::glyphsHidden), (Stretches{{12, 40, 41}}));
    EXPECT_EQ(draw(BlinkPhase::glyphsHidden), Stretches{});
    EXPECT_EQ(draw(BlinkPhase::glyphsShown), (Stretches{{12, 40, 41}}));
    shown.forget();
    EXPECT_EQ(draw(BlinkPhase::glyphsShown).size(), static_cast<std::size_t>(Console::kRows));
}

// Half a period of 267 ms each, from 0 on the monotonic clock.
TEST(VgaRendererTest, BlinkPhaseFollowsTheClock) {
    using std::chrono::milliseconds;
    EXPECT_EQ(blinkPhaseAt(milliseconds(0)), BlinkPhase::glyphsShown);
    EXPECT_EQ(blinkPhaseAt(milliseconds(266)), BlinkPhase::glyphsShown);
    EXPECT_EQ(blinkPhaseAt(milliseconds(267)), BlinkPhase::glyphsHidden);
    EXPECT_EQ(blinkPhaseAt(milliseconds(533)), BlinkPhase::glyphsHidden);
    EXPECT_EQ(blinkPhaseAt(milliseconds(534)), BlinkPhase::glyphsShown);
}

// Foregrounds have all 16 colours; a background asked for as 8-15 shows as 0-7, and the
// attribute's top bit means blink, never a bright background.
TEST(VgaRendererTest, BrightForegroundsButOnlyDarkBackgrounds) {
    struct Case {
        int foreground, background;
        std::uint32_t ink, paper;
    };
    const Case cases[] = {
        {kWhite, kBlack, 0xFFFFFF, 0x000000},
        {12, kGrey, 0xFF5555, 0xAAAAAA},
        {kGrey, 15, 0xAAAAAA, 0xAAAAAA},
        {9, 14, 0x5555FF, 0xAA5500},
        {kYellow + 16, 15, 0xFFFF55, 0xAAAAAA},
        {8, 9, 0x555555, 0x0000AA},
    };
    for (const Case& c : cases) {
        const RgbaImage image =
            renderConsole(screenWith(0xDD, c.foreground, c.background), unifont(), BlinkPhase::glyphsShown);
        EXPECT_EQ(image.at(0, 5), rgb(c.ink)) << c.foreground << " on " << c.background;
        EXPECT_EQ(image.at(6, 5), rgb(c.paper)) << c.foreground << " on " << c.background;
    }
}

// The bitmap rows of one line of the font file, read here by hand ("0041:" and 32 digits).
std::vector<std::string> fontFileRows(const std::string& key) {
    std::ifstream file{kUnifontHexPath};
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind(key + ":", 0) != 0) continue;
        std::vector<std::string> rows;
        for (int y = 0; y < 16; ++y) {
            const auto bits = std::stoul(line.substr(key.size() + 1 + 2 * static_cast<std::size_t>(y), 2), nullptr, 16);
            std::string row;
            for (int x = 7; x >= 0; --x) row += (bits >> x) & 1UL ? '#' : '.';
            rows.push_back(row + ".");
        }
        return rows;
    }
    ADD_FAILURE() << "no line " << key << " in the font file";
    return std::vector<std::string>(16, ".........");
}

// Letters and symbols come from the font file as they stand there; code 0 is a blank.
TEST(VgaRendererTest, GlyphsComeFromTheFont) {
    struct Case {
        std::uint8_t code;
        std::string key;
    };
    const Case cases[] = {{'A', "0041"}, {1, "263A"}, {0x9B, "00A2"}, {0, "0020"}};
    for (const Case& c : cases) {
        const RgbaImage image = renderConsole(screenWith(c.code, kWhite, kBlack), unifont(), BlinkPhase::glyphsShown);
        const std::vector<std::string> expected = fontFileRows(c.key);
        for (int y = 0; y < 16; ++y)
            EXPECT_EQ(cellRow(image, 1, y, rgb(0xFFFFFF), rgb(0x000000)), expected[static_cast<std::size_t>(y)])
                << "code " << int{c.code} << " row " << y;
    }
}

// The committed icon is the logo as the renderer draws it now: yellow tops, red feet.
TEST(AppIconTest, TheCommittedIconIsTheRenderedLogo) {
    const RgbaImage icon = makeIcon(unifont());
    EXPECT_EQ(icon.width, 192);
    EXPECT_EQ(icon.height, 192);
    EXPECT_EQ(icon.at(0, 0), rgb(0x000000));
    EXPECT_EQ(icon.at(191, 191), rgb(0x000000));
    int yellow = 0, lightRed = 0, red = 0;
    for (const std::uint32_t pixel : icon.pixels) {
        yellow += pixel == rgb(0xFFFF55) ? 1 : 0;
        lightRed += pixel == rgb(0xFF5555) ? 1 : 0;
        red += pixel == rgb(0xAA0000) ? 1 : 0;
    }
    EXPECT_GT(yellow, 0);
    EXPECT_GT(lightRed, yellow);
    EXPECT_GT(red, yellow);
    const auto committed = readPng(NOVA_DATA_DIR "/nova-gate.png");
    ASSERT_TRUE(std::holds_alternative<RgbaImage>(committed)) << std::get<std::string>(committed);
    EXPECT_TRUE(std::get<RgbaImage>(committed) == icon) << "run build/tools/nova-make-icon data/nova-gate.png";
}

// The page's icons are the desktop's logo scaled by whole pixels, centred, and a maskable
// one keeps its logo inside the circle a browser may cut it to.
TEST(AppIconTest, ThePageIconsAreTheLogoScaledToFitTheirShape) {
    const auto lit = [](const RgbaImage& image) {
        std::vector<std::pair<int, int>> points;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.at(x, y) != rgb(0x000000)) points.emplace_back(x, y);
        return points;
    };
    const auto desktopLit = lit(makeIcon(unifont())).size();
    for (const PageIcon& page : kPageIcons) {
        const RgbaImage icon = makeIcon(unifont(), page.shape);
        const int size = page.shape.size;
        ASSERT_EQ(icon.width, size) << page.file;
        ASSERT_EQ(icon.height, size) << page.file;
        const auto points = lit(icon);
        EXPECT_EQ(points.size(), desktopLit * static_cast<std::size_t>(page.shape.scale * page.shape.scale)) << page.file;
        const double centre = (size - 1) / 2.0;
        const double reach = page.maskable ? size * 0.4 : size / 2.0;
        double farthest = 0;
        for (const auto& [x, y] : points)
            farthest = std::max(farthest, page.maskable ? std::hypot(x - centre, y - centre)
                                                        : std::max(std::abs(x - centre), std::abs(y - centre)));
        EXPECT_LT(farthest, reach) << page.file;
        EXPECT_GT(farthest, size / 4.0) << page.file << ": the logo should fill its icon";
    }
}

// Every glyph taken from the font is the font file's as it stands there, in its eight
// columns (the ninth follows the VGA rule, checked above).
TEST(Cp437FontTest, TheBuiltInGlyphsAreTheFontFilesOwn) {
    std::ifstream file{kUnifontHexPath};
    if (!file) GTEST_SKIP() << "no " << kUnifontHexPath << " to compare with";
    std::map<char32_t, std::string> bitmaps;
    for (std::string line; std::getline(file, line);) {
        const auto colon = line.find(':');
        bitmaps[static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16))] = line.substr(colon + 1);
    }
    for (int code = 0; code < 256; ++code) {
        if (font_detail::drawnByRule(code)) continue;
        const std::string& bitmap = bitmaps[kCp437ToUnicode[static_cast<std::size_t>(code)]];
        ASSERT_EQ(bitmap.size(), 32U) << "code " << code;
        for (std::size_t y = 0; y < 16; ++y)
            EXPECT_EQ(unifont().rows[static_cast<std::size_t>(code)][y] >> 1, std::stoul(bitmap.substr(2 * y, 2), nullptr, 16))
                << "code " << code << " row " << y;
    }
}

// A glyph list with a blank 8-wide glyph for every code point of code page 437, but the one left out.
std::vector<UnifontGlyph> blankGlyphs(char32_t leftOut = 0) {
    std::vector<UnifontGlyph> glyphs;
    for (char32_t point : kCp437ToUnicode)
        if (point != leftOut) glyphs.push_back({point, false, {}});
    std::sort(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) { return a.point < b.point; });
    return glyphs;
}

TEST(Cp437FontTest, AWideOnlyGlyphIsSqueezedToEightColumns) {
    // U+263A (code 1) given 16 wide: row 0 lights source columns 0-1 and 15, row 1 columns 2-5.
    const UnifontGlyph wide{0x263A, true, {0xC001, 0x3C00}};
    const Cp437Font font = cp437FontFrom(std::span(&wide, 1));
    const auto& rows = font.rows[1];
    EXPECT_EQ(rows[0], 0b1000000'10);  // columns 1 and 8; the ninth stays empty
    EXPECT_EQ(rows[1], 0b0110000'00);
    EXPECT_EQ(rows[2], 0);
}

TEST(Cp437FontTest, AnEightWideGlyphWinsOverAWideOne) {
    const UnifontGlyph narrow{0x263A, false, {0xFF}};
    const UnifontGlyph wide{0x263A, true, {0xFFFF, 0xFFFF}};
    for (const auto& glyphs : {std::array{narrow, wide}, std::array{wide, narrow}}) {
        const Cp437Font font = cp437FontFrom(glyphs);
        EXPECT_EQ(font.rows[1][0], 0x1FE);
        EXPECT_EQ(font.rows[1][1], 0);
    }
}

TEST(Cp437FontTest, TheFirstCodeWithoutAGlyphIsNamed) {
    EXPECT_EQ(firstCodeWithoutGlyph(blankGlyphs()), std::nullopt);
    EXPECT_EQ(firstCodeWithoutGlyph(blankGlyphs(0x2302)), 127);
    EXPECT_EQ(firstCodeWithoutGlyph(blankGlyphs(0x2588)), std::nullopt);  // the full block is drawn by rule
    EXPECT_EQ(firstCodeWithoutGlyph({}), 0);
}

}  // namespace
}  // namespace nova
