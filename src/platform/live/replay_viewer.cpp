/*
 * Keeps a watched demo's state in a few flags that requests set and the game's progress clears. A
 * step runs until polled() holds the demo again, a skip until reachedWait(). A jump takes two
 * stages: obey() or obeyStanding() only answers seek, leaving the state alone; then seekTarget()
 * names the poll and arriveAt() skips towards it until arrived() is true. Time spent standing is
 * subtracted, so the position told follows only what was watched.
 */
#include "platform/live/replay_viewer.h"

#include <algorithm>
#include <utility>

namespace nova {

// A step asked while the demo plays (one is going on) is taken back: the demo plays on.
ViewerAnswer ReplayViewer::obey(ViewerRequest request) {
    switch (request) {
        case ViewerRequest::none: return ViewerAnswer::ignore;
        case ViewerRequest::pauseOrGoOn: paused_ = !paused_; break;
        case ViewerRequest::slower: return changeSpeed(-1);
        case ViewerRequest::faster: return changeSpeed(+1);
        // stepping_ must take paused_ before it is cleared, or a step from a held demo would never
        // be marked.
        case ViewerRequest::step: stepping_ = paused_; paused_ = false; break;
        case ViewerRequest::nextWait: skipping_ = true; paused_ = false; break;
        case ViewerRequest::back:
        case ViewerRequest::forward:
        case ViewerRequest::start:
        case ViewerRequest::end: return ViewerAnswer::seek;
        case ViewerRequest::quit: quit_ = true; return ViewerAnswer::quit;
    }
    return ViewerAnswer::tell;
}

ViewerAnswer ReplayViewer::obeyStanding(ViewerRequest request) {
    switch (request) {
        case ViewerRequest::none: return ViewerAnswer::ignore;
        case ViewerRequest::slower: return changeSpeed(-1);
        case ViewerRequest::faster: return changeSpeed(+1);
        case ViewerRequest::quit: quit_ = true; return ViewerAnswer::quit;
        case ViewerRequest::back:
        case ViewerRequest::forward:
        case ViewerRequest::start:
        case ViewerRequest::end: return ViewerAnswer::seek;
        case ViewerRequest::pauseOrGoOn:
        case ViewerRequest::step:
        case ViewerRequest::nextWait: break;
    }
    // Both flags are set afresh, so space also drops a step or skip left over, which goOn() would
    // keep.
    stepping_ = request == ViewerRequest::step;
    skipping_ = request == ViewerRequest::nextWait;
    paused_ = false;
    return ViewerAnswer::tell;
}

// From a quarter to 16 times the real speed; beyond either end the speed stays.
ViewerAnswer ReplayViewer::changeSpeed(int step) {
    // Signed, so that one below index 0 is -1 and is caught by the next test instead of wrapping
    // to a huge index.
    const auto next = static_cast<std::ptrdiff_t>(speed_) + step;
    if (next < 0 || next >= static_cast<std::ptrdiff_t>(kReplaySpeeds.size())) return ViewerAnswer::tell;
    speed_ = static_cast<std::size_t>(next);
    return ViewerAnswer::changeSpeed;
}

std::uint64_t ReplayViewer::seekTarget(ViewerRequest request, std::chrono::nanoseconds gameNow) const {
    const auto now = elapsed(gameNow);
    switch (request) {
        case ViewerRequest::back: return timeline_.pollsBy(now - kSeekStep);
        case ViewerRequest::forward: return timeline_.pollsBy(now + kSeekStep);
        case ViewerRequest::end: return timeline_.pollTimes.size();
        default: return 0;
    }
}

void ReplayViewer::arriveAt(std::uint64_t poll, std::size_t speed, bool held) {
    speed_ = speed;
    heldOnArrival_ = held;
    arrivingAt_ = poll;
    skipping_ = true;
}

bool ReplayViewer::arrived() {
    // A jump to poll 0 arrives at once, since 0 polls shown is not below 0.
    if (!arrivingAt_ || pollsShown_ < *arrivingAt_) return false;
    arrivingAt_.reset();
    skipping_ = false;
    paused_ = heldOnArrival_;
    return true;
}

bool ReplayViewer::polled() {
    ++pollsShown_;
    if (!stepping_) return false;
    stepping_ = false;
    paused_ = true;
    return true;
}

// During a jump the waits on the way leave skipping_ set; otherwise the first would end the skip
// short of its poll.
bool ReplayViewer::reachedWait() { return !arrivingAt_ && std::exchange(skipping_, false); }

void ReplayViewer::stoodUntil(std::chrono::nanoseconds until) {
    // Standing from 5 s to 8 s adds 3 s. With no start noted, value_or(until) makes the span zero.
    stoodStill_ += until - standingSince_.value_or(until);
    standingSince_.reset();
}

std::optional<std::string> ReplayViewer::status(bool now, std::chrono::nanoseconds realNow, std::chrono::nanoseconds gameNow) {
    if (!now && toldAt_ && realNow - *toldAt_ < kStatusInterval) return std::nullopt;
    toldAt_ = realNow;
    // The look for a poll that finds the demo at its end is no poll of the demo.
    const auto poll = std::min(pollsShown_, polls_);
    return replayStatus(paused_, speed(), poll, polls_, elapsed(gameNow), timeline_.length);
}

}  // namespace nova
