// The game's time against the real clock: the pace and a watcher's speed scale it, a change
// of rate never makes it jump, a skip runs it on without real time, and only the real rate
// is heard. The sound's clock: a wait ends where it was due, unless the pace restarted.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

#include "platform/live/paced_time.h"

namespace nova {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(PacedTimeTest, ThePaceScalesTheGamesTimeBothWays) {
    const struct {
        int pacePercent;
        milliseconds gameInTwoSeconds;
    } cases[] = {{100, milliseconds(2000)}, {200, milliseconds(1000)}, {25, milliseconds(8000)}, {1000, milliseconds(200)}};
    const auto start = seconds(7);
    for (const auto& [pace, game] : cases) {
        const PacedTime time(pace, start);
        EXPECT_EQ(time.game(start), start) << pace;
        EXPECT_EQ(time.game(start + seconds(2)), start + game) << pace;
        EXPECT_EQ(time.gameSpan(seconds(2)), game) << pace;
        EXPECT_EQ(time.real(start + game), start + seconds(2)) << pace;
    }
}

// 1s at 1x, then 2x for 1s, then 1/4x for 4s: 1 + 2 + 1 game seconds, never a jump.
TEST(PacedTimeTest, ARateChangeKeepsTheGamesTimeContinuous) {
    for (const int pace : {100, 50}) {
        const auto rate = [pace](milliseconds real) { return real * 100 / pace; };
        PacedTime time(pace, seconds(0));
        const auto steps = {std::pair{ReplaySpeed{2, 1}, seconds(1)}, std::pair{ReplaySpeed{1, 4}, seconds(2)},
                            std::pair{ReplaySpeed{1, 1}, seconds(6)}};
        for (const auto& [speed, at] : steps) {
            const auto before = time.game(at);
            time.setSpeed(speed, at);
            EXPECT_EQ(time.game(at), before) << pace;
            EXPECT_EQ(time.real(before), at) << pace;
        }
        EXPECT_EQ(time.game(seconds(6)), rate(milliseconds(1000 + 2000 + 1000))) << pace;
        EXPECT_EQ(time.game(seconds(7)), rate(milliseconds(5000))) << pace;
    }
}

TEST(PacedTimeTest, ASkipRunsTheGameOnWithoutRealTime) {
    PacedTime time(200, seconds(0));
    time.setSpeed({4, 1}, seconds(1));  // game time 0.5 s
    time.skip(seconds(3));
    EXPECT_EQ(time.game(seconds(1)), milliseconds(3500));
    EXPECT_EQ(time.real(milliseconds(5500)), seconds(2));  // 2 game seconds take 1 real one
    time.setSpeed({1, 1}, seconds(2));
    EXPECT_EQ(time.game(seconds(2)), milliseconds(5500));
}

TEST(PacedTimeTest, OnlyTheStandardPaceAtOneTimesIsTheRealRate) {
    const struct {
        int pacePercent;
        ReplaySpeed speed;
        bool real;
    } cases[] = {{100, {1, 1}, true}, {25, {1, 1}, false}, {200, {1, 1}, false}, {100, {2, 1}, false},
                 {100, {1, 2}, false}, {50, {2, 1}, false}};
    for (const auto& [pace, speed, real] : cases) {
        PacedTime time(pace, seconds(0));
        time.setSpeed(speed, seconds(1));
        EXPECT_EQ(time.atRealRate(), real) << pace << " " << speed.times << "/" << speed.per;
    }
}

// A run's clock whose every wake-up comes `late`.
class LateClock final : public Clock {
public:
    std::uint32_t timeOfDayTicks() override { return 0; }
    std::chrono::nanoseconds now() override { return at; }
    void sleepUntil(std::chrono::nanoseconds deadline) override {
        at = deadline + late;
        if (whileAsleep) whileAsleep();
    }
    std::chrono::nanoseconds at{0};
    std::chrono::nanoseconds late{0};
    std::function<void()> whileAsleep;
};

TEST(SoundClockTest, AWaitEndsWhereItWasDueUnlessThePaceRestarted) {
    LateClock run;
    run.at = seconds(5);
    run.late = milliseconds(30);
    Pacing pacing(run);
    SoundClock sound(run, pacing);
    EXPECT_EQ(sound.now(), pacing.paceNow());
    sound.sleepUntil(seconds(6));
    EXPECT_EQ(sound.now(), seconds(6));  // not the late wake-up
    EXPECT_EQ(sound.takeDueEnd(), seconds(6));
    EXPECT_EQ(sound.takeDueEnd(), std::nullopt);
    run.whileAsleep = [&] { sound.restarted(); };
    sound.sleepUntil(seconds(7));
    EXPECT_EQ(sound.takeDueEnd(), seconds(7) + milliseconds(30));  // nothing before the restart is made up
}

}  // namespace
}  // namespace nova
