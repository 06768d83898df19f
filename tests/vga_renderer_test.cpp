// The renderer and its font: cells checked pixel by pixel against pictures drawn by hand
// (the ninth column, the shades and blocks, blinking, the colours), and the font's rules
// for a .hex file that lacks a glyph or has only a wide one.
#include <gtest/gtest.h>

#include <fstream>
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

const Cp437Font& unifont() {
    static const auto font = loadCp437Font();
    if (const auto* error = std::get_if<FontError>(&font)) ADD_FAILURE() << error->problem;
    static const Cp437Font empty;
    return std::holds_alternative<Cp437Font>(font) ? std::get<Cp437Font>(font) : empty;
}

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
    std::ifstream file{std::string(kUnifontHexPath)};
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

// A .hex text with every code page 437 glyph 8 wide and blank, but for the changes given.
std::string hexFont(const std::vector<std::pair<char32_t, std::string>>& changes, char32_t leftOut = 0) {
    std::string text;
    for (char32_t point : kCp437ToUnicode) {
        if (point == leftOut) continue;
        bool changed = false;
        for (const auto& [changedPoint, bitmap] : changes) changed = changed || changedPoint == point;
        char key[16];
        std::snprintf(key, sizeof key, "%04X:", static_cast<unsigned>(point));
        if (!changed) text += key + std::string(32, '0') + "\n";
    }
    for (const auto& [point, bitmap] : changes) {
        char key[16];
        std::snprintf(key, sizeof key, "%04X:", static_cast<unsigned>(point));
        text += key + bitmap + "\n";
    }
    return text;
}

TEST(Cp437FontTest, AWideOnlyGlyphIsSqueezedToEightColumns) {
    // U+263A (code 1) given 16 wide: row 0 lights source columns 0-1 and 15, row 1 columns 2-5.
    std::string wide = "C001" "3C00" + std::string(56, '0');
    const auto font = parseUnifontHex(hexFont({{0x263A, wide}}));
    ASSERT_TRUE(std::holds_alternative<Cp437Font>(font)) << std::get<FontError>(font).problem;
    const auto& rows = std::get<Cp437Font>(font).rows[1];
    EXPECT_EQ(rows[0], 0b1000000'10);  // columns 1 and 8; the ninth stays empty
    EXPECT_EQ(rows[1], 0b0110000'00);
    EXPECT_EQ(rows[2], 0);
}

TEST(Cp437FontTest, AnEightWideGlyphWinsOverAWideOne) {
    const std::string narrow = "FF" + std::string(30, '0');
    const std::string wide = std::string(64, 'F');
    const auto font = parseUnifontHex(hexFont({{0x263A, narrow}, {0x263A, wide}}));
    ASSERT_TRUE(std::holds_alternative<Cp437Font>(font));
    EXPECT_EQ(std::get<Cp437Font>(font).rows[1][0], 0x1FE);
    EXPECT_EQ(std::get<Cp437Font>(font).rows[1][1], 0);
}

TEST(Cp437FontTest, MissingGlyphsAndFilesAreNamed) {
    const auto lacking = parseUnifontHex(hexFont({}, 0x2302));
    ASSERT_TRUE(std::holds_alternative<FontError>(lacking));
    EXPECT_EQ(std::get<FontError>(lacking).problem, "the font has no glyph for U+2302 (code page 437 code 127)");

    const auto broken = parseUnifontHex("0041:0000\n");
    ASSERT_TRUE(std::holds_alternative<FontError>(broken));
    EXPECT_EQ(std::get<FontError>(broken).problem, "line 1 is not a glyph");

    const auto missing = loadCp437Font("/nonexistent/unifont.hex");
    ASSERT_TRUE(std::holds_alternative<FontError>(missing));
    const std::string& problem = std::get<FontError>(missing).problem;
    EXPECT_NE(problem.find("/nonexistent/unifont.hex"), std::string::npos) << problem;
    EXPECT_NE(problem.find("install the Debian package 'unifont'"), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace nova
