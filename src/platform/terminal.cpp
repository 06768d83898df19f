// TEMPORARY stand-in until the ncurses front-end lands: refuses to take the terminal.
#include "platform/terminal.h"

#include <time.h>

namespace nova {

std::optional<std::string> Terminal::unavailableReason() { return std::nullopt; }
Terminal::Terminal() = default;
Terminal::~Terminal() = default;
std::optional<std::string> Terminal::open() { return "the terminal front-end is not built yet"; }
void Terminal::close(const Console&) {}
void Terminal::present(const Console&) {}
std::vector<KeyPress> Terminal::readPresses() { return {}; }
void Terminal::waitForInput(const Console&) {}
void Terminal::sleepUntil(std::chrono::nanoseconds, const Console&) {}
void Terminal::throwIfStopped() const {}

std::chrono::nanoseconds monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace nova
