// The player's terminal through ncursesw. Owns the ncurses screen, the copy of what is
// on the terminal (so only changed cells are written), the blink, the too-small notice,
// the status line and the blocking waits. Colours, glyphs and keys are worked out in terminal_look and
// terminal_keys; signals and the emergency restore live in live/signals.h.
#include "platform/terminal/terminal.h"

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
#include <utility>

#define NCURSES_NOMACROS
#include <curses.h>

#include "console/cp437.h"
#include "platform/live/poll_until.h"
#include "platform/live/real_clock.h"
#include "platform/live/signals.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_look.h"
#include "platform/terminal/terminal_painter.h"

namespace nova {

namespace {

// Long enough for the rest of an escape sequence to arrive, short enough that Esc alone
// feels immediate.
constexpr int kEscapeDelayMs = 25;
constexpr std::size_t kCells = Console::kRows * Console::kColumns;

// Ctrl-P: a control character no screen of the game asks for, and one that terminals
// pass through in cbreak mode (unlike Ctrl-S and Ctrl-Q).
constexpr int kPauseKey = 0x10;

// A capability as terminfo has it, padding and parameters and all.
std::string rawCapability(const char* name) {
    const char* text = tigetstr(name);
    if (text == nullptr || text == reinterpret_cast<const char*>(-1)) return {};
    return text;
}

// One that takes no parameters, as the terminal is to receive it.
std::string capability(const char* name) { return withoutPadding(rawCapability(name)); }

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
    if (pollUntil(watched, until) <= 0) return {};  // timeout or a signal
    if ((watched[1].revents & POLLIN) != 0) drainTerminalWakes();
    return {(watched[0].revents & POLLIN) != 0, (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0};
}

}  // namespace

struct TerminalFrontEnd::Screen {
    SCREEN* curses = nullptr;
    bool utf8 = false;
    ColourMode colours = ColourMode::monochrome;
    std::optional<TerminalPainter> painter;  // knows what the terminal shows
    TerminalPainter::CursorMotion moveTo;
    std::string clearScreen;
    std::string clearToLineEnd;
    bool foreground = true;  // the terminal is ours: not stopped, not in the background
    bool repaintAll = true;
    bool resumed = false;       // back from a stop, not yet reported
    bool hungUp = false;        // the terminal has gone away
    bool keysWaiting = true;    // input may be waiting: read it
    std::string status;         // the status line's text
    bool statusChanged = false;
    // What puts a text in the terminal's title (or its status line), when it has one.
    std::string toTitle;
    std::string fromTitle;
    std::string resetAfterFinalScreen;

    std::optional<std::string> start();
    void finish(const Console* finalScreen);
    void present(const Console& console);
    FrontEndInput readInput();
    void waitUntil(const Console& console, std::optional<std::chrono::nanoseconds> deadline);
    void showStatus(std::string_view text);

private:
    void setUpInput();
    void findTitle();
    TerminalModes modes(const termios& shell) const;
    void handleEvents();
    void readSizeAfresh();
    bool tooSmall() const;
    bool stopRequested() const { return terminalStopSignal() != 0 || hungUp; }
    void waitUntilLargeEnough();
    void drawTooSmallMessage();
    std::string statusLine() const;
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
        // The notice of a small terminal is drawn in the terminal's own colours.
        use_default_colors();
        colours = colourModeFor(COLORS, COLOR_PAIRS, tigetflag("RGB") > 0);
    }
    // The game's screen is painted by our own frames, one write each (terminal_painter.h);
    // ncurses keeps the modes, the keys and the notice of a small terminal.
    moveTo = terminfoCursorMotion(rawCapability("cup"));
    clearScreen = capability("clear");
    clearToLineEnd = capability("el");
    painter.emplace(colours, utf8, moveTo, terminfoForwardMotion(rawCapability("cuf")));
    foreground = inForeground();
    wrefresh(stdscr);  // the alternate screen, cleared
    findTitle();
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

// xterm's title, or the status line terminfo tells of (tmux and screen give theirs as
// the title).
void TerminalFrontEnd::Screen::findTitle() {
    if (tigetflag("XT") > 0) {
        toTitle = "\033]2;";
        fromTitle = "\a";
        return;
    }
    const std::string to = rawCapability("tsl"), from = capability("fsl");
    if (tigetflag("hs") <= 0 || to.empty() || from.empty()) return;
    const char* column = tiparm(to.c_str(), 0);
    if (column == nullptr) return;
    toTitle = withoutPadding(column);
    fromTitle = from;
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
    if (!toTitle.empty() && !status.empty()) writeToTerminal(toTitle + fromTitle);
    disarmTerminalRestore();
    // Ended while stopped in the background (`kill %1`): give the modes back without being
    // stopped by SIGTTOU, and leave the shell's screen alone.
    const bool inFront = inForeground();
    sigset_t ttou;
    sigset_t previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &ttou, &previous);
    if (inFront) writeToTerminal(painter->plainColours());
    endwin();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (finalScreen != nullptr && inFront)
        writeToTerminal(finalScreenText(*finalScreen, colours, utf8) + resetAfterFinalScreen);
    delscreen(curses);
    curses = nullptr;
    removeTerminalSignals();
}

