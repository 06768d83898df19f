// The player's terminal, through ncursesw: shows the console grid in the PC colours,
// blinks, reads keys as the PC keyboard would deliver them, and always gives the
// terminal back as it found it, on every way out of the program.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"

namespace nova {

class Terminal {
public:
    // Why the game cannot use this process's terminal (standard input or output is not
    // one), or nothing when it can.
    static std::optional<std::string> unavailableReason();

    Terminal();
    ~Terminal();  // closes the terminal if close() was not called
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Takes over the terminal. Returns an error text when that fails.
    std::optional<std::string> open();

    // Gives the terminal back and leaves `finalScreen` visible in it after the prompt.
    void close(const Console& finalScreen);

    // Everything the console holds is on the terminal when this returns.
    // Handles a resize, a return from Ctrl-Z and a terminal too small for 80 x 25.
    void present(const Console& console);

    // Keys typed since the last call, as presses of the PC keyboard; never blocks.
    std::vector<KeyPress> readPresses();

    // Blocks until keys are waiting, presenting the console first and again whenever the
    // screen needs it meanwhile (a blink flip, a resize, a return from Ctrl-Z).
    void waitForInput(const Console& console);

    // Sleeps until `deadline` on the monotonic clock, presenting the console first and
    // keeping the blink going meanwhile.
    void sleepUntil(std::chrono::nanoseconds deadline, const Console& console);

    // Checked by every call above: after Ctrl-C, SIGTERM or SIGHUP they throw
    // RunEnd{EndReason::interrupted, signal}.
    void throwIfStopped() const;

private:
    struct Screen;  // the ncurses screen and what is known to be on it
    std::unique_ptr<Screen> screen_;
};

// Nanoseconds on the clock that sleepUntil's deadlines use.
std::chrono::nanoseconds monotonicNow();

}  // namespace nova
