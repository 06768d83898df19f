/*
 * Serves the watching of a replay: it turns keys into viewer requests, builds the status line, and
 * decides how long a screen that waits for the player is held. WatchedPace hooks those holds into
 * a headless rig, where each poll is counted before it happens and a hold is looked for between
 * polls. replayLength plays a whole script that way and reads the length off the rig's clock.
 */
#include "platform/replay_controls.h"

#include <algorithm>
#include <cstdio>

#include "console/pacing.h"
#include "console/services.h"
#include "console/sound.h"

namespace nova {

ViewerRequest viewerRequest(const KeyPress& key) {
    // Keys without a character arrive with code 0 and are told apart by scan code.
    if (key.code == 0) {
        if (key.scanCode == scan::left) return ViewerRequest::slower;
        if (key.scanCode == scan::right) return ViewerRequest::faster;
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
        case 'q':
        case 'Q':
        case 27: return ViewerRequest::quit;
        default: return ViewerRequest::none;
    }
}

std::string speedText(const ReplaySpeed& speed) {
    // One time per four gives "1/4x", two per one gives "2x".
    return speed.per == 1 ? std::to_string(speed.times) + "x" : std::to_string(speed.times) + "/" + std::to_string(speed.per) + "x";
}

namespace {

std::string clockText(std::chrono::nanoseconds span) {
    // A negative span counts as zero and part seconds are dropped: 125.9 seconds become "2:05".
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::max(span, std::chrono::nanoseconds::zero())).count();
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
    return text;
}

}  // namespace

std::string replayStatus(bool paused, const ReplaySpeed& speed, std::uint64_t poll, std::uint64_t polls,
                         std::chrono::nanoseconds elapsed, std::chrono::nanoseconds total) {
    return std::string(paused ? "PAUSED" : "REPLAY") + " " + speedText(speed) + "  poll " + std::to_string(poll) +
           "/" + std::to_string(polls) + "  " + clockText(elapsed) + "/" + clockText(total) +
           "  space pause, -/+ speed, . step, n next wait, q quit";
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
    // True when exactly one poll has been counted since the previous call, say 7 then and 8 now:
    // the same wait is still on. The comparison must come before lastPollOfWait_ is overwritten.
    const bool waitGoesOn = lastPollOfWait_ + 1 == polls_;
    lastPollOfWait_ = polls_;
    // A recorded wait wins. The default hold is only for scripts without any recorded wait, and
    // only at the first of a run of calls, so a wait of many polls is held once.
    if (const auto recorded = reader.waitBeforeNextPoll()) return std::chrono::milliseconds(*recorded);
    if (!waitsRecorded_ && !waitGoesOn) return kDefaultWaitHold;
    return std::chrono::nanoseconds::zero();
}

WatchedPace::WatchedPace(HeadlessRig& rig) : holds_(rig.script()) {
    Services& services = rig.services();
    services.sound.runOnClock(rig.clock());
    services.sound.setWaitEndedHook([&pacing = services.pacing] { pacing.restart(); });
    // The hooks keep `this` and references into the rig, so this object must stay where it is for
    // as long as the rig may call them.
    rig.keys().beforePoll = [this] { holds_.polled(); };
    rig.keys().betweenPolls = [this, &rig] { holdWait(rig); };
}

// As a live replay holds the screen of a wait for the player: the pace starts afresh after it.
void WatchedPace::holdWait(HeadlessRig& rig) {
    const auto hold = holds_.between(rig.reader());
    if (hold == std::chrono::nanoseconds::zero()) return;
    rig.clock().sleepUntil(rig.clock().now() + hold);
    rig.services().pacing.restart();
}

std::chrono::nanoseconds replayLength(const DemoScript& script) {
    HeadlessRig rig(script);
    // Built before play(), as its constructor sets the hooks that add the holds to the clock.
    const WatchedPace pace(rig);
    rig.play();
    return rig.clock().now();
}

}  // namespace nova