void TerminalFrontEnd::Screen::present(const Console& console) {
    handleEvents();
    if (!foreground) return;
    if (tooSmall()) waitUntilLargeEnough();
    if (stopRequested()) return;
    std::string frame;
    if (repaintAll) {
        // A clear fills the screen with the background colour set.
        frame = painter->plainColours() + clearScreen;
        painter->forget();
    }
    painter->fitRows(getmaxy(stdscr));
    frame += painter->frame(console, blinkShowsGlyph(monotonicNow()));
    if (repaintAll || statusChanged) {
        if (const std::string line = statusLine(); !line.empty()) frame += painter->plainColours() + line;
    }
    repaintAll = statusChanged = false;
    if (!frame.empty()) writeToTerminal(frame);
}

FrontEndInput TerminalFrontEnd::Screen::readInput() {
    FrontEndInput input;
    handleEvents();
    input.interruptSignal = hungUp ? SIGHUP : terminalStopSignal();
    input.resumed = std::exchange(resumed, false);
    if (input.resumed) input.stoodStill = takeTerminalStoodStill();
    if (!keysWaiting || !foreground) return input;
    std::vector<int> keys;
    for (int key = wgetch(stdscr); key != ERR; key = wgetch(stdscr)) {
        if (key == kPauseKey || key == KEY_BREAK || key == KEY_F(1)) {  // F1: where people look for help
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
    if (painter->blinking()) {
        const auto flip = nextBlinkFlip(monotonicNow());
        if (!deadline || flip < *deadline) deadline = flip;
    }
    const Activity activity = waitForActivity(deadline);
    keysWaiting = activity.keys;
    hungUp = hungUp || activity.hungUp;
}

void TerminalFrontEnd::Screen::showStatus(std::string_view text) {
    if (status == text) return;
    status = text;
    statusChanged = true;
    if (!toTitle.empty() && getmaxy(stdscr) <= Console::kRows) writeToTerminal(toTitle + status + fromTitle);
}

void TerminalFrontEnd::Screen::handleEvents() {
    if (takeTerminalResume()) {
        foreground = inForeground();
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
    return getmaxy(stdscr) < kFewestTerminalRows || getmaxx(stdscr) < Console::kColumns;
}

// Shows the notice until the terminal is large enough; keys typed meanwhile mean nothing.
void TerminalFrontEnd::Screen::waitUntilLargeEnough() {
    while (tooSmall() && !stopRequested()) {
        if (foreground) drawTooSmallMessage();
        const Activity activity = waitForActivity(std::nullopt);
        hungUp = hungUp || activity.hungUp;
        if (activity.keys && foreground) {
            while (wgetch(stdscr) != ERR) {
            }
        }
        handleEvents();
    }
    // Nothing of the notice may stay in ncurses' window: a later read of a key would show it.
    werase(stdscr);
    wrefresh(stdscr);
    repaintAll = true;
}

void TerminalFrontEnd::Screen::drawTooSmallMessage() {
    const int width = getmaxx(stdscr), height = getmaxy(stdscr);
    clearok(curscr, TRUE);  // ncurses does not know what our own frames left there
    writeToTerminal(painter->plainColours());  // nor the colours they left set
    werase(stdscr);
    const auto lines = wrapWords(tooSmallMessage(width, height), width);
    for (int row = 0; row < height && row < static_cast<int>(lines.size()); ++row)
        mvwaddnstr(stdscr, row, 0, lines[static_cast<std::size_t>(row)].c_str(), width);
    wrefresh(stdscr);
    repaintAll = true;  // the game's screen is drawn whole once it fits again
}

// The status line goes on the row below the game's screen, when the terminal has one.
std::string TerminalFrontEnd::Screen::statusLine() const {
    if (getmaxy(stdscr) <= Console::kRows) return {};
    return moveTo(Console::kRows + 1, 1) + status.substr(0, static_cast<std::size_t>(getmaxx(stdscr))) + clearToLineEnd;
}

TerminalPainter::CursorMotion terminfoCursorMotion(std::string cursorAddress) {
    return [cursorAddress = std::move(cursorAddress)](int row, int column) {
        const char* text = tiparm(cursorAddress.c_str(), row - 1, column - 1);
        return text != nullptr ? withoutPadding(text) : std::string();
    };
}

TerminalPainter::ForwardMotion terminfoForwardMotion(std::string cursorForward) {
    if (cursorForward.empty()) return {};
    return [cursorForward = std::move(cursorForward)](int columns) {
        const char* text = tiparm(cursorForward.c_str(), columns);
        return text != nullptr ? withoutPadding(text) : std::string();
    };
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
