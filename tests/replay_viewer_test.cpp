// The watcher's rules: the speed's bounds, a step and a skip, what is told and when.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/live/replay_viewer.h"
#include "support.h"

namespace nova {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

DemoScript demoFrom(const std::string& text) { return std::get<DemoScript>(parseDemo(text)); }

// Speed key 9: ten polls, a few hundredths of a second of game and a second's hold.
ReplayViewer viewerOf(std::chrono::nanoseconds gameStart) {
    const DemoScript demo = demoFrom("@11 . . 0 C 9 .5");
    return ReplayViewer(pollsIn(demo), replayTimeline(demo), gameStart);
}

TEST(ReplayViewerTest, TheSpeedStopsAtAQuarterAndSixteenTimes) {
    ReplayViewer viewer = viewerOf(seconds(0));
    for (int step = 0; step < 4; ++step) EXPECT_EQ(viewer.obey(ViewerRequest::faster), ViewerAnswer::changeSpeed);
    EXPECT_EQ(speedText(viewer.speed()), "16x");
    EXPECT_EQ(viewer.obey(ViewerRequest::faster), ViewerAnswer::tell);
    EXPECT_EQ(speedText(viewer.speed()), "16x");
    viewer.obey(ViewerRequest::pauseOrGoOn);
    for (int step = 0; step < 6; ++step) EXPECT_EQ(viewer.obeyStanding(ViewerRequest::slower), ViewerAnswer::changeSpeed);
    EXPECT_EQ(viewer.obeyStanding(ViewerRequest::slower), ViewerAnswer::tell);
    EXPECT_EQ(speedText(viewer.speed()), "1/4x");
    EXPECT_TRUE(viewer.paused());  // a new speed lets nothing go on
}

// Held, a step plays to the next poll and holds again; while the demo plays, a step asked
// takes a step going on back.
TEST(ReplayViewerTest, AStepPlaysOnePollAndHoldsAgain) {
    ReplayViewer viewer = viewerOf(seconds(0));
    EXPECT_EQ(viewer.obey(ViewerRequest::step), ViewerAnswer::tell);
    EXPECT_FALSE(viewer.paused());
    EXPECT_FALSE(viewer.polled());
    viewer.obey(ViewerRequest::pauseOrGoOn);
    ASSERT_TRUE(viewer.paused());
    viewer.obeyStanding(ViewerRequest::step);
    EXPECT_FALSE(viewer.paused());
    EXPECT_TRUE(viewer.polled());
    EXPECT_TRUE(viewer.paused());
    viewer.obeyStanding(ViewerRequest::step);
    viewer.obey(ViewerRequest::step);  // taken back
    EXPECT_FALSE(viewer.polled());
    EXPECT_FALSE(viewer.paused());
}

// A skip runs to the next wait for the player; space before it gets there takes it back,
// the pause control does not.
TEST(ReplayViewerTest, ASkipEndsAtTheNextWait) {
    ReplayViewer viewer = viewerOf(seconds(0));
    viewer.obey(ViewerRequest::nextWait);
    EXPECT_TRUE(viewer.skipping());
    EXPECT_TRUE(viewer.reachedWait());
    EXPECT_FALSE(viewer.skipping());
    EXPECT_FALSE(viewer.reachedWait());
    const struct {
        bool bySpace;
        bool skipsOn;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& [bySpace, skipsOn] : cases) {
        viewer.obey(ViewerRequest::nextWait);
        viewer.obey(ViewerRequest::pauseOrGoOn);
        if (bySpace) {
            viewer.obeyStanding(ViewerRequest::pauseOrGoOn);
        } else {
            viewer.goOn();
        }
        EXPECT_FALSE(viewer.paused()) << bySpace;
        EXPECT_EQ(viewer.skipping(), skipsOn) << bySpace;
        viewer.reachedWait();
    }
    EXPECT_EQ(viewer.obey(ViewerRequest::quit), ViewerAnswer::quit);
    EXPECT_TRUE(viewer.quit());
}

// Told at most every quarter second unless asked now; the poll never past the demo's last;
// the time watched stands while the demo is held and leaves out what stood still.
TEST(ReplayViewerTest, WhatTheWatcherIsTold) {
    ReplayViewer viewer = viewerOf(seconds(10));
    const auto at = [&](bool now, milliseconds real, seconds game) { return viewer.status(now, real, game); };
    ASSERT_TRUE(at(false, milliseconds(0), seconds(10)));
    EXPECT_FALSE(at(false, milliseconds(249), seconds(10)));
    EXPECT_TRUE(at(true, milliseconds(249), seconds(10)));
    for (int poll = 0; poll < 12; ++poll) viewer.polled();
    EXPECT_EQ(at(false, milliseconds(500), seconds(75)).value().substr(0, 32), "REPLAY 1x  poll 10/10  1:05/0:01");
    viewer.obey(ViewerRequest::pauseOrGoOn);
    viewer.standsFrom(seconds(75));
    EXPECT_EQ(at(true, milliseconds(600), seconds(99)).value().substr(0, 32), "PAUSED 1x  poll 10/10  1:05/0:01");
    viewer.obeyStanding(ViewerRequest::pauseOrGoOn);
    viewer.stoodUntil(seconds(95));
    viewer.stoodStill(seconds(5));
    EXPECT_EQ(at(true, milliseconds(700), seconds(100)).value().substr(0, 32), "REPLAY 1x  poll 10/10  1:05/0:01");
}

// The marks of the waits for the player: one at each recorded wait, and a jump to a mark
// lands on the waiting screen's poll, the empty one before its WAIT; in a demo that
// records none, at the first empty poll of each wait.
TEST(ReplayViewerTest, AJumpToAWaitsMarkLandsOnTheWaitingScreen) {
    const DemoScript recorded = demoFrom(test::demoText("game_full.demo"));
    std::vector<std::uint64_t> waitingPolls;
    std::uint64_t polls = 0;
    for (const DemoItem& item : recorded.items) {
        if (item.kind == DemoItem::Kind::poll) polls += item.number;
        if (item.kind == DemoItem::Kind::wait && item.number > 0) waitingPolls.push_back(polls);
    }
    ASSERT_GT(waitingPolls.size(), 10U);
    const std::pair<DemoScript, std::vector<std::uint64_t>> cases[] = {
        {recorded, waitingPolls},
        {demoFrom("@11 . . 0 C 9 .5"), {1}},
    };
    for (const auto& [demo, expected] : cases) {
        const ReplayTimeline timeline = replayTimeline(demo);
        const ReplayViewer viewer(pollsIn(demo), timeline, seconds(0));
        std::vector<std::uint64_t> landed;
        for (const auto mark : timeline.waitTimes) landed.push_back(viewer.seekTarget(mark));
        EXPECT_EQ(landed, expected);
    }
}

}  // namespace
}  // namespace nova
