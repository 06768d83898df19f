// The player's terminal through ncursesw. Owns the ncurses screen, the copy of what is
// on the terminal (so only changed cells are written), the blink, the too-small notice,
// the status line and the blocking waits. Colours, glyphs and keys are worked out in terminal_look and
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
#include "platform/terminal_keys.h"
#include "platform/terminal_look.h"
#include "platform/real_clock.h"
#include "platform/terminal_signals.h"

namespace nova {

namespace {

// Long enough for the rest of an escape sequence to arrive, short enough that Esc alone
// feels immediate.
constexpr int kEscapeDelayMs = 25;
constexpr std::size_t kCells = Console::kRows * Console::kColumns;

// Ctrl-P: a control character no screen of the game asks for, and one that terminals
// pass through in cbreak mode (unlike Ctrl-S and Ctrl-Q).
constexpr int kPauseKey = 0x10;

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

// What woke a wait.
struct Activity {
    bool keys = false;
    bool hungUp = false;  // the terminal has gone away
};

// Waits for a key, a handler's wake-up or `until` (none: no time limit).
Activity waitForActivity(std::optional<std::chrono::nanoseconds> until) {
    std::array<pollfd, 2> watched{{{STDIN_FILENO, POLLIN, 0}, {terminalWakeDescriptor(), POLLIN, 0}}};
    timespec timeout{};
    if (until) {
        const auto left = std::max(*until - monotonicNow(), std::chrono::nanoseconds::zero());
        timeout = {static_cast<time_t>(left / std::chrono::seconds(1)), static_cast<long>((left % std::chrono::seconds(1)).count())};
    }
    if (ppoll(watched.data(), watched.size(), until ? &timeout : nullptr, nullptr) <= 0) return {};  // timeout or a signal
    if ((watched[1].revents & POLLIN) != 0) drainTerminalWakes();
    return {(watched[0].revents & POLLIN) != 0, (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0};
}

}  // namespace

struct TerminalFrontEnd::Screen {
    SCREEN* curses = nullptr;
    bool utf8 = false;
    ColourMode colours = ColourMode::monochrome;
    std::map<std::pair<int, int>, int> pairs;  // (foreground, background) -> colour pair
    int nextPair = 1;                           // pair 0 is the terminal's default colours
    std::array<Cell, kCells> shown{};           // what the terminal shows, blink phase applied
    bool shownValid = false;
    bool blinkingShown = false;
    bool repaintAll = true;
    bool resumed = false;       // back from a stop, not yet reported
    bool hungUp = false;        // the terminal has gone away
    bool keysWaiting = true;    // input may be waiting: read it
    std::string status;         // the status line's text
    std::string titleStatus;    // the terminal title's escape, when it has one
    std::string resetAfterFinalScreen;

