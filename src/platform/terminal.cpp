// The player's terminal through ncursesw. Owns the ncurses screen, the copy of what is
// on the terminal (so only changed cells are written), the blink, the too-small notice and
// the blocking waits. Colours, glyphs and keys are worked out in terminal_look and
// terminal_keys; signals and the emergency restore live in terminal_signals.
#include "platform/terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <map>
#include <utility>

#define NCURSES_NOMACROS
#include <curses.h>

#include "console/cp437.h"
#include "console/run_end.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_look.h"
#include "platform/terminal_signals.h"

namespace nova {

namespace {

// Long enough for the rest of an escape sequence to arrive, short enough that Esc alone
// feels immediate.
constexpr int kEscapeDelayMs = 25;
constexpr std::size_t kCells = Console::kRows * Console::kColumns;

void throwIfStopRequested() {
    if (const int signo = terminalStopSignal()) throw RunEnd{EndReason::interrupted, signo};
}

std::string capability(const char* name) {
    const char* text = tigetstr(name);
    if (text == nullptr || text == reinterpret_cast<const char*>(-1)) return {};
    return text;
}

void writeToTerminal(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // the terminal is gone; nothing to show it on
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

int millisecondsUntil(std::chrono::nanoseconds moment) {
    const auto left = moment - monotonicNow();
    if (left <= std::chrono::nanoseconds::zero()) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// Waits for a key or a handler's wake-up; true when keys are waiting.
bool waitForActivity(int timeoutMs) {
    std::array<pollfd, 2> watched{{{STDIN_FILENO, POLLIN, 0}, {terminalWakeDescriptor(), POLLIN, 0}}};
    if (poll(watched.data(), watched.size(), timeoutMs) <= 0) return false;  // timeout or a signal
    // A terminal that has gone away ends the run as its hang-up signal would.
    if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) throw RunEnd{EndReason::interrupted, SIGHUP};
    return (watched[0].revents & POLLIN) != 0;
}

}  // namespace

struct Terminal::Screen {
    SCREEN* curses = nullptr;
    bool utf8 = false;
    ColourMode colours = ColourMode::monochrome;
    std::map<std::pair<int, int>, int> pairs;  // (foreground, background) -> colour pair
    int nextPair = 1;                           // pair 0 is the terminal's default colours
    std::array<Cell, kCells> shown{};           // what the terminal shows, blink phase applied
    bool shownValid = false;
    bool blinkingShown = false;
    bool repaintAll = true;
    std::string resetAfterFinalScreen;

