// The moments a watched replay shows the screen, for the sinks that write what it shows
// (the cast, the video): as a live replay does, at each poll, at the start of each wait
// (a pause, a wait for the sound, a hold at a wait for the player) and at each flip of the
// blink while blinking cells stand; a picture that the game draws and wipes at once is
// shown as it is about to go unseen and stays a display frame (kInstantHold), the next
// moment coming no sooner. The times are the headless run's clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/demo/headless.h"

namespace nova {

class WatchedScreen {
public:
    // Shows the console as it stands at `at`; says whether anything was shown (an unchanged
    // screen need not be).
    using Show = std::function<bool(Console& console, std::chrono::nanoseconds at)>;
    // Whether the screen last shown has blinking cells, so the blink is to be kept going.
    using Blinking = std::function<bool()>;

    // `holdInstants` as the live game's (--no-hold: false).
    WatchedScreen(bool holdInstants, Show show, Blinking blinking);

    // Hooks the moments up to the rig, before the run starts. `polled` (if any) is told
    // the number of each poll after the screen is shown.
    void watch(HeadlessRig& rig, std::function<void(std::uint64_t poll)> polled = {});
    // Shows the last screen at the end of the run, the held picture's frame included;
    // returns that moment.
    std::chrono::nanoseconds end(HeadlessRig& rig);

private:
    void show(Console& console, std::chrono::nanoseconds at);
    void passed(HeadlessRig& rig, std::chrono::nanoseconds span);
    void holdUnshownPicture(HeadlessRig& rig);

    bool holdInstants_;
    Show show_;
    Blinking blinking_;
    // The latest moment anything was shown: a held picture's frame starts no sooner.
    std::optional<std::chrono::nanoseconds> lastShown_;
    // A picture held for a display frame stays until then: the next moment comes no sooner,
    // as a live screen shows nothing else meanwhile (the time comes out of the next wait).
    std::optional<std::chrono::nanoseconds> heldUntil_;
};

}  // namespace nova
