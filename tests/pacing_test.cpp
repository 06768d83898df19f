#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "console/pacing.h"
#include "console/run_observer.h"

namespace nova {
namespace {

using namespace std::chrono_literals;

TEST(RoundingTest, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double value;
        std::int64_t rounded;
    };
    const Case cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {-0.5, 0},
        {-1.5, -2},
        {24.0 / 16, 2},
        {24.0 * 3 / 16, 4},
        {2.4999, 2},
        {2.5001, 3},
        {7.0, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
    EXPECT_EQ(1 + roundHalfEven(2 * 0.25), 1);
    EXPECT_EQ(1 + roundHalfEven(2 * 0.75), 3);
    EXPECT_EQ(12 + roundHalfEven(24 * 0.5), 24);
}

TEST(RandomTest, GeneratorSequenceFromZero) {
    Random random;
    random.seed(0);
    EXPECT_EQ(random.next(), 0.0);
    EXPECT_EQ(random.state(), 1U);
    EXPECT_EQ(random.next(), 67387907.0 / 2147483648.0);
    EXPECT_EQ(random.state(), 134775814U);
}

TEST(RandomTest, TimeOfDaySeeds) {
    struct Case {
        std::uint32_t ticks, seed;
    };
    const Case cases[] = {
        {0, 0x00000000},
        {11, 0x3f1aab91},
        {1573039, 0x47a8bff9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timeOfDaySeed(c.ticks), c.seed) << c.ticks;
}

// A clock that only moves when slept on, or when the test moves it.
struct FakeClock : Clock {
    std::chrono::nanoseconds time{1s};
    std::vector<std::chrono::nanoseconds> sleeps;  // deadlines asked for
    std::uint32_t ticks = 0;
    std::uint32_t timeOfDayTicks() override { return ticks; }
    std::chrono::nanoseconds now() override { return time; }
    void sleepUntil(std::chrono::nanoseconds deadline) override {
        sleeps.push_back(deadline);
        if (deadline > time) time = deadline;
    }
};

TEST(PacingTest, PauseLengthIsUnitsTimesSpeedUnitSteps) {
    struct Case {
        int units, speedUnit;
        std::chrono::nanoseconds length;
    };
    const Case cases[] = {
        {5, 4000, 100ms},
        {5, 100, 2500us},
        {1, 4000, 20ms},
        {3, 50, 750us},
    };
    for (const Case& c : cases) {
        FakeClock clock;
        Pacing pacing(clock);
        const auto start = clock.time;
        pacing.pause(c.units, c.speedUnit);
        EXPECT_EQ(clock.time - start, c.length) << c.units << " x " << c.speedUnit;
    }
    EXPECT_EQ(Pacing::pauseSteps(5, 4000), 20000);
    EXPECT_EQ(Pacing::pauseSteps(5, 100), 500);
}

TEST(PacingTest, PauseWithNoStepsNeitherSleepsNorReadsTheClock) {
    FakeClock clock;
    Pacing pacing(clock);
    pacing.pause(5, 0);
    pacing.pause(2, -50);
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST(PacingTest, DeadlinesRunOnSoDrawingTimeDoesNotDrift) {
    FakeClock clock;
    Pacing pacing(clock);
    const auto start = clock.time;
    for (int pass = 0; pass < 100; ++pass) {
        clock.time += 3ms;  // drawing between pauses
        pacing.pause(1, 4000);
    }
    // 100 pauses of 20 ms: the 3 ms of drawing per pass is absorbed, not added.
    EXPECT_EQ(clock.time - start, 100 * 20ms + 3ms);
}

// Where each of a run of 20 ms pauses ends, when the first is found `late` after the
// deadline of the pause before it.
std::vector<std::chrono::nanoseconds> pauseEndsAfterLateness(std::chrono::nanoseconds late, int pauses) {
    FakeClock clock;
    Pacing pacing(clock);
    pacing.pause(1, 4000);  // the deadline the lateness is measured from
    const auto deadline = clock.time;
    clock.time += late;
    std::vector<std::chrono::nanoseconds> ends;
    for (int pause = 0; pause < pauses; ++pause) {
        pacing.pause(1, 4000);
        ends.push_back(clock.time - deadline);
    }
    return ends;
}

TEST(PacingTest, ALatePauseIsCaughtUpByThePausesAfterIt) {
    using Ends = std::vector<std::chrono::nanoseconds>;
    // 50 ms late: the next two deadlines have passed already, the third is 10 ms ahead.
    EXPECT_EQ(pauseEndsAfterLateness(50ms, 5), (Ends{50ms, 50ms, 60ms, 80ms, 100ms}));
    // Just within the bound, the whole second is caught up, the pace unchanged after it.
    const Ends ends = pauseEndsAfterLateness(Pacing::kCatchUpLimit, 52);
    EXPECT_EQ(ends[48], Pacing::kCatchUpLimit);
    EXPECT_EQ(ends[49], Pacing::kCatchUpLimit);
    EXPECT_EQ(ends[50], Pacing::kCatchUpLimit + 20ms);
    EXPECT_EQ(ends[51], Pacing::kCatchUpLimit + 40ms);
}

TEST(PacingTest, LatenessBeyondTheBoundStartsThePaceAfresh) {
    using Ends = std::vector<std::chrono::nanoseconds>;
    const auto late = Pacing::kCatchUpLimit + 1ms;
    EXPECT_EQ(pauseEndsAfterLateness(late, 3), (Ends{late + 20ms, late + 40ms, late + 60ms}));
    // Stopped with Ctrl-Z for five seconds: no burst of empty pauses afterwards.
    EXPECT_EQ(pauseEndsAfterLateness(5s, 2), (Ends{5s + 20ms, 5s + 40ms}));
}

TEST(PacingTest, RestartStartsThePaceAfresh) {
    FakeClock clock;
    Pacing pacing(clock);
    pacing.pause(1, 4000);
    clock.time += 300ms;  // a wait for a key, well within the bound
    pacing.restart();
    const auto before = clock.time;
    pacing.pause(1, 4000);
    pacing.pause(1, 4000);
    EXPECT_EQ(clock.time - before, 40ms);
}

// A wait the run scheduled itself (a tune, a screen held as long as its player looked at
// it) that woke 2 ms late: the pace goes on from where it was due to end, so the next
// pause makes the 2 ms up, where a restart would keep them.
TEST(PacingTest, AfterAScheduledWaitThePaceGoesOnFromItsDueEnd) {
    FakeClock clock;
    Pacing pacing(clock);
    pacing.pause(1, 4000);
    const auto waitStart = pacing.paceNow();
    clock.time += 300ms + 2ms;
    pacing.goOnFrom(waitStart + 300ms);
    pacing.pause(1, 4000);
    EXPECT_EQ(clock.time - waitStart, 320ms);
}

// Pictures held for a frame, one after another (a fast game's flashes): the time owed for
// them is made up by the pauses after them even beyond the catch-up bound; lateness beyond
// the bound on top of it starts the pace afresh.
TEST(PacingTest, TimeOwedIsMadeUpWhateverItComesTo) {
    for (const auto lateBesides : {0ms, 900ms, 1100ms}) {
        FakeClock clock;
        Pacing pacing(clock);
        pacing.pause(1, 4000);
        const auto deadline = clock.time;
        pacing.owe(2s);
        clock.time += 2s + lateBesides;
        EXPECT_EQ(pacing.paceNow(), lateBesides > Pacing::kCatchUpLimit ? clock.time : deadline) << lateBesides.count();
        const auto held = clock.time;
        for (int pause = 0; pause < 200; ++pause) pacing.pause(1, 4000);
        const auto expected = lateBesides > Pacing::kCatchUpLimit ? held + 200 * 20ms : deadline + 200 * 20ms;
        EXPECT_EQ(clock.time, std::max(expected, held)) << lateBesides.count();
    }
}

// Pictures held for a frame one after another, each wake-up 1 ms late, the game's pace
// moving a little between them: each frame is due where the one before was due to end, so
// the wake-ups' lateness is made up in the frames; once the pace has passed them, a frame
// runs from where the pace stands, and after a restart from then.
TEST(PacingTest, SpansOwedOneAfterAnotherRunOnFromEachOther) {
    FakeClock clock;
    Pacing pacing(clock);
    pacing.pause(1, 4000);
    const auto start = clock.time;
    EXPECT_EQ(pacing.owe(33ms), start + 33ms);
    clock.time += 34ms;
    EXPECT_EQ(pacing.owe(33ms), start + 66ms);
    clock.time += 34ms;
    pacing.pause(1, 4000);  // behind the frames, it does not sleep
    EXPECT_EQ(pacing.owe(33ms), start + 99ms);
    clock.time += 34ms;
    for (int pause = 0; pause < 5; ++pause) pacing.pause(1, 4000);
    EXPECT_EQ(clock.time, start + 120ms);  // the pace passes the frames
    EXPECT_EQ(pacing.owe(33ms), start + 153ms);
    pacing.restart();
    EXPECT_EQ(pacing.owe(33ms), start + 153ms);
}

struct Events : RunObserver {
    std::vector<int> pauses;
    std::vector<std::uint32_t> seeds;
    void paused(int units) override { pauses.push_back(units); }
    void seeded(std::uint32_t state) override { seeds.push_back(state); }
};

TEST(PacingTest, ReportsPausesAndSeedings) {
    FakeClock clock;
    clock.ticks = 11;
    Pacing pacing(clock);
    Events events;
    pacing.setObserver(&events);
    pacing.seedFromClock();
    pacing.pause(3, 0);
    EXPECT_EQ(events.seeds, std::vector<std::uint32_t>{0x3f1aab91});
    EXPECT_EQ(events.pauses, std::vector<int>{3});
}

}  // namespace
}  // namespace nova
