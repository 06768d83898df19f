// The watcher of a demo: the viewer's speed, pause, step and skip as its keys ask for them,
// and the status line that tells where the demo stands. The rules only: the live runner
// (live.cpp) does the waiting, the standing still and the showing.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/demo/replay_controls.h"

namespace nova {

// What the runner does after a request: nothing, tell the viewer's state anew (after
// setting the new speed first, for changeSpeed), jump to seekTarget(), or stop watching at
// once.
enum class ViewerAnswer { ignore, tell, changeSpeed, seek, quit };

// How often a watched replay's position is told at most: each telling is a write.
inline constexpr std::chrono::milliseconds kStatusInterval{250};

class ReplayViewer {
public:
    // A demo of `polls` polls (pollsIn) on `timeline` at 1x (replayTimeline), watched from
    // the game's time `gameStart` on.
    ReplayViewer(std::uint64_t polls, ReplayTimeline timeline, std::chrono::nanoseconds gameStart)
        : polls_(polls), timeline_(std::move(timeline)), started_(gameStart) {}

    // A request while the demo plays.
    ViewerAnswer obey(ViewerRequest request);
    // A request while the viewer holds the demo: space, a step or a skip lets it go on.
    ViewerAnswer obeyStanding(ViewerRequest request);
    // The pause control lets the held demo go on, as space does, but keeps a step or a skip.
    void goOn() { paused_ = false; }

    // The game polled: one more poll shown. True when a step ends here: the viewer holds
    // the demo again.
    bool polled();
    // At a wait for the player: a skip ends there. True when one did.
    bool reachedWait();

    // The poll a jump asked for at the game's time `gameNow` lands on: the last one made by
    // the time asked for, within the demo.
    std::uint64_t seekTarget(ViewerRequest request, std::chrono::nanoseconds gameNow) const;
    // The poll a jump to `time` of the demo at 1x lands on, as for seekTarget.
    std::uint64_t seekTarget(std::chrono::nanoseconds time) const { return timeline_.pollsBy(time); }
    const ReplayTimeline& timeline() const { return timeline_; }
    // Watched afresh from the start after a jump: on without waiting or showing to `poll`,
    // at `speed` (an index of kReplaySpeeds), held there when the jump was asked while held.
    void arriveAt(std::uint64_t poll, std::size_t speed, bool held);
    // The jump's poll is reached: true once, there.
    bool arrived();
    bool jumping() const { return arrivingAt_.has_value(); }
    std::size_t speedIndex() const { return speed_; }
    bool paused() const { return paused_; }
    bool skipping() const { return skipping_; }
    bool quit() const { return quit_; }
    ReplaySpeed speed() const { return kReplaySpeeds[speed_]; }

    // The demo stands still (held or stopped) from the game's time `from` to `until`: time
    // not counted as watched.
    void standsFrom(std::chrono::nanoseconds from) { standingSince_ = from; }
    void stoodUntil(std::chrono::nanoseconds until);
    void stoodStill(std::chrono::nanoseconds span) { stoodStill_ += span; }

    // The status line at the real time `realNow` and the game's `gameNow`; nothing when it
    // was told less than kStatusInterval ago, unless `now`.
    std::optional<std::string> status(bool now, std::chrono::nanoseconds realNow, std::chrono::nanoseconds gameNow);

private:
    ViewerAnswer changeSpeed(int step);
    std::chrono::nanoseconds elapsed(std::chrono::nanoseconds gameNow) const {
        return standingSince_.value_or(gameNow) - started_ - stoodStill_;
    }

    std::uint64_t polls_;
    ReplayTimeline timeline_;
    std::chrono::nanoseconds started_;  // the game's time when the watching began
    std::uint64_t pollsShown_ = 0;
    std::size_t speed_ = kRealSpeed;
    bool paused_ = false;
    bool quit_ = false;
    bool stepping_ = false;  // held again at the next poll
    bool skipping_ = false;  // no waiting until the next wait for the player
    std::optional<std::uint64_t> arrivingAt_;  // after a jump: no waiting until this poll
    bool heldOnArrival_ = false;
    std::optional<std::chrono::nanoseconds> toldAt_;
    std::chrono::nanoseconds stoodStill_{0};  // game time spent held or stopped
    std::optional<std::chrono::nanoseconds> standingSince_;  // while the demo is held
};

}  // namespace nova
