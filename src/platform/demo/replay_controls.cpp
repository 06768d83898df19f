/*
 * Turns the watcher's keys into requests, words the status line and works out a demo's time line.
 * The times come from playing the script on a HeadlessRig and reading the rig's clock, so
 * replayTimeline and replayLength play the demo before they return. WaitHolds decides how long to
 * hold between empty polls, and can tell one wait from the next only if its caller reports the
 * polls through polled().
 */
#include "platform/demo/replay_controls.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/demo/headless.h"

namespace nova {

ViewerRequest viewerRequest(const KeyPress& key) {
    if (key.code == 0) {
        if (key.scanCode == scan::left) return ViewerRequest::slower;
        if (key.scanCode == scan::right) return ViewerRequest::faster;
        if (key.scanCode == scan::home) return ViewerRequest::start;
        if (key.scanCode == scan::end) return ViewerRequest::end;
        return ViewerRequest::none;
    }
    switch (key.code) {
        case ' ': return ViewerRequest::pauseOrGoOn;
        case '-': return ViewerRequest::slower;
        case '+':
        case '=': return ViewerRequest::faster;
        case '.':
        case 's':
        case 'S': return ViewerRequest::step;
        case 'n':
        case 'N':
        case '\t': return ViewerRequest::nextWait;
        case '[': return ViewerRequest::back;
        case ']': return ViewerRequest::forward;
        case 'q':
        case 'Q':
        case 27: return ViewerRequest::quit;
        default: return ViewerRequest::none;
    }
}

std::string speedText(const ReplaySpeed& speed) {
    return speed.per == 1 ? std::to_string(speed.times) + "x" : std::to_string(speed.times) + "/" + std::to_string(speed.per) + "x";
}

namespace {

std::string clockText(std::chrono::nanoseconds span) {
    // A negative span shows as 0:00. Minutes are not split into hours: 3725 s is 62:05.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::max(span, std::chrono::nanoseconds::zero())).count();
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
    return text;
}

// The keys told after the position, from the most to quitting alone: the first that fits.
constexpr std::string_view kKeyHelp[] = {
    "space pause, -/+ speed, [/] 10 s, . step, n next, q quit",
    "space pause, -/+ speed, . step, n next, q quit",
    "space pause, -/+ speed, q quit",
    "q quit",
};
constexpr std::string_view kStatusGap = "  ";

}  // namespace

std::string replayStatus(bool paused, const ReplaySpeed& speed, std::uint64_t poll, std::uint64_t polls,
                         std::chrono::nanoseconds elapsed, std::chrono::nanoseconds total) {
    std::string status = std::string(paused ? "PAUSED" : "REPLAY") + " " + speedText(speed) + "  poll " +
                         std::to_string(poll) + "/" + std::to_string(polls) + "  " + clockText(elapsed) + "/" +
                         clockText(total);
    for (const std::string_view keys : kKeyHelp) {
        // "REPLAY 1x  poll 5/900  0:10/2:00" takes 32 columns, 34 with the gap. The first help
        // text has 56 and does not fit; the second has 46 and fills the 80 exactly.
        if (status.size() + kStatusGap.size() + keys.size() > kStatusWidth) continue;
        status += kStatusGap;
        status += keys;
        break;
    }
    status.resize(std::min(status.size(), kStatusWidth));  // a position too long even alone
    return status;
}

std::uint64_t pollsIn(const DemoScript& script) {
    std::uint64_t polls = 0;
    for (const DemoItem& item : script.items)
        if (item.kind == DemoItem::Kind::poll) polls += item.number;
    return polls;
}

WaitHolds::WaitHolds(const DemoScript& script)
    : waitsRecorded_(std::any_of(script.items.begin(), script.items.end(),
                                 [](const DemoItem& item) { return item.kind == DemoItem::Kind::wait; })) {}

std::chrono::nanoseconds WaitHolds::between(DemoReader& reader) {
    // The same wait goes on when exactly one poll was made since the last call. After a call at
    // poll 5, a call at poll 6 continues that wait, while one at poll 9 starts a new wait. The
    // starting value of lastPollOfWait_ plus one is the largest 64-bit number, so the first call
    // counts as a new wait.
    const bool waitGoesOn = lastPollOfWait_ + 1 == polls_;
    lastPollOfWait_ = polls_;
    if (const auto recorded = reader.waitBeforeNextPoll()) return std::chrono::milliseconds(*recorded);
    if (!waitsRecorded_ && !waitGoesOn) return kDefaultWaitHold;
    return std::chrono::nanoseconds::zero();
}

std::uint64_t ReplayTimeline::pollsBy(std::chrono::nanoseconds time) const {
    // A poll made exactly at `time` counts: with polls at 0, 100 and 100 ms, 100 ms gives 3. The
    // times must be in ascending order for the search to work.
    return static_cast<std::uint64_t>(std::upper_bound(pollTimes.begin(), pollTimes.end(), time) - pollTimes.begin());
}

ReplayTimeline replayTimeline(const DemoScript& script) {
    ReplayTimeline timeline;
    HeadlessRig rig(script);
    rig.runAsWatched();
    rig.setPollWatcher([&](std::uint64_t) { timeline.pollTimes.push_back(rig.clock().now()); });
    // The holds are the waits a watcher sees: the recorded ones, or a second at each wait
    // of a demo that records none.
    rig.keys().betweenPolls = [&, hold = std::move(rig.keys().betweenPolls)] {
        // The rig's own hook is moved into this one and still called, so the clock runs as it
        // would without the wrapper. Only a call that moves the clock is noted, under the time
        // before it.
        const auto before = rig.clock().now();
        hold();
        if (rig.clock().now() != before) timeline.waitTimes.push_back(before);
    };
    rig.play();
    timeline.length = rig.clock().now();
    return timeline;
}

// The rig must be set up as in replayTimeline, or this length would differ from the time line's.
std::chrono::nanoseconds replayLength(const DemoScript& script) {
    HeadlessRig rig(script);
    rig.runAsWatched();
    rig.play();
    return rig.clock().now();
}

}  // namespace nova
