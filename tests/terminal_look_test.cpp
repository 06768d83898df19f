/*
 * Checks how a PC text cell becomes terminal output: the attribute byte turns into a style for the
 * terminal's colour mode, and the style into an SGR sequence. The colour numbers in a style depend
 * on the mode, so an expected style holds only for the mode it is listed with. The blink clock,
 * the final screen as text and the notice for a small terminal are checked as well. The tests
 * share no state and compare returned values directly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "console/console.h"
#include "console/cp437.h"
#include "platform/terminal/terminal_look.h"

namespace nova {
namespace {

using std::chrono::milliseconds;

// Foreground in the low four bits, background above: attr(14, 1) is 14 + 16 = 30. Backgrounds here
// stop at 7, which leaves bit 7 free for the blink flag that some cases add.
constexpr std::uint8_t attr(int foreground, int background) {
    return static_cast<std::uint8_t>(foreground + 16 * background);
}

TEST(TerminalLook, PcColoursOnA256ColourTerminalUseTheCubeAndGreyRamp) {
    // black, blue, green, cyan, red, magenta, brown, light grey, dark grey, light blue, ...
    constexpr std::array<int, 16> expected = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    for (int pc = 0; pc < 16; ++pc) {
        // Black is tried on light grey, because on black its foreground would be replaced by 240
        // and the table could not show black's own 16.
        const CellStyle style = cellStyle(attr(pc, pc == 0 ? 7 : 0), ColourMode::cube256);
        EXPECT_EQ(style.foreground, expected[static_cast<std::size_t>(pc)]) << "PC colour " << pc;
        EXPECT_FALSE(style.bold);
    }
    EXPECT_EQ(cellStyle(attr(15, 6), ColourMode::cube256).background, 130);
}

TEST(TerminalLook, CellStylesPerColourMode) {
    struct Case {
        ColourMode mode;
        std::uint8_t attribute;
        CellStyle style;
    };
    const Case cases[] = {
        // The terminal's own colours, reordered: PC blue is ANSI 4, PC brown ANSI 3.
        {ColourMode::sixteen, attr(1, 6), {4, 3, false}},
        {ColourMode::sixteen, attr(14, 4), {11, 1, false}},
        {ColourMode::sixteen, attr(11, 1) | 0x80, {14, 4, false}},  // blinking changes no colour
        // Eight colours: bright foregrounds through bold.
        {ColourMode::eight, attr(14, 1), {3, 4, true}},
        {ColourMode::eight, attr(6, 1), {3, 4, false}},
        // A glyph in its background's colour gets the other brightness...
        {ColourMode::sixteen, attr(4, 4), {9, 1, false}},
        {ColourMode::cube256, attr(0, 0), {240, 16, false}},
        // ...or, where bold and plain are one colour, light grey (black on light grey).
        {ColourMode::eight, attr(12, 4), {7, 1, false}},
        {ColourMode::eight, attr(8, 0), {7, 0, false}},
        {ColourMode::eight, attr(15, 7), {0, 7, false}},
        {ColourMode::direct, attr(7, 0), {0xAAAAAA, 0x010101, false}},  // 0 would be the themed black
        {ColourMode::monochrome, attr(12, 4), {-1, -1, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cellStyle(c.attribute, c.mode), c.style) << "attribute " << int(c.attribute) << " mode " << int(c.mode);
    }
}

TEST(TerminalLook, BlanksKeepTheColoursSetWhenTheBackgroundAgrees) {
    // Light red on black, as attribute 12 gives in this mode. The grey cells below would get 248
    // by themselves, so a result of 203 shows that the earlier colour was kept.
    const CellStyle red{203, 16, false};
    struct Case {
        Cell cell;
        std::optional<CellStyle> previous;
        CellStyle style;
    };
    const Case cases[] = {
        {{' ', attr(7, 0)}, red, red},                         // no colour change for a blank
        {{255, attr(7, 0) | 0x80}, red, red},
        {{' ', attr(7, 1)}, red, {248, 19, false}},            // another background must be set
        {{'*', attr(7, 0)}, red, {248, 16, false}},            // a glyph shows its own colour
        {{' ', attr(7, 0)}, std::nullopt, {248, 16, false}},  // nothing set yet
    };
    for (const Case& c : cases) EXPECT_EQ(drawingStyle(c.cell, c.previous, ColourMode::cube256), c.style);
}

TEST(TerminalLook, NoForegroundVanishesIntoItsBackground) {
    for (ColourMode mode : {ColourMode::eight, ColourMode::sixteen, ColourMode::cube256, ColourMode::direct}) {
        // Stops at 127 because bit 7 is the blink flag and changes no colour. Monochrome is not
        // among the modes: it gives -1 for both colours, which would compare equal.
        for (int attribute = 0; attribute < 128; ++attribute) {
            const CellStyle style = cellStyle(static_cast<std::uint8_t>(attribute), mode);
            EXPECT_NE(style.foreground, style.background) << "attribute " << attribute << " mode " << int(mode);
        }
    }
}

TEST(TerminalLook, ColourModeFollowsColoursAndPairs) {
    struct Case {
        int colours, pairs;
        bool direct;
        ColourMode mode;
    };
    // Few pairs hold a terminal below what its colours promise: 256 colours with 64 pairs come
    // down to eight, 8 colours with 8 pairs to monochrome.
    const Case cases[] = {
        {0x1000000, 0x10000, true, ColourMode::direct}, {256, 0x10000, false, ColourMode::cube256},
        {256, 64, false, ColourMode::eight},            {88, 7744, false, ColourMode::sixteen},
        {16, 256, false, ColourMode::sixteen},          {8, 64, false, ColourMode::eight},
        {0, 0, false, ColourMode::monochrome},          {8, 8, false, ColourMode::monochrome},
    };
    for (const Case& c : cases) EXPECT_EQ(colourModeFor(c.colours, c.pairs, c.direct), c.mode) << c.colours;
}

// The leading 0 clears the style before, so an earlier bold cannot linger. With sixteen colours a
// bright 14 is written as 90 + 6 = 96; direct colour splits 0xAA5500 into 170, 85 and 0.
TEST(TerminalLook, SgrSetsAStyleFromScratch) {
    EXPECT_EQ(sgrFor({248, 16, false}, ColourMode::cube256), "\x1b[0;38;5;248;48;5;16m");
    EXPECT_EQ(sgrFor({14, 4, false}, ColourMode::sixteen), "\x1b[0;96;44m");
    EXPECT_EQ(sgrFor({3, 4, true}, ColourMode::eight), "\x1b[0;1;33;44m");
    EXPECT_EQ(sgrFor({0xAA5500, 0x010101, false}, ColourMode::direct), "\x1b[0;38;2;170;85;0;48;2;1;1;1m");
    EXPECT_EQ(sgrFor({-1, -1, true}, ColourMode::monochrome), "\x1b[0;1m");
}

TEST(TerminalLook, AsciiStandInsArePrintableAndReadable) {
    for (int code = 0; code < 256; ++code) {
        const char c = asciiStandIn(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(c >= 32 && c <= 126) << "code " << code;
    }
    const std::string_view glyphs = "█▄▀▌▐░▒▓│A "_cp;
    std::string shown;
    for (char glyph : glyphs) shown += asciiStandIn(static_cast<std::uint8_t>(glyph));
    EXPECT_EQ(shown, "#_-[].:%|A ");
}

TEST(TerminalLook, BlinkShowsTheGlyphForHalfAPeriodThenABlank) {
    struct Case {
        milliseconds now;
        bool shown;
        milliseconds nextFlip;
    };
    // Half a period is 267 ms. At 533 one whole half has passed, so the cell is blank until 2 x
    // 267 = 534. On a boundary the next flip is the following one: at 267 it is 534.
    const Case cases[] = {{milliseconds(0), true, milliseconds(267)},
                          {milliseconds(266), true, milliseconds(267)},
                          {milliseconds(267), false, milliseconds(534)},
                          {milliseconds(533), false, milliseconds(534)},
                          {milliseconds(534), true, milliseconds(801)}};
    for (const Case& c : cases) {
        EXPECT_EQ(blinkShowsGlyph(c.now), c.shown) << c.now.count();
        EXPECT_EQ(nextBlinkFlip(c.now), c.nextFlip) << c.now.count();
    }
}

TEST(TerminalLook, FinalScreenIs25ColouredLines) {
    Console console;
    console.setColour(PcColour::lightGrey, PcColour::black);
    console.clearScreen();
    console.setColour(blinking(PcColour::lightCyan), PcColour::blue);
    console.printAt(1, 1, "A█"_cp);

    const std::string text = finalScreenText(console, ColourMode::sixteen, false);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
    const std::string firstLine = text.substr(0, text.find('\n'));
    // Two coloured cells leave 78 blanks, and a reset closes the line. The blink flag adds nothing
    // to the sequence, and without UTF-8 the block comes out as #.
    EXPECT_EQ(firstLine, "\x1b[0;96;44mA#\x1b[0;37;40m" + std::string(78, ' ') + "\x1b[0m");

    const std::string utf8 = finalScreenText(console, ColourMode::cube256, true);
    // The sequences contain no blanks, so cutting at the first blank keeps both styles and both
    // glyphs.
    EXPECT_EQ(utf8.substr(0, utf8.find(' ')), "\x1b[0;38;5;87;48;5;19mA█\x1b[0;38;5;248;48;5;16m");
}

TEST(TerminalLook, TooSmallNoticeWrapsAtBlanks) {
    EXPECT_EQ(tooSmallMessage(70, 20),
              "NOVA-GATE needs a terminal of at least 80 x 24 characters; this one is 70 x 20. Please enlarge it.");
    const std::vector<std::string> expected = {"NOVA-GATE needs a", "terminal of at", "least 80 x 24"};
    const auto lines = wrapWords(tooSmallMessage(17, 4), 17);
    ASSERT_GE(lines.size(), 3U);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), expected);
    for (const std::string& line : lines) EXPECT_LE(line.size(), 17U);
    // A word longer than the width is cut into pieces of that width: eight letters at 4 fill two
    // lines, and IJ goes on a third.
    EXPECT_EQ(wrapWords("ABCDEFGH IJ", 4), (std::vector<std::string>{"ABCD", "EFGH", "IJ"}));
}

}  // namespace
}  // namespace nova
