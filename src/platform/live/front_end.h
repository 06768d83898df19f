// A front-end is a device for a person: it shows the console and reads the player's keys.
// The terminal, the window and the page are three implementations of this one interface.
// None of them paces the game or knows about demos: the live runner (live.h) does that,
// once for all of them, and so gets recording, replays, pausing and sound for every one.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"

namespace nova {

// What the person asks of the program rather than of the game.
enum class Control {
    pause,  // stop the game where it is; the same control resumes it
};

// The buttons of a standard pad, named as SDL and the common pads label them. The faces
// by place: A bottom, B right, X left, Y top (the browser's standard gamepad buttons 0-3).
// The triggers count as held past half their travel; the left stick steers as the d-pad.
enum class PadButton {
    up,
    down,
    left,
    right,
    a,
    b,
    x,
    y,
    leftShoulder,
    rightShoulder,
    leftTrigger,
    rightTrigger,
    back,
    start,
};
inline constexpr std::size_t kPadButtonCount = 14;

// Everything that arrived since the last read.
struct FrontEndInput {
    std::vector<KeyPress> presses;  // the game's keys, oldest first
    std::vector<Control> controls;
    std::vector<PadButton> padPresses;  // a pad's buttons, oldest first: the runner types them (pad_keys.h)
    int interruptSignal = 0;  // the program was ended by a signal (Ctrl-C, a hang-up): which one
    bool closed = false;      // the person closed the window: an end as normal as the game's own
    bool resumed = false;     // the program was stopped (Ctrl-Z, a suspended machine, a hidden page) and runs again
    std::chrono::nanoseconds stoodStill{0};  // with `resumed`: how long it was stopped, where the front-end knows
    // A watched demo: the time of the demo at 1x the watcher asked to jump to (the page's
    // position bar). Ignored while playing.
    std::optional<std::chrono::nanoseconds> jumpTo;
};

// One frame of a display at 30 frames a second: how long a picture that the game draws and
// wipes at once (and so would never be seen) stays on the screen where runs hold it.
inline constexpr std::chrono::milliseconds kInstantHold{33};

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // Takes over the device; the reason when it cannot.
    virtual std::optional<std::string> open() = 0;
    // Gives the device back, leaving `finalScreen` visible where the device can.
    virtual void close(const Console* finalScreen) = 0;

    // Everything the console holds is shown when this returns (blink phase included).
    virtual void present(const Console& console) = 0;
    // What arrived since the last call; never blocks.
    virtual FrontEndInput readInput() = 0;
    // Blocks until input arrives or `deadline` on the monotonic clock passes (no deadline:
    // until input), keeping the screen alive meanwhile (blink, resize, a return from a stop).
    virtual void waitUntil(const Console& console, std::optional<std::chrono::nanoseconds> deadline) = 0;

    // A short line about the run (a pause, a replay's position) shown outside the game's
    // 80 x 25 screen; an empty text removes it.
    virtual void showStatus(std::string_view text) = 0;
};

}  // namespace nova
