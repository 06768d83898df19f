// The viewer's controls of a watched demo, and what the watcher is told: pause and go on,
// slower and faster (a quarter to 16 times the real pace), one poll at a time while
// paused, on to the next screen that waits for the player, and quit. The keys are the
// viewer's own: a watched demo never passes them to the game.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "platform/demo/demo_file.h"

namespace nova {

enum class ViewerRequest { none, pauseOrGoOn, slower, faster, step, nextWait, back, forward, start, end, quit };

// Space pauses and goes on, - and + (or the left and right arrows) change the speed, . or
// S steps one poll while paused, N (or Tab) runs on to the next wait, [ and ] jump back and
// forward by kSeekStep, Home and End to the start and the end, Q (or Esc) quits.
ViewerRequest viewerRequest(const KeyPress& key);

struct ReplaySpeed {
    int times = 1;    // the replay runs times / per as fast as it was played
    int per = 1;
};
inline constexpr std::array<ReplaySpeed, 7> kReplaySpeeds = {{{1, 4}, {1, 2}, {1, 1}, {2, 1}, {4, 1}, {8, 1}, {16, 1}}};
inline constexpr std::size_t kRealSpeed = 2;  // 1x

// "1/4x", "1x", "16x".
std::string speedText(const ReplaySpeed& speed);

// The width the watcher's status line keeps to: a terminal's, where it has a row of its own.
inline constexpr std::size_t kStatusWidth = 80;

// What the watcher sees outside the game's screen: the state, the speed, the position
// (poll N of M, time elapsed of the whole at the real pace) and as many of the keys as fit
// in kStatusWidth, quitting last to go.
std::string replayStatus(bool paused, const ReplaySpeed& speed, std::uint64_t poll, std::uint64_t polls,
                         std::chrono::nanoseconds elapsed, std::chrono::nanoseconds total);

// How many polls the demo holds.
std::uint64_t pollsIn(const DemoScript& script);

// How far [ and ] jump in a watched demo, in its time at 1x.
inline constexpr std::chrono::seconds kSeekStep{10};

// A watched demo's time line at 1x: its whole length, the time at which each poll is
// made, so a jump can find the poll of a time, and where each screen that waits for the
// player starts being held, so a watcher can see where they are.
struct ReplayTimeline {
    std::chrono::nanoseconds length{0};
    std::vector<std::chrono::nanoseconds> pollTimes;  // of polls 1, 2, ...
    std::vector<std::chrono::nanoseconds> waitTimes;  // in order; a jump there lands on the waiting screen
    // The number of polls made by `time` (0: none yet).
    std::uint64_t pollsBy(std::chrono::nanoseconds time) const;
};
ReplayTimeline replayTimeline(const DemoScript& script);

// A watched demo recorded before waits were noted holds each wait for the player this long.
inline constexpr std::chrono::milliseconds kDefaultWaitHold{1000};

// How long a watched demo holds the screen between two empty polls of a wait for a key:
// the time the recording noted before the next poll, or, in a demo that notes none, a
// second at the first empty poll of each wait.
class WaitHolds {
public:
    explicit WaitHolds(const DemoScript& script);
    void polled() { ++polls_; }
    std::chrono::nanoseconds between(DemoReader& reader);

private:
    bool waitsRecorded_ = false;
    std::uint64_t polls_ = 0;
    std::uint64_t lastPollOfWait_ = ~0ULL - 1;
};

// The real length of the whole replay at 1x: its pauses, its sound's waits and its holds.
std::chrono::nanoseconds replayLength(const DemoScript& script);

}  // namespace nova