    std::optional<std::string> start();
    void finish(const Console* finalScreen);
    void present(const Console& console);
    FrontEndInput readInput();
    void waitUntil(const Console& console, std::optional<std::chrono::nanoseconds> deadline);
    void showStatus(std::string_view text);

private:
    void setUpInput();
    TerminalModes modes(const termios& shell) const;
    void handleEvents();
    void readSizeAfresh();
    bool tooSmall() const;
    bool stopRequested() const { return terminalStopSignal() != 0 || hungUp; }
    void waitUntilLargeEnough();
    void drawTooSmallMessage();
    bool drawChangedCells(const Console& console);
    bool drawStatus();
    void drawCell(int index, const Cell& cell, const CellStyle& style);
    int pairFor(const CellStyle& style);
    wchar_t glyphFor(std::uint8_t code) const;
};

namespace {

// Drawing from the background would land over the shell's own output: a game sent to the
// background with `bg` runs on unseen until it next reads a key and the shell stops it.
bool inForeground() { return tcgetpgrp(STDOUT_FILENO) == getpgrp(); }

}  // namespace

std::optional<std::string> TerminalFrontEnd::Screen::start() {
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
    const char* type = std::getenv("TERM");
    if (curses == nullptr) {
        removeTerminalSignals();
        if (type == nullptr || *type == '\0') return std::string("the terminal type is not known: TERM is not set");
        return std::string("cannot use a terminal of type '") + type + "' (check TERM)";
    }
    // A terminal that cannot place the cursor would show the game as one scrolling line.
    if (capability("cup").empty() || tigetflag("hc") > 0) {
        endwin();
        delscreen(curses);
        curses = nullptr;
        removeTerminalSignals();
        return std::string("a terminal of type '") + (type ? type : "") + "' cannot place the cursor; the game needs a full-screen terminal";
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
    if (tigetflag("XT") > 0) titleStatus = "\033]2;";
    resetAfterFinalScreen = capability("sgr0") + capability("cnorm");
    armTerminalRestore(modes(shell));
    return std::nullopt;
}

void TerminalFrontEnd::Screen::setUpInput() {
    set_escdelay(kEscapeDelayMs);
    cbreak();  // not raw: Ctrl-C still interrupts and Ctrl-Z still suspends
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    for (const KeyDefinition& key : extraKeyDefinitions()) define_key(key.sequence, key.code);
}

TerminalModes TerminalFrontEnd::Screen::modes(const termios& shell) const {
    TerminalModes result;
    result.shell = shell;
    tcgetattr(STDIN_FILENO, &result.program);
    result.leave = capability("op") + capability("sgr0") + capability("cnorm") + capability("rmkx") + capability("rmcup");
    result.enter = capability("smcup") + capability("smkx") + capability("civis");
    return result;
}

void TerminalFrontEnd::Screen::finish(const Console* finalScreen) {
    if (!titleStatus.empty() && !status.empty()) writeToTerminal(titleStatus + "\a");
    disarmTerminalRestore();
    // Ended while stopped in the background (`kill %1`): give the modes back without being
    // stopped by SIGTTOU, and leave the shell's screen alone.
    const bool foreground = inForeground();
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

void TerminalFrontEnd::Screen::present(const Console& console) {
    handleEvents();
    if (!inForeground()) return;
    if (tooSmall()) waitUntilLargeEnough();
    if (stopRequested()) return;
    if (repaintAll) {
        werase(stdscr);
        clearok(curscr, TRUE);
        shownValid = false;
        repaintAll = false;
    }
    const bool cellsChanged = drawChangedCells(console);
    if (drawStatus() || cellsChanged) wrefresh(stdscr);
}

FrontEndInput TerminalFrontEnd::Screen::readInput() {
    FrontEndInput input;
    handleEvents();
    input.interruptSignal = hungUp ? SIGHUP : terminalStopSignal();
    input.resumed = std::exchange(resumed, false);
    if (!keysWaiting || !inForeground()) return input;
    std::vector<int> keys;
    for (int key = wgetch(stdscr); key != ERR; key = wgetch(stdscr)) {
        if (key == kPauseKey || key == KEY_BREAK) {
            input.controls.push_back(Control::pause);
        } else {
            keys.push_back(key);
        }
    }
    input.presses = pressesFromKeys(keys);
    return input;
}

void TerminalFrontEnd::Screen::waitUntil(const Console& console, std::optional<std::chrono::nanoseconds> deadline) {
    present(console);
    if (stopRequested() || resumed) return;
    if (blinkingShown) {
        const auto flip = nextBlinkFlip(monotonicNow());
        if (!deadline || flip < *deadline) deadline = flip;
    }
    const Activity activity = waitForActivity(deadline);
    keysWaiting = activity.keys;
    hungUp = hungUp || activity.hungUp;
}

void TerminalFrontEnd::Screen::showStatus(std::string_view text) {
    status = text;
    if (status.empty()) repaintAll = true;  // wipes the old line
    if (!titleStatus.empty() && getmaxy(stdscr) <= Console::kRows) writeToTerminal(titleStatus + status + "\a");
}

void TerminalFrontEnd::Screen::handleEvents() {
    if (takeTerminalResume()) {
        // Anything may have happened while stopped: the size, the screen's contents.
        readSizeAfresh();
        repaintAll = true;
        resumed = true;
        keysWaiting = true;
    }
    if (takeTerminalResize()) {
        readSizeAfresh();
        repaintAll = true;
    }
}

void TerminalFrontEnd::Screen::readSizeAfresh() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resizeterm(size.ws_row, size.ws_col);
}

bool TerminalFrontEnd::Screen::tooSmall() const {
    return getmaxy(stdscr) < Console::kRows || getmaxx(stdscr) < Console::kColumns;
}

// Shows the notice until the terminal is large enough; keys typed meanwhile mean nothing.
void TerminalFrontEnd::Screen::waitUntilLargeEnough() {
    while (tooSmall() && !stopRequested()) {
        if (inForeground()) drawTooSmallMessage();
        const Activity activity = waitForActivity(std::nullopt);
        hungUp = hungUp || activity.hungUp;
        if (activity.keys && inForeground()) {
            while (wgetch(stdscr) != ERR) {
            }
        }
        handleEvents();
    }
    repaintAll = true;
}

void TerminalFrontEnd::Screen::drawTooSmallMessage() {
    const int width = getmaxx(stdscr), height = getmaxy(stdscr);
    if (repaintAll) clearok(curscr, TRUE);  // after a stop the terminal shows something else
    repaintAll = false;
    werase(stdscr);
    const auto lines = wrapWords(tooSmallMessage(width, height), width);
    for (int row = 0; row < height && row < static_cast<int>(lines.size()); ++row)
        mvwaddnstr(stdscr, row, 0, lines[static_cast<std::size_t>(row)].c_str(), width);
    wrefresh(stdscr);
    repaintAll = true;  // the game's screen is drawn whole once it fits again
}

bool TerminalFrontEnd::Screen::drawChangedCells(const Console& console) {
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

// The status line goes on the row below the game's screen, when the terminal has one.
bool TerminalFrontEnd::Screen::drawStatus() {
    if (getmaxy(stdscr) <= Console::kRows) return false;
    std::string line = status.substr(0, static_cast<std::size_t>(getmaxx(stdscr)));
    chtype known[256] = {};
    const int length = std::min(getmaxx(stdscr), 255);
    mvwinchnstr(stdscr, Console::kRows, 0, known, length);
    bool same = true;
    for (int column = 0; column < length && same; ++column) {
        const char wanted = column < static_cast<int>(line.size()) ? line[static_cast<std::size_t>(column)] : ' ';
        same = static_cast<char>(known[column] & A_CHARTEXT) == wanted;
    }
    if (same) return false;
    wmove(stdscr, Console::kRows, 0);
    wclrtoeol(stdscr);
    mvwaddnstr(stdscr, Console::kRows, 0, line.c_str(), length);
    return true;
}

void TerminalFrontEnd::Screen::drawCell(int index, const Cell& cell, const CellStyle& style) {
    const std::array<wchar_t, 2> text = {glyphFor(cell.glyph), L'\0'};
    cchar_t shape{};
    setcchar(&shape, text.data(), style.bold ? A_BOLD : A_NORMAL, static_cast<short>(pairFor(style)), nullptr);
    // Placing the cell without moving on, so column 80 of row 25 is no special case.
    mvwadd_wchnstr(stdscr, index / Console::kColumns, index % Console::kColumns, &shape, 1);
}

int TerminalFrontEnd::Screen::pairFor(const CellStyle& style) {
    if (colours == ColourMode::monochrome) return 0;
    const std::pair key{style.foreground, style.background};
    if (const auto found = pairs.find(key); found != pairs.end()) return found->second;
    if (nextPair >= COLOR_PAIRS) return 0;
    init_extended_pair(nextPair, style.foreground, style.background);
    pairs.emplace(key, nextPair);
    return nextPair++;
}

wchar_t TerminalFrontEnd::Screen::glyphFor(std::uint8_t code) const {
    if (utf8) return static_cast<wchar_t>(kCp437ToUnicode[code]);
    return static_cast<wchar_t>(asciiStandIn(code));
}

std::optional<std::string> TerminalFrontEnd::unavailableReason() {
    if (isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0) return std::nullopt;
    return "standard input and output must be a terminal (use --replay FILE --headless to run without one)";
}

TerminalFrontEnd::TerminalFrontEnd() = default;

TerminalFrontEnd::~TerminalFrontEnd() {
    if (screen_) screen_->finish(nullptr);
}

std::optional<std::string> TerminalFrontEnd::open() {
    if (screen_) return std::nullopt;
    if (auto reason = unavailableReason()) return reason;
    auto screen = std::make_unique<Screen>();
    if (auto problem = screen->start()) return problem;
    screen_ = std::move(screen);
    return std::nullopt;
}

void TerminalFrontEnd::close(const Console* finalScreen) {
    if (!screen_) return;
    screen_->finish(finalScreen);
    screen_.reset();
}

void TerminalFrontEnd::present(const Console& console) {
    if (screen_) screen_->present(console);
}

FrontEndInput TerminalFrontEnd::readInput() { return screen_ ? screen_->readInput() : FrontEndInput{}; }

void TerminalFrontEnd::waitUntil(const Console& console, std::optional<std::chrono::nanoseconds> deadline) {
    if (screen_) screen_->waitUntil(console, deadline);
}

void TerminalFrontEnd::showStatus(std::string_view text) {
    if (screen_) screen_->showStatus(text);
}

}  // namespace nova
