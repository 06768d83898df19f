#include "platform/export/watched_screen.h"

#include <algorithm>
#include <utility>

#include "platform/live/front_end.h"
#include "platform/pixels/pc_display.h"

namespace nova {

WatchedScreen::WatchedScreen(bool holdInstants, Show show, Blinking blinking)
    : holdInstants_(holdInstants), show_(std::move(show)), blinking_(std::move(blinking)) {}

void WatchedScreen::watch(HeadlessRig& rig, std::function<void(std::uint64_t poll)> polled) {
    rig.setPollWatcher([this, &rig, polled = std::move(polled)](std::uint64_t poll) {
        show(rig.console(), rig.clock().now());
        if (polled) polled(poll);
    });
    rig.clock().listen([this, &rig](std::chrono::nanoseconds span) { passed(rig, span); });
    if (holdInstants_) rig.console().watchUnshownLoss([this, &rig] { holdUnshownPicture(rig); });
}

// As the live game does: the picture about to go unseen is shown now and stays a frame.
void WatchedScreen::holdUnshownPicture(HeadlessRig& rig) {
    show(rig.console(), rig.clock().now());
    heldUntil_ = std::max(rig.clock().now(), lastShown_.value_or(std::chrono::nanoseconds::zero())) + kInstantHold;
}

// A live screen shows the console as a wait starts, and again at each flip of the blink
// while it lasts.
void WatchedScreen::passed(HeadlessRig& rig, std::chrono::nanoseconds span) {
    const std::chrono::nanoseconds end = rig.clock().now();
    const std::chrono::nanoseconds start = end - span;
    Console& console = rig.console();
    show(console, start);
    if (!blinking_()) return;
    for (auto flip = nextBlinkFlip(start); flip <= end; flip = nextBlinkFlip(flip)) show(console, flip);
}

void WatchedScreen::show(Console& console, std::chrono::nanoseconds at) {
    if (heldUntil_) at = std::max(at, *std::exchange(heldUntil_, std::nullopt));
    if (show_(console, at)) lastShown_ = std::max(at, lastShown_.value_or(at));
}

// The run is over and its sound played out: what shows the run lasts until then.
std::chrono::nanoseconds WatchedScreen::end(HeadlessRig& rig) {
    const auto end = std::max(rig.clock().now(), heldUntil_.value_or(std::chrono::nanoseconds::zero()));
    show(rig.console(), end);
    return end;
}

}  // namespace nova