    std::optional<std::string> start();
    void finish(const Console* finalScreen);
    void present(const Console& console);
    std::vector<KeyPress> readPresses();

private:
    void setUpInput();
    TerminalModes modes(const termios& shell) const;
    void handleEvents();
    bool tooSmall() const;
    void waitUntilLargeEnough();
    void drawTooSmallMessage();
    bool drawChangedCells(const Console& console);
    void drawCell(int index, const Cell& cell, const CellStyle& style);
    int pairFor(const CellStyle& style);
    wchar_t glyphFor(std::uint8_t code) const;
};

std::optional<std::string> Terminal::Screen::start() {
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");  // numbers are written the same in every locale
    utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    if (!installTerminalSignals()) return std::string("cannot create a pipe: ") + std::strerror(errno);
    termios shell{};
    tcgetattr(STDIN_FILENO, &shell);
    // The window's real size, not a stale LINES or COLUMNS from the environment.
    use_env(FALSE);
    use_tioctl(TRUE);
    curses = newterm(nullptr, stdout, stdin);
    if (curses == nullptr) {
        removeTerminalSignals();
        const char* type = std::getenv("TERM");
        if (type == nullptr || *type == '\0') return std::string("the terminal type is not known: TERM is not set");
        return std::string("cannot use a terminal of type '") + type + "' (check TERM)";
    }
    setUpInput();
    leaveok(stdscr, TRUE);  // no cursor to park after each update
    typeahead(-1);          // never put off an update because keys are waiting
    curs_set(0);
    if (has_colors()) {
        start_color();
        // Pair 0 stays the terminal's own colours: they show only outside the 80 x 25 grid,
        // and resetting to them after each update costs the fewest bytes.
        use_default_colors();
        colours = colourModeFor(COLORS, COLOR_PAIRS, tigetflag("RGB") > 0);
    }
    resetAfterFinalScreen = capability("sgr0") + capability("cnorm");
    armTerminalRestore(modes(shell));
    return std::nullopt;
}

void Terminal::Screen::setUpInput() {
    set_escdelay(kEscapeDelayMs);
    cbreak();  // not raw: Ctrl-C still interrupts and Ctrl-Z still suspends
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    for (const KeyDefinition& key : extraKeyDefinitions()) define_key(key.sequence, key.code);
}

TerminalModes Terminal::Screen::modes(const termios& shell) const {
    TerminalModes result;
    result.shell = shell;
    tcgetattr(STDIN_FILENO, &result.program);
    result.leave = capability("op") + capability("sgr0") + capability("cnorm") + capability("rmkx") + capability("rmcup");
    result.enter = capability("smcup") + capability("smkx") + capability("civis");
    return result;
}

void Terminal::Screen::finish(const Console* finalScreen) {
    disarmTerminalRestore();
    // Ended while stopped in the background (`kill %1`): give the modes back without being
    // stopped by SIGTTOU, and leave the shell's screen alone.
    const bool foreground = tcgetpgrp(STDOUT_FILENO) == getpgrp();
    sigset_t ttou;
    sigset_t previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &ttou, &previous);
    endwin();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (finalScreen != nullptr && foreground)
        writeToTerminal(finalScreenText(*finalScreen, colours, utf8) + resetAfterFinalScreen);
    delscreen(curses);
    curses = nullptr;
    removeTerminalSignals();
}

void Terminal::Screen::present(const Console& console) {
    throwIfStopRequested();
    handleEvents();
    if (tooSmall()) waitUntilLargeEnough();
    if (repaintAll) {
        werase(stdscr);
        clearok(curscr, TRUE);
        shownValid = false;
        repaintAll = false;
    }
    if (drawChangedCells(console)) wrefresh(stdscr);
}

std::vector<KeyPress> Terminal::Screen::readPresses() {
    throwIfStopRequested();
    std::vector<int> keys;
    for (int key = wgetch(stdscr); key != ERR; key = wgetch(stdscr)) keys.push_back(key);
    return pressesFromKeys(keys);
}

void Terminal::Screen::handleEvents() {
    drainTerminalWakes();
    if (takeTerminalResize()) {
        winsize size{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
            resizeterm(size.ws_row, size.ws_col);
        repaintAll = true;
    }
    if (takeTerminalResume()) repaintAll = true;
}

bool Terminal::Screen::tooSmall() const {
    return getmaxy(stdscr) < Console::kRows || getmaxx(stdscr) < Console::kColumns;
}

// Shows the notice until the terminal is large enough; keys typed meanwhile mean nothing.
void Terminal::Screen::waitUntilLargeEnough() {
    while (tooSmall()) {
        drawTooSmallMessage();
        waitForActivity(-1);
        throwIfStopRequested();
        while (wgetch(stdscr) != ERR) {
        }
        handleEvents();
    }
    repaintAll = true;
}

void Terminal::Screen::drawTooSmallMessage() {
    const int width = getmaxx(stdscr), height = getmaxy(stdscr);
    werase(stdscr);
    const auto lines = wrapWords(tooSmallMessage(width, height), width);
    for (int row = 0; row < height && row < static_cast<int>(lines.size()); ++row)
        mvwaddnstr(stdscr, row, 0, lines[static_cast<std::size_t>(row)].c_str(), width);
    wrefresh(stdscr);
}

bool Terminal::Screen::drawChangedCells(const Console& console) {
    const bool glyphPhase = blinkShowsGlyph(monotonicNow());
    bool changed = false;
    std::optional<CellStyle> lastStyle;  // ncurses ends each update in its default colours
    blinkingShown = false;
    for (int index = 0; index < static_cast<int>(kCells); ++index) {
        Cell cell = console.cell(index / Console::kColumns + 1, index % Console::kColumns + 1);
        if (blinks(cell.attribute)) {
            blinkingShown = true;
            if (!glyphPhase) cell.glyph = ' ';
        }
        Cell& known = shown[static_cast<std::size_t>(index)];
        if (shownValid && known.glyph == cell.glyph && known.attribute == cell.attribute) continue;
        lastStyle = drawingStyle(cell, lastStyle, colours);
        drawCell(index, cell, *lastStyle);
        known = cell;
        changed = true;
    }
    shownValid = true;
    return changed;
}

void Terminal::Screen::drawCell(int index, const Cell& cell, const CellStyle& style) {
    const std::array<wchar_t, 2> text = {glyphFor(cell.glyph), L'\0'};
    cchar_t shape{};
    setcchar(&shape, text.data(), style.bold ? A_BOLD : A_NORMAL, static_cast<short>(pairFor(style)), nullptr);
    // Placing the cell without moving on, so column 80 of row 25 is no special case.
    mvwadd_wchnstr(stdscr, index / Console::kColumns, index % Console::kColumns, &shape, 1);
}

int Terminal::Screen::pairFor(const CellStyle& style) {
    if (colours == ColourMode::monochrome) return 0;
    const std::pair key{style.foreground, style.background};
    if (const auto found = pairs.find(key); found != pairs.end()) return found->second;
    if (nextPair >= COLOR_PAIRS) return 0;
    init_extended_pair(nextPair, style.foreground, style.background);
    pairs.emplace(key, nextPair);
    return nextPair++;
}

wchar_t Terminal::Screen::glyphFor(std::uint8_t code) const {
    if (utf8) return static_cast<wchar_t>(kCp437ToUnicode[code]);
    return static_cast<wchar_t>(asciiStandIn(code));
}

std::optional<std::string> Terminal::unavailableReason() {
    if (isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0) return std::nullopt;
    return "standard input and output must be a terminal (use --replay FILE --headless to run without one)";
}

Terminal::Terminal() = default;

Terminal::~Terminal() {
    if (screen_) screen_->finish(nullptr);
}

std::optional<std::string> Terminal::open() {
    if (screen_) return std::nullopt;
    if (auto reason = unavailableReason()) return reason;
    auto screen = std::make_unique<Screen>();
    if (auto problem = screen->start()) return problem;
    screen_ = std::move(screen);
    return std::nullopt;
}

void Terminal::close(const Console& finalScreen) {
    if (!screen_) return;
    screen_->finish(&finalScreen);
    screen_.reset();
}

void Terminal::present(const Console& console) {
    throwIfStopped();
    if (screen_) screen_->present(console);
}

std::vector<KeyPress> Terminal::readPresses() {
    throwIfStopped();
    return screen_ ? screen_->readPresses() : std::vector<KeyPress>{};
}

void Terminal::waitForInput(const Console& console) {
    for (;;) {
        present(console);
        const bool blinking = screen_ && screen_->blinkingShown;
        const int timeoutMs = blinking ? millisecondsUntil(nextBlinkFlip(monotonicNow())) : -1;
        if (waitForActivity(timeoutMs)) return;
        throwIfStopped();
    }
}

void Terminal::sleepUntil(std::chrono::nanoseconds deadline, const Console& console) {
    for (;;) {
        present(console);  // also after every wake: a signal, a resize or a blink flip
        const auto now = monotonicNow();
        if (now >= deadline) return;
        const bool blinking = screen_ && screen_->blinkingShown;
        const auto wake = blinking ? std::min(deadline, nextBlinkFlip(now)) : deadline;
        const timespec at{static_cast<time_t>(wake / std::chrono::seconds(1)),
                          static_cast<long>((wake % std::chrono::seconds(1)).count())};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
    }
}

void Terminal::throwIfStopped() const { throwIfStopRequested(); }

std::chrono::nanoseconds monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace nova
