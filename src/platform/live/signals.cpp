#include "platform/live/signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace nova {

namespace {

// Everything a handler touches lives in plain static storage: no allocation, no locks.
constexpr std::size_t kMaxModeText = 512;

struct ModeText {
    std::array<char, kMaxModeText> bytes{};
    std::size_t length = 0;
};

volatile std::sig_atomic_t gStopSignal = 0;
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gResumed = 0;
volatile std::sig_atomic_t gArmed = 0;
// Nanoseconds spent stopped by Ctrl-Z, not yet taken; lock-free, so a handler may add to it.
std::atomic<std::int64_t> gStoodStill{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

int gWakeRead = -1;
int gWakeWrite = -1;
termios gShellModes{};
termios gProgramModes{};
ModeText gLeave;
ModeText gEnter;
std::terminate_handler gPreviousTerminate = nullptr;

// Every signal whose default action ends the process, but for the faults below, asks the
// game to stop: it gives the terminal back and finishes the recording in its own time.
// A file size limit is not one of them: SIGXFSZ is ignored, so the write that met the
// limit fails and the recording reports it after the game, which plays on.
constexpr std::array<int, 12> kStopSignals = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                                              SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR};
// Faults (and abort) cannot wait: the terminal is put back at once and the signal goes on.
constexpr std::array<int, 7> kFatalSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
constexpr std::array<int, 3> kScreenSignals = {SIGWINCH, SIGTSTP, SIGCONT};
// The real-time signals, SIGRTMIN to SIGRTMAX, also end the process by default; glibc only
// knows their numbers at run time.
constexpr std::size_t kMaxRealTimeSignals = 33;
constexpr std::size_t kSlots =
    kStopSignals.size() + kFatalSignals.size() + kScreenSignals.size() + 1 + kMaxRealTimeSignals;  // 1: SIGXFSZ
std::array<struct sigaction, kSlots> gPrevious{};
std::array<int, kSlots> gSlotSignal{};
std::size_t gSlotsUsed = 0;
bool gInstalled = false;

void copyModeText(ModeText& to, const std::string& text) {
    to.length = std::min(text.size(), kMaxModeText);
    std::memcpy(to.bytes.data(), text.data(), to.length);
}

void writeAll(const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(STDOUT_FILENO, data, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        data += written;
        length -= static_cast<std::size_t>(written);
    }
}

void wake() {
    if (gWakeWrite < 0) return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(gWakeWrite, &byte, 1);  // a full pipe already wakes
}

// A stopped job's shell may already own the terminal; with SIGTTOU blocked the termios
// call goes through instead of stopping the game inside its own handler.
void setModesAndWrite(const termios& modes, const char* bytes, std::size_t length) {
    sigset_t ttou;
    sigset_t previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &previous);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    writeAll(bytes, length);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// Both are async-signal-safe: a termios call and a write of precomputed bytes.
void leaveProgramMode() { setModesAndWrite(gShellModes, gLeave.bytes.data(), gLeave.length); }

void enterProgramMode() { setModesAndWrite(gProgramModes, gEnter.bytes.data(), gEnter.length); }

void restoreOnce() {
    if (gArmed == 0) return;
    gArmed = 0;
    leaveProgramMode();
}

void onStopRequest(int signo) {
    const int savedErrno = errno;
    gStopSignal = signo;
    wake();
    errno = savedErrno;
}

void onResize(int) {
    const int savedErrno = errno;
    gResized = 1;
    wake();
    errno = savedErrno;
}

void installHandler(int signo, void (*handler)(int), int flags);

// Ctrl-Z: give the terminal back, stop as the default action would, and pick up again here.
void onSuspend(int signo) {
    const int savedErrno = errno;
    if (gArmed != 0) leaveProgramMode();
    installHandler(signo, SIG_DFL, 0);
    sigset_t suspend;
    sigemptyset(&suspend);
    sigaddset(&suspend, signo);
    pthread_sigmask(SIG_UNBLOCK, &suspend, nullptr);
    timespec stopped{};
    clock_gettime(CLOCK_MONOTONIC, &stopped);  // async-signal-safe, unlike the chrono clocks
    raise(signo);
    timespec continued{};
    clock_gettime(CLOCK_MONOTONIC, &continued);
    gStoodStill += (continued.tv_sec - stopped.tv_sec) * std::int64_t{1'000'000'000} + (continued.tv_nsec - stopped.tv_nsec);
    // Continued: onResume has already taken the terminal again.
    installHandler(signo, onSuspend, 0);
    errno = savedErrno;
}

// A stop request that came with the SIGCONT (`kill %1`): still pending, or being handled
// right now by the handler this one interrupted (which blocks its signal meanwhile).
bool stopSignalArriving() {
    sigset_t pending;
    sigset_t blocked;
    if (sigpending(&pending) != 0 || pthread_sigmask(SIG_BLOCK, nullptr, &blocked) != 0) return false;
    for (int signo : kStopSignals)
        if (sigismember(&pending, signo) == 1 || sigismember(&blocked, signo) == 1) return true;
    return false;
}

void onResume(int) {
    const int savedErrno = errno;
    // Continued in the background (`bg`), the terminal is not ours: the game stops again
    // at once, as it would at its next key, before it can draw over the shell. A shell's
    // `fg` sends SIGCONT only to a stopped job, so this is also how the game learns it is
    // in front again. A game continued to be ended (`kill %1`) goes on to its end.
    if (gArmed != 0) {
        if (tcgetpgrp(STDIN_FILENO) == getpgrp()) {
            enterProgramMode();
        } else if (gStopSignal == 0 && !stopSignalArriving()) {
            raise(SIGTTIN);
        }
    }
    gResumed = 1;
    wake();
    errno = savedErrno;
}

// SA_RESETHAND has put back the default action, so raising again ends the process as the
// signal would have, core dump included.
void onFatal(int signo) {
    restoreOnce();
    raise(signo);
}

void onTerminate() {
    restoreOnce();
    if (gPreviousTerminate != nullptr) gPreviousTerminate();
    std::abort();
}

void restoreAtExit() { restoreOnce(); }

bool isRealTimeStop(int signo) { return signo >= SIGRTMIN && signo <= SIGRTMAX; }

void installHandler(int signo, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;  // never SA_RESTART: blocking calls must return to see the flags
    sigaction(signo, &action, nullptr);
}

// A signal the program was started with ignored (nohup, a shell without job control)
// stays ignored.
void installUnlessIgnored(int signo, void (*handler)(int), int flags) {
    if (gSlotsUsed == kSlots) return;
    gSlotSignal[gSlotsUsed] = signo;
    struct sigaction& previous = gPrevious[gSlotsUsed++];
    sigaction(signo, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) return;
    installHandler(signo, handler, flags);
}

bool makeWakePipe() {
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    gWakeRead = ends[0];
    gWakeWrite = ends[1];
    return true;
}

}  // namespace

bool installTerminalSignals() {
    if (gInstalled) return true;
    if (!makeWakePipe()) return false;
    gStopSignal = 0;
    gResized = 0;
    gResumed = 0;
    gStoodStill = 0;
    gSlotsUsed = 0;
    for (int signo : kStopSignals) installUnlessIgnored(signo, onStopRequest, 0);
    for (int signo = SIGRTMIN; isRealTimeStop(signo); ++signo) installUnlessIgnored(signo, onStopRequest, 0);
    installUnlessIgnored(SIGXFSZ, SIG_IGN, 0);
    installUnlessIgnored(SIGWINCH, onResize, 0);
    installUnlessIgnored(SIGTSTP, onSuspend, 0);
    installUnlessIgnored(SIGCONT, onResume, 0);
    for (int signo : kFatalSignals) installUnlessIgnored(signo, onFatal, SA_RESETHAND);
    gPreviousTerminate = std::set_terminate(onTerminate);
    static const bool atExitRegistered = std::atexit(restoreAtExit) == 0;
    (void)atExitRegistered;
    gInstalled = true;
    return true;
}

void removeTerminalSignals() {
    if (!gInstalled) return;
    for (std::size_t slot = 0; slot < gSlotsUsed; ++slot) sigaction(gSlotSignal[slot], &gPrevious[slot], nullptr);
    std::set_terminate(gPreviousTerminate);
    close(gWakeRead);
    close(gWakeWrite);
    gWakeRead = gWakeWrite = -1;
    gInstalled = false;
}

void armTerminalRestore(const TerminalModes& modes) {
    gShellModes = modes.shell;
    gProgramModes = modes.program;
    copyModeText(gLeave, modes.leave);
    copyModeText(gEnter, modes.enter);
    gArmed = 1;
}

void disarmTerminalRestore() { gArmed = 0; }

int terminalWakeDescriptor() { return gWakeRead; }

void drainTerminalWakes() {
    char buffer[64];
    while (gWakeRead >= 0 && read(gWakeRead, buffer, sizeof buffer) > 0) {
    }
}

int terminalStopSignal() { return gStopSignal; }

bool takeTerminalResize() {
    if (gResized == 0) return false;
    gResized = 0;
    return true;
}

std::chrono::nanoseconds takeTerminalStoodStill() { return std::chrono::nanoseconds(gStoodStill.exchange(0)); }

bool takeTerminalResume() {
    if (gResumed == 0) return false;
    gResumed = 0;
    return true;
}

}  // namespace nova
