// Wing terminal/: the terminal front-end, its keys and its drawing (which the cast shares).
// The player's terminal, through ncursesw: one front-end. It shows the console grid in the
// PC colours, blinks, reads keys as the PC keyboard would deliver them, and always gives
// the terminal back as it found it, on every way out of the program.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/live/front_end.h"
#include "platform/terminal/terminal_painter.h"

namespace nova {

// The cursor address of a terminfo entry (its cup, parameters and padding as terminfo
// writes them) filled in for a row and column, without its padding.
TerminalPainter::CursorMotion terminfoCursorMotion(std::string cursorAddress);
// The same for the cursor forward (its cuf); none when the entry has none.
TerminalPainter::ForwardMotion terminfoForwardMotion(std::string cursorForward);

class TerminalFrontEnd final : public FrontEnd {
public:
    // Why the game cannot use this process's terminal (standard input or output is not
    // one), or nothing when it can.
    static std::optional<std::string> unavailableReason();

    TerminalFrontEnd();
    ~TerminalFrontEnd() override;  // gives the terminal back if close() was not called
    TerminalFrontEnd(const TerminalFrontEnd&) = delete;
    TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

    std::optional<std::string> open() override;
    void close(const Console* finalScreen) override;
    // Handles a resize and a return from Ctrl-Z; while the terminal is smaller than 80 x 24
    // it shows a notice instead and returns only when the game can be shown again or the
    // program is asked to stop. At 80 x 24 the console's last row, which the game leaves
    // blank, is shown only while it holds something (terminal_painter.h).
    void present(const Console& console) override;
    // Keys typed since the last call; Ctrl-P (or the Pause key where the terminal sends
    // one) is the pause control; Ctrl-C, SIGTERM, SIGHUP and the other ending signals
    // are reported as interrupts.
    FrontEndInput readInput() override;
    void waitUntil(const Console& console, std::optional<std::chrono::nanoseconds> deadline) override;
    // Below the game's screen when the terminal has rows to spare, else in its title.
    void showStatus(std::string_view text) override;

private:
    struct Screen;  // the ncurses screen and what is known to be on it
    std::unique_ptr<Screen> screen_;
};

}  // namespace nova
