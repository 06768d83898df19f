/*
 * Checks how key presses become the strings a program reads. Presses go into a queue on the
 * keyboard, and each poll takes out one key, or an empty string when nothing is waiting. Most
 * tests drive a bare keyboard and console pair, while the last one feeds polls from a scripted rig
 * and so also covers how a run ends.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/cp437.h"
#include "console/keyboard.h"
#include "console/run_end.h"
#include "support.h"

namespace nova {
namespace {

struct KeyboardFixture : ::testing::Test {
    Console console;
    // Must stay declared after the console, since members are built in order and this one is
    // constructed from it.
    Keyboard keyboard{console};
};

TEST_F(KeyboardFixture, KeysComeOnePerPollOldestFirst) {
    EXPECT_EQ(keyboard.pollKey(), "");
    keyboard.press(KeyPress::character('8'));
    keyboard.press(KeyPress::character(' '));
    keyboard.press(KeyPress::character('y'));
    EXPECT_EQ(keyboard.pollKey(), "8");
    EXPECT_EQ(keyboard.pollKey(), " ");
    EXPECT_EQ(keyboard.pollKey(), "y");
    EXPECT_EQ(keyboard.pollKey(), "");
}

TEST_F(KeyboardFixture, KeysWithoutACharacterGiveZeroAndTheScanCode) {
    struct Case {
        KeyPress press;
        std::uint8_t scanCode;
    };
    // F1 to F10 run on from 0x3B, so F10 is 0x3B + 9 = 0x44; F11 and F12 lie outside that run.
    const Case cases[] = {{KeyPress::extended(scan::up), 0x48}, {KeyPress::extended(scan::del), 0x53},
                          {KeyPress::function(1), 0x3B},        {KeyPress::function(10), 0x44},
                          {KeyPress::function(11), 0x85},       {KeyPress::function(12), 0x86}};
    for (const Case& c : cases) {
        keyboard.press(c.press);
        // Built from a character list because a C string would stop at the leading zero.
        EXPECT_EQ(keyboard.pollKey(), std::string({'\0', static_cast<char>(c.scanCode)}));
    }
}

TEST_F(KeyboardFixture, FunctionKeyTextIsHandedOutOneCharacterPerPoll) {
    keyboard.setFunctionKey(10, "░▒▓"_cp);
    keyboard.press(KeyPress::function(10));
    // Queued behind the F10 press, so it must wait until all three characters of the text are out.
    keyboard.press(KeyPress::character('5'));
    EXPECT_EQ(keyboard.pollKey(), "░"_cp);
    EXPECT_EQ(keyboard.pollKey(), "▒"_cp);
    EXPECT_EQ(keyboard.pollKey(), "▓"_cp);
    EXPECT_EQ(keyboard.pollKey(), "5");
}

TEST_F(KeyboardFixture, FunctionKeyTextIsCutTo15Characters) {
    keyboard.setFunctionKey(5, "ABCDEFGHIJKLMNOPQRS");
    keyboard.press(KeyPress::function(5));
    std::string got;
    for (std::string key = keyboard.pollKey(); !key.empty(); key = keyboard.pollKey()) got += key;
    EXPECT_EQ(got, "ABCDEFGHIJKLMNO");
}

TEST_F(KeyboardFixture, QueueHoldsFifteenPresses) {
    // Presses 'a' to 'q'; the last two find the queue full and are dropped, leaving the oldest
    // fifteen.
    for (int i = 0; i < 17; ++i) keyboard.press(KeyPress::character(static_cast<std::uint8_t>('a' + i)));
    EXPECT_EQ(keyboard.queued(), 15U);
    std::string got;
    for (std::string key = keyboard.pollKey(); !key.empty(); key = keyboard.pollKey()) got += key;
    EXPECT_EQ(got, "abcdefghijklmno");
}

TEST_F(KeyboardFixture, FunctionKeyNumberOutsideOneToTenIsALimitError) {
    EXPECT_EQ(test::runUntilEnd([&] { keyboard.setFunctionKey(11, "X"); }), EndReason::error);
    EXPECT_EQ(test::screenText(console, 2, 1, 20), "Error 5  at pgm-ctr:");
}

TEST(KeyboardDemoTest, WaitKeyTakesEmptyPollsUntilAPress) {
    // The script gives 1 + 1 + 3 empty polls, then x, then one more empty poll.
    auto rig = test::rigFor(". . .3 x .");
    EXPECT_EQ(rig->services().keyboard.waitKey(), "x");
    EXPECT_EQ(rig->services().keyboard.pollKey(), "");
    // The script is used up here, so a further poll ends the run.
    EXPECT_EQ(test::runUntilEnd([&] { rig->services().keyboard.pollKey(); }), EndReason::keys);
}

}  // namespace
}  // namespace nova
