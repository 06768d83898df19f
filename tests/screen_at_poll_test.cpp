// The screen a screenshot shows: the one standing when the game makes the numbered poll.
#include <gtest/gtest.h>

#include "platform/demo/headless.h"
#include "support.h"

namespace nova {
namespace {

DemoScript script(std::string_view text) { return std::get<DemoScript>(parseDemo(text)); }

TEST(ScreenAtPollTest, PollsAreTheFilesPollTokensCountedFromOne) {
    // Five poll tokens, all met on the title screen (the speed key "9" is read at poll 5).
    for (std::uint64_t poll = 1; poll <= 5; ++poll) {
        const ScreenAtPoll taken = screenAtPoll(script("@11 . . 0 C 9 @0"), poll);
        ASSERT_TRUE(taken.screen.has_value()) << poll;
        EXPECT_EQ(taken.pollsMade, poll);
        EXPECT_EQ(test::screenText(*taken.screen, 5, 12, 10), " █▀▄█ █ █ ") << poll;
    }
    const ScreenAtPoll late = screenAtPoll(script("@11 . . 0 C 9 @0"), 6);
    EXPECT_FALSE(late.screen.has_value());
    EXPECT_EQ(late.pollsMade, 5U);
}

TEST(ScreenAtPollTest, APollAfterTheSpeedKeyShowsTheStage) {
    // ".3" is three polls: numbers 2-4 come after the title took "9".
    const ScreenAtPoll taken = screenAtPoll(script("@11 9 @5 .3"), 3);
    ASSERT_TRUE(taken.screen.has_value());
    EXPECT_EQ(test::screenText(*taken.screen, 5, 42, 10), " █▀▄█ █ █ ");
    EXPECT_NE(test::screenText(*taken.screen, 5, 12, 10), " █▀▄█ █ █ ");  // the title is gone
}

}  // namespace
}  // namespace nova
