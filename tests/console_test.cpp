/*
 * Draws on an 80 by 25 text console and reads its cells, cursor and colours back, with rows and
 * columns counted from 1. A test builds its own Console, but within a test the order of calls
 * matters, because a print starts from the cursor and colours that earlier calls left. Requests
 * outside the limits end in a RunEnd exception after an error text is drawn. Screen hashes are
 * checked both against fixed values and against a plain rescan of the cells. The remaining tests
 * cover the conversion between UTF-8 and one-byte glyphs, and the callback that warns of pictures
 * lost before they were shown.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "console/run_end.h"
#include "support.h"

namespace nova {
namespace {

using test::screenText;

TEST(ConsoleTest, NumberTextHasSignOrBlankThenTrailingBlank) {
    struct Case {
        int value;
        const char* text;
    };
    // The blank before a number stands where the minus would, so 25 and -25 take the same width:
    // four characters with the trailing blank.
    const Case cases[] = {
        {250, " 250 "},
        {3, " 3 "},
        {0, " 0 "},
        {-25, "-25 "},
        {550, " 550 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

TEST(ConsoleTest, PrintEndingInColumn80SkipsARow) {
    Console console;
    // 39 characters from column 42 end exactly in column 80 (42 + 39 - 1). Filling that column
    // already moves the cursor to row 20, and the line end of printAt then moves it to 21.
    console.printAt(19, 42, std::string(39, 'x'));
    EXPECT_EQ(console.outputRow(), 21);
    EXPECT_EQ(console.outputColumn(), 1);
    EXPECT_EQ(screenText(console, 19, 42, 39), std::string(39, 'x'));

    console.printAt(14, 42, "");
    EXPECT_EQ(console.outputRow(), 15);
    EXPECT_EQ(console.cell(14, 42).glyph, ' ');
}

TEST(ConsoleTest, NumberAfterTextKeepsBothBlanks) {
    Console console;
    console.printAt(2, 42, " STAGE : ", 2);
    EXPECT_EQ(screenText(console, 2, 42, 12), " STAGE :  2 ");
}

TEST(ConsoleTest, TextThatDoesNotFitStartsOnTheNextRow) {
    Console console;
    // Six columns are left from 75 to 80 and the text needs eight. It is moved whole, not split,
    // so those six stay blank and the cursor ends in column 9 of row 6.
    console.locate(5, 75);
    console.printText("ABCDEFGH");
    EXPECT_EQ(screenText(console, 5, 75, 6), "      ");
    EXPECT_EQ(screenText(console, 6, 1, 8), "ABCDEFGH");
    EXPECT_EQ(console.outputRow(), 6);
    EXPECT_EQ(console.outputColumn(), 9);
}

TEST(ConsoleTest, WritingColumn80OfRow24ScrollsRowsOneTo24) {
    Console console;
    console.printAt(1, 1, "TOP");
    console.printAt(2, 1, "SECOND");
    console.locate(25, 1);
    console.printText("BOTTOM");
    console.setColour(PcColour::lightGrey, PcColour::blue);
    // The scroll happens as soon as column 80 is written, not at the next print, so Z itself ends
    // up on row 23 and TOP is lost. The colours were changed just before, so that the row filled
    // in at the bottom can be recognised.
    console.locate(24, 80);
    console.printText("Z");
    EXPECT_EQ(screenText(console, 1, 1, 6), "SECOND");
    EXPECT_EQ(screenText(console, 23, 80, 1), "Z");
    EXPECT_EQ(screenText(console, 24, 1, 3), "   ");
    EXPECT_EQ(console.cell(24, 1).attribute, 0x17);  // the new row takes the current colours
    EXPECT_EQ(screenText(console, 25, 1, 6), "BOTTOM");  // row 25 never scrolls
    EXPECT_EQ(console.outputRow(), 24);
}

TEST(ConsoleTest, NewLineOnRow25MovesUpAndScrolls) {
    Console console;
    console.printAt(2, 1, "KEEP");
    console.locate(25, 1);
    // The cursor cannot go below row 25, so rows 1 to 24 scroll instead and KEEP rises from row 2
    // to row 1.
    console.newLine();
    EXPECT_EQ(console.outputRow(), 24);
    EXPECT_EQ(screenText(console, 1, 1, 4), "KEEP");
}

TEST(ConsoleTest, ColoursBlinkAndBackgroundModulo8) {
    struct Case {
        int foreground, background, attribute;
    };
    // The low four bits hold the foreground modulo 16, the next three the background modulo 8, and
    // the top bit is set for foregrounds from 16 up. For 27 on 1 that is 11, 0x10 and 0x80,
    // together 0x9B.
    const Case cases[] = {
        {27, 1, 0x9B},
        {15, 15, 0x7F},
        {4, 15, 0x74},
        {7, 0, 0x07},
        {31, 8, 0x8F},
    };
    for (const Case& c : cases) {
        Console console;
        console.setForeground(c.foreground);
        console.setBackground(c.background);
        console.printAt(1, 1, "X");
        EXPECT_EQ(console.cell(1, 1).attribute, c.attribute) << c.foreground << " on " << c.background;
    }
    Console console;
    console.setColour(PcColour::yellow, PcColour::green);
    // Changing the foreground alone must keep the green background, the 2 in 0x21.
    console.setForeground(1);
    EXPECT_EQ(console.attribute(), 0x21);
}

TEST(ConsoleTest, ClearScreenFillsWithCurrentColoursAndHomes) {
    Console console;
    console.printAt(10, 10, "JUNK");
    console.setColour(PcColour::lightGrey, PcColour::black);
    console.clearScreen();
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(test::spanAttribute(console, row, 1, 80), 0x07);
    EXPECT_EQ(screenText(console, 10, 10, 4), "    ");
    EXPECT_EQ(console.outputRow(), 1);
    EXPECT_EQ(console.outputColumn(), 1);
}

TEST(ConsoleTest, RequestOutsideALimitShowsTheErrorAndEndsTheRun) {
    struct Case {
        void (*request)(Console&);
        const char* number;
    };
    // Row 0 and row 26 give the same number, so it tells which value was wrong and not in which
    // direction. The colour cases lie one past the largest accepted values, 31 for the foreground
    // and 15 for the background.
    const Case cases[] = {
        {[](Console& c) { c.locate(26, 1); }, " 1 "},
        {[](Console& c) { c.locate(0, 5); }, " 1 "},
        {[](Console& c) { c.locate(3, 81); }, " 2 "},
        {[](Console& c) { c.setForeground(32); }, " 3 "},
        {[](Console& c) { c.setBackground(16); }, " 4 "},
    };
    for (const Case& c : cases) {
        Console console;
        console.setColour(PcColour::yellow, PcColour::blue);
        console.locate(5, 10);
        try {
            c.request(console);
            ADD_FAILURE() << "no error";
        } catch (const RunEnd& end) {
            EXPECT_EQ(end.reason, EndReason::error);
        }
        // The cursor stood at row 5, column 10, yet the message starts on a fresh row in column 1,
        // and in light grey on black whatever colours were set.
        EXPECT_EQ(screenText(console, 6, 1, 24), std::string("Error 5  at pgm-ctr:") + c.number + " ");
        EXPECT_EQ(console.cell(6, 1).attribute, 0x07);
    }
}

// The hashes were worked out apart from the console, by a few lines of Python doing 64-bit
// FNV-1a over glyph then attribute of each cell, row by row, of what each screen must hold.
TEST(ConsoleTest, HashIsFnv1aOverGlyphsAndAttributes) {
    struct Case {
        const char* screen;
        void (*draw)(Console&);
        std::uint64_t hash;
    };
    // Pairs of cases differ in one respect only, such as the row of the A, its colours, or the
    // colours of a blank screen, so a hash that overlooked one of these would fail.
    const Case cases[] = {
        {"blank", [](Console&) {}, 0x4915b93824ccc865ULL},
        {"grey A in the corner", [](Console& console) { console.printAt(1, 1, "A"); }, 0xd0731a3d14de7a84ULL},
        {"yellow on blue A in the corner",
         [](Console& console) {
             console.setColour(PcColour::yellow, PcColour::blue);
             console.printAt(1, 1, "A");
         },
         0x036537fe2df359d7ULL},
        {"grey A on row 2", [](Console& console) { console.printAt(2, 1, "A"); }, 0xf13a512ff136f804ULL},
        {"cleared in yellow on blue",
         [](Console& console) {
             console.setColour(PcColour::yellow, PcColour::blue);
             console.clearScreen();
         },
         0x4289105730198da5ULL},
        {"a word at the top left", [](Console& console) { console.printAt(1, 1, "NOVA-GATE"); }, 0x8d2ee67628cb05a1ULL},
        {"blinking shades mid-screen",
         [](Console& console) {
             console.setColour(blinking(PcColour::red), PcColour::red);
             console.printAt(12, 40, "\xB0\xDB");
         },
         0xb163ef27d32ad822ULL},
        {"first and last rows",
         [](Console& console) {
             console.setColour(PcColour::white, PcColour::black);
             console.locate(1, 1);
             console.printText("<");
             console.locate(25, 79);
             console.printText(">");
         },
         0x1b6ca6c3fcdfcda7ULL},
    };
    for (const Case& c : cases) {
        Console console;
        c.draw(console);
        EXPECT_EQ(console.hash(), c.hash) << c.screen;
    }
}

// FNV-1a over the cells as they stand, written out here on its own.
std::uint64_t referenceHash(const Console& console) {
    // The multiplication is meant to overflow: unsigned 64-bit arithmetic wraps, as FNV-1a
    // requires.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (int row = 1; row <= Console::kRows; ++row) {
        for (int column = 1; column <= Console::kColumns; ++column) {
            hash = (hash ^ console.cell(row, column).glyph) * 0x100000001b3ULL;
            hash = (hash ^ console.cell(row, column).attribute) * 0x100000001b3ULL;
        }
    }
    return hash;
}

// The console hashes again only what changed since it last hashed; whatever the mix of
// prints, scrolls and clears in between, the hash is the one of the whole screen.
TEST(ConsoleTest, HashAfterChangesIsTheWholeScreensHash) {
    std::mt19937 random(7);
    const auto roll = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    Console console;
    for (int step = 0; step < 3000; ++step) {
        // Of 20 equally likely rolls, 16 reach the default and print a short text; clears,
        // scrolls, colour changes and bare new lines get one each. The ranges stay within the
        // console's limits, since a request outside them would throw.
        switch (roll(0, 19)) {
            case 0: console.clearScreen(); break;
            case 1: console.printAt(roll(23, 25), 1, "scrolls"); break;
            case 2:
                console.setForeground(roll(0, 31));
                console.setBackground(roll(0, 15));
                break;
            case 3: console.printAt(roll(1, 25), roll(1, 80), ""); break;  // a new line only
            default: {
                const std::string text(static_cast<std::size_t>(roll(1, 6)), static_cast<char>(roll(32, 255)));
                console.locate(roll(1, 25), roll(1, 80));
                console.printText(text);
            }
        }
        // About two steps in three go unhashed, so several changes pile up before a comparison.
        if (roll(0, 2) != 0) continue;
        ASSERT_EQ(console.hash(), referenceHash(console)) << "step " << step;
    }
}

// Three screens taking turns, a mark moving over them: what the hash remembers of a
// screen seen before must fit it exactly, or give way to it.
TEST(ConsoleTest, HashOfScreensThatComeBackIsTheWholeScreensHash) {
    Console console;
    for (int round = 0; round < 900; ++round) {
        // The mark's row repeats every 25 rounds and its column every 80, so its position returns
        // after 400 and together with the same letter after 1200. Within 900 rounds no such pair
        // comes back: the screens are alike but not equal, which would expose a remembered hash
        // reused too readily.
        const int look = round % 3;
        console.clearScreen();
        for (int row = 1; row <= Console::kRows; row += 2) {
            console.locate(row, 1 + look);
            console.printText(std::string(60, static_cast<char>('a' + look)));
        }
        console.locate(1 + round % Console::kRows, 1 + round % Console::kColumns);
        console.printText("*");
        ASSERT_EQ(console.hash(), referenceHash(console)) << "round " << round;
    }
}

TEST(Cp437Test, LiteralsBecomeOneBytePerGlyph) {
    // Each of these glyphs takes three bytes in UTF-8, so a size of 3 and not 9 shows that the
    // conversion took place.
    constexpr std::string_view sprite = "▄░▄"_cp;
    ASSERT_EQ(sprite.size(), 3U);
    EXPECT_EQ(static_cast<unsigned char>(sprite[0]), 220);
    EXPECT_EQ(static_cast<unsigned char>(sprite[1]), 176);
    EXPECT_EQ("░▒▓│█▄▌▐▀"_cp, "\xB0\xB1\xB2\xB3\xDB\xDC\xDD\xDE\xDF");
    EXPECT_EQ(cp437StringToUtf8("A\xB0\xDB"), "A░█");
}

}  // namespace
}  // namespace nova

namespace nova {
namespace {

// What a front-end that shows the screen now and then would lose: told before a wipe of
// anything unshown, and before an overwrite of eight unshown cells, never when all was shown.
TEST(ConsoleWatchTest, UnshownPicturesAreReportedBeforeTheyAreLost) {
    Console console;
    int told = 0;
    // The callback marks the screen as shown, as a front-end would after drawing it, so the same
    // cells are not reported twice.
    console.watchUnshownLoss([&] {
        ++told;
        console.markShown();
    });
    console.printAt(5, 5, "CRASH");
    console.clearScreen();
    EXPECT_EQ(told, 1);

    console.printAt(5, 5, "ABCDEFGHIJ");
    console.markShown();
    console.clearScreen();  // all of it was shown
    EXPECT_EQ(told, 1);

    console.printAt(6, 1, "ABCDEFG");
    // printAt ended the line, so the cursor must be put back to draw over the same seven cells.
    console.locate(6, 1);
    console.printText("abcdefg");  // seven unshown cells drawn over
    EXPECT_EQ(told, 1);
    console.printText("x");  // the first is on the eighth cell, which was blank
    console.locate(6, 8);
    // The count carries over from one print to the next: seven cells before, and this one makes
    // eight.
    console.printText("y");  // x was not shown either: the eighth
    EXPECT_EQ(told, 2);
}

}  // namespace
}  // namespace nova
