// The terminal's frames: only what changed, one SGR per change of style, a cursor move
// only where a run of changed cells breaks, blinking cells blank in the dark phase.
#include <gtest/gtest.h>

#include <algorithm>

#include "console/pc_colour.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_painter.h"

namespace nova {
namespace {

TerminalPainter xtermPainter() { return TerminalPainter(ColourMode::cube256, true, xtermMoveTo); }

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
    EXPECT_EQ(painter.frame(console, true), "\x1b[3;10H\x1b[0;38;5;227;48;5;19mAB\x1b[3;20HC\x1b[0m");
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

TEST(TerminalPainterTest, AForgottenScreenIsDrawnWholeAgain) {
    Console console;
    TerminalPainter painter = xtermPainter();
    painter.frame(console, true);
    painter.forget();
    const std::string again = painter.frame(console, true);
    EXPECT_EQ(std::count(again.begin(), again.end(), ' '), 2000);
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
