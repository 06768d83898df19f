// The terminal's frames: only what changed, one SGR per change of style (kept from frame to
// frame), the shortest cursor move only where a run of changed cells breaks, blinking cells
// blank in the dark phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/pc_colour.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_painter.h"

namespace nova {
namespace {

TerminalPainter xtermPainter() { return TerminalPainter(ColourMode::cube256, true, xtermMoveTo, xtermForward); }

constexpr const char* kGreyOnBlack = "\x1b[0;38;5;248;48;5;16m";
constexpr const char* kYellowOnBlue = "\x1b[0;38;5;227;48;5;19m";

TEST(TerminalPainterTest, AFirstFrameIsWholeAndTheNextOnlyWhatChanged) {
    Console console;
    TerminalPainter painter = xtermPainter();
    const std::string first = painter.frame(console, true);
    EXPECT_EQ(first.substr(0, 6), "\x1b[1;1H");
    EXPECT_EQ(std::count(first.begin(), first.end(), ' '), 2000);
    EXPECT_EQ(painter.frame(console, true), "");

    console.setColour(PcColour::yellow, PcColour::blue);
    console.locate(3, 10);
    console.printText("AB");
    console.locate(3, 20);
    console.printText("C");
    // Two runs: one move and one style for "AB", one move for "C" in the same style.
    EXPECT_EQ(painter.frame(console, true), "\x1b[3;10H" + std::string(kYellowOnBlue) + "AB\x1b[8CC");
}

// A frame ends in the style of its last cell and the next starts from it; the terminal gets
// its own colours back only when asked, and once.
TEST(TerminalPainterTest, TheStyleIsKeptFromFrameToFrame) {
    Console console;
    TerminalPainter painter = xtermPainter();
    painter.frame(console, true);
    console.setColour(PcColour::yellow, PcColour::blue);
    console.locate(3, 10);
    console.printText("A");
    EXPECT_EQ(painter.frame(console, true), "\x1b[3;10H" + std::string(kYellowOnBlue) + "A");
    console.locate(20, 40);
    console.printText("B");
    EXPECT_EQ(painter.frame(console, true), "\x1b[20;40HB");
    EXPECT_EQ(painter.plainColours(), "\x1b[0m");
    EXPECT_EQ(painter.plainColours(), "");
    console.locate(20, 50);
    console.printText("C");
    EXPECT_EQ(painter.frame(console, true), "\x1b[20;50H" + std::string(kYellowOnBlue) + "C");
}

// Between two changed cells the cursor takes the shortest way: the cells between written
// again when they show in the style already set, a move forward, a carriage return and line
// feeds, or the cursor address.
TEST(TerminalPainterTest, TheCursorTakesTheShortestWay) {
    struct Case {
        int firstRow, firstColumn, secondRow, secondColumn;
        bool redBetween;  // a red cell just before the second
        std::string move;
    };
    const Case cases[] = {
        {5, 1, 5, 4, false, "  "},
        {5, 1, 5, 4, true, "\x1b[2C"},
        {5, 1, 5, 30, false, "\x1b[28C"},
        {5, 79, 6, 2, false, "\r\n "},
        {5, 70, 7, 1, false, "\r\n\n"},
        {5, 1, 9, 70, false, "\x1b[9;70H"},
    };
    for (const Case& c : cases) {
        Console console;
        if (c.redBetween) {
            console.setColour(PcColour::red, PcColour::black);
            console.locate(c.secondRow, c.secondColumn - 1);
            console.printText("R");
            console.setColour(PcColour::lightGrey, PcColour::black);
        }
        TerminalPainter painter = xtermPainter();
        painter.frame(console, true);
        console.locate(c.firstRow, c.firstColumn);
        console.printText("A");
        console.locate(c.secondRow, c.secondColumn);
        console.printText("B");
        // The blanks after the red cell are drawn in its style, so "A" sets the grey again.
        const std::string style = c.redBetween ? kGreyOnBlack : "";
        EXPECT_EQ(painter.frame(console, true), xtermMoveTo(c.firstRow, c.firstColumn) + style + "A" + c.move + "B")
            << c.move;
    }
}

TEST(TerminalPainterTest, BlinkingCellsAreBlankInTheDarkPhase) {
    Console console;
    TerminalPainter painter = xtermPainter();
    painter.frame(console, true);
    console.setColour(blinking(PcColour::white), PcColour::black);
    console.locate(1, 1);
    console.printText("X");
    EXPECT_NE(painter.frame(console, true).find('X'), std::string::npos);
    EXPECT_TRUE(painter.blinking());
    const std::string dark = painter.frame(console, false);
    EXPECT_EQ(dark.find('X'), std::string::npos);
    EXPECT_NE(dark.find("\x1b[1;1H"), std::string::npos);
}

// After a clear or a stop the terminal's screen and style are not known: all is set afresh.
TEST(TerminalPainterTest, AForgottenScreenIsDrawnWholeAgain) {
    Console console;
    TerminalPainter painter = xtermPainter();
    painter.frame(console, true);
    painter.forget();
    const std::string again = painter.frame(console, true);
    EXPECT_EQ(again.rfind("\x1b[1;1H" + std::string(kGreyOnBlack), 0), 0u);
    EXPECT_EQ(std::count(again.begin(), again.end(), ' '), 2000);
    painter.forget();
    EXPECT_EQ(painter.plainColours(), "\x1b[0m");
}

// The terminal's row for each row the frame moves the cursor to, in order.
std::vector<int> rowsMovedTo(const std::string& frame) {
    std::vector<int> rows;
    for (std::size_t at = frame.find("\x1b["); at != std::string::npos; at = frame.find("\x1b[", at + 1)) {
        const std::size_t semicolon = frame.find(';', at), end = frame.find('H', at);
        if (end != std::string::npos && semicolon < end && frame.find('m', at) > end)
            rows.push_back(std::stoi(frame.substr(at + 2, semicolon - at - 2)));
    }
    return rows;
}

// A frame with its SGR sequences left out.
std::string withoutStyles(const std::string& frame) {
    std::string out;
    for (std::size_t at = 0; at < frame.size();) {
        const std::size_t end = frame.find_first_not_of("0123456789;", at + 2);
        if (frame.compare(at, 2, "\x1b[") == 0 && end != std::string::npos && frame[end] == 'm') {
            at = end + 1;
        } else {
            out += frame[at++];
        }
    }
    return out;
}

void printOnRowTwentyFive(Console& console, const char* text) {
    console.locate(Console::kRows, 10);
    console.printText(text);
}

// At 80 x 24 the game's rows 1-24 fill the terminal and its blank row 25 is never written.
TEST(TerminalPainterTest, TwentyFourRowsShowRowsOneToTwentyFour) {
    Console console;
    TerminalPainter painter = xtermPainter();
    painter.fitRows(24);
    const std::string first = painter.frame(console, true);
    EXPECT_EQ(std::count(first.begin(), first.end(), ' '), 24 * 80);
    EXPECT_EQ(std::ranges::max(rowsMovedTo(first)), 24);
    console.locate(24, 5);
    console.printText("Z");
    EXPECT_EQ(painter.frame(console, true), "\x1b[24;5HZ");
    EXPECT_EQ(painter.topRow(), 1);
}

// Something visible on row 25 moves the view down a row while it stays, drawn whole each
// time the view moves; a blank on a black background does not.
TEST(TerminalPainterTest, TwentyFourRowsFollowAVisibleRowTwentyFive) {
    struct Case {
        const char* text;
        PcColour background;
        int top;
    };
    const Case cases[] = {
        {"X", PcColour::black, 2},
        {" ", PcColour::blue, 2},
        {" ", PcColour::black, 1},
    };
    for (const Case& c : cases) {
        Console console;
        TerminalPainter painter = xtermPainter();
        painter.fitRows(24);
        painter.frame(console, true);
        console.locate(2, 1);
        console.printText("R");
        painter.frame(console, true);
        console.setColour(PcColour::white, c.background);
        printOnRowTwentyFive(console, c.text);
        const std::string moved = painter.frame(console, true);
        EXPECT_EQ(painter.topRow(), c.top) << c.text;
        if (c.top == 1) continue;
        EXPECT_EQ(moved.rfind("\x1b[1;1HR", 0), 0u) << moved.substr(0, 40);  // in the style set already
        EXPECT_EQ(std::count(moved.begin(), moved.end(), ' '), 24 * 80 - 1 - (c.text[0] == 'X'));
        EXPECT_EQ(std::ranges::max(rowsMovedTo(moved)), 24);

        console.setColour(PcColour::lightGrey, PcColour::black);
        printOnRowTwentyFive(console, " ");
        const std::string back = painter.frame(console, true);
        EXPECT_EQ(painter.topRow(), 1);
        EXPECT_EQ(back.rfind("\x1b[1;1H", 0), 0u);
        EXPECT_NE(withoutStyles(back).find("\x1b[2;1HR"), std::string::npos);
        EXPECT_EQ(std::ranges::max(rowsMovedTo(back)), 24);
    }
}

// With all 25 rows, row 25 is shown where it is whatever it holds.
TEST(TerminalPainterTest, TwentyFiveRowsNeverMove) {
    Console console;
    TerminalPainter painter = xtermPainter();
    painter.fitRows(30);
    painter.frame(console, true);
    printOnRowTwentyFive(console, "X");
    EXPECT_EQ(painter.frame(console, true), "\x1b[25;10HX");
    EXPECT_EQ(painter.topRow(), 1);
}

// Terminfo's padding is for tputs to turn into delays; written as it stands it shows as text.
TEST(WithoutPadding, LeavesOutPaddingAndKeepsAnythingElse) {
    const std::pair<std::string, std::string> cases[] = {
        {"\x1b[K$<3>", "\x1b[K"},
        {"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"},
        {"\x1b[m\017$<2>", "\x1b[m\017"},
        {"$<2.5*/>\x1b[1m$<.5>", "\x1b[1m"},
        {"$<20/>", ""},
        {"$5 $< $<> $<x> $<5", "$5 $< $<> $<x> $<5"},
    };
    for (const auto& [capability, written] : cases) EXPECT_EQ(withoutPadding(capability), written) << capability;
}

// vt100's cursor address carries padding: the frames move the cursor without it.
TEST(TerminalPainterTest, FramesForAPaddedCursorAddressCarryNoPadding) {
    Console console;
    TerminalPainter painter(ColourMode::monochrome, false, terminfoCursorMotion("\x1b[%i%p1%d;%p2%dH$<5>"));
    painter.frame(console, true);
    console.locate(3, 10);
    console.printText("AB");
    const std::string frame = painter.frame(console, true);
    EXPECT_EQ(frame.find("$<"), std::string::npos) << frame;
    EXPECT_EQ(frame.rfind("\x1b[3;10H", 0), 0u) << frame;
}

}  // namespace
}  // namespace nova
