// What the game costs in the player's terminal over a stretch of meteor field at speed key
// "1": the bytes it writes, the processor time it takes and how punctually its pauses end.
// Each run plays in a child process on a pseudo-terminal through the real Terminal class,
// while the parent reads and counts what reaches the terminal. Three runs side by side:
// - the game as it plays (pauses sleep until their deadlines, changed cells only);
// - the same with pauses that spin until their deadlines;
// - the same frames each redrawn whole (the path a resize takes), on virtual time.
// A pilot steers the ship clear of the meteors, and the wave count is held back so the
// field never hands over to its king: the whole stretch is meteor field.
// For comparison, the same pauses then run alone with nothing drawn, and the real program
// replays a demo in the terminal at its real pace.
// Usage: nova_terminal_bench [SECONDS [DEMO]]   (default 60 and demos/king_stage1.demo)
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "console/run_end.h"
#include "console/run_observer.h"
#include "console/services.h"
#include "flight/meteor_field.h"
#include "game/game_state.h"
#include "game/stage_screen.h"
#include "game/start.h"
#include "platform/live/real_clock.h"
#include "platform/terminal/terminal.h"
#include "demo_files.h"

namespace nova {
namespace {

using std::chrono::nanoseconds;

constexpr int kSpeedKey1Unit = 4000;
// Written around the measured stretch; the parent counts the bytes between the two.
constexpr std::string_view kMark = "\x1b_nova-bench\x1b\\";

enum class Waiting { sleep, spin, none };

struct RunMode {
    Waiting waiting;
    bool fullRepaint;
};

// What the child measured, sent to the parent as plain bytes.
struct PlayFigures {
    bool completed = false;
    int pauses = 0;
    int crashes = 0;
    long long frames = 0;  // presents that changed at least one cell
    long long changedCells = 0;
    double pausedSeconds = 0.0;  // the sum of the pauses
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0;
    long voluntarySwitches = 0;
    long involuntarySwitches = 0;
    double lateMedianMs = 0.0, lateP99Ms = 0.0, lateMaxMs = 0.0;
};

// --- The child: the game on the pseudo-terminal ---

// Counts the cells each frame changes, from the console model. In the full-repaint run it
// makes the terminal redraw each frame whole, as it does after a resize.
class FrameCounter {
public:
    FrameCounter(const Console& console, bool fullRepaint) : console_(console), fullRepaint_(fullRepaint) {}

    void beforePresent() {
        if (console_.revision() == seenRevision_) return;
        const int changed = takeChanges();
        if (changed == 0) return;
        ++frames;
        changedCells += changed;
        if (fullRepaint_) std::raise(SIGWINCH);
    }
    // From now on, counting against what the terminal shows now.
    void restart() {
        takeChanges();
        frames = changedCells = 0;
    }

    long long frames = 0;
    long long changedCells = 0;

private:
    int takeChanges() {
        seenRevision_ = console_.revision();
        int changed = 0;
        for (int row = 1; row <= Console::kRows; ++row) {
            for (int column = 1; column <= Console::kColumns; ++column) {
                const Cell& now = console_.cell(row, column);
                Cell& seen = seen_[static_cast<std::size_t>((row - 1) * Console::kColumns + column - 1)];
                if (seen.glyph == now.glyph && seen.attribute == now.attribute) continue;
                seen = now;
                ++changed;
            }
        }
        return changed;
    }

    const Console& console_;
    bool fullRepaint_;
    std::uint64_t seenRevision_ = ~0ULL;
    std::array<Cell, Console::kRows * Console::kColumns> seen_{};
};

// The live clock's way of waiting (present, then sleep), or a spin, or no wait at all.
class BenchClock : public Clock {
public:
    BenchClock(TerminalFrontEnd& terminal, const Console& console, FrameCounter& frames, Waiting waiting)
        : terminal_(terminal), console_(console), frames_(frames), waiting_(waiting) {}

    std::uint32_t timeOfDayTicks() override { return 1234; }
    nanoseconds now() override { return waiting_ == Waiting::none ? virtualNow_ : monotonicNow(); }
    void sleepUntil(nanoseconds deadline) override {
        frames_.beforePresent();
        switch (waiting_) {
            case Waiting::sleep:
                do {
                    terminal_.waitUntil(console_, deadline);
                } while (monotonicNow() < deadline);
                lateness.push_back(monotonicNow() - deadline);
                break;
            case Waiting::spin:
                terminal_.present(console_);
                while (monotonicNow() < deadline) {
                }
                break;
            case Waiting::none:
                terminal_.present(console_);
                virtualNow_ = std::max(virtualNow_, deadline);
                break;
        }
    }

    std::vector<nanoseconds> lateness;

private:
    TerminalFrontEnd& terminal_;
    const Console& console_;
    FrameCounter& frames_;
    Waiting waiting_;
    nanoseconds virtualNow_{0};
};

// The pilot keeps the ship on row 18 and steers it sideways only.
constexpr int kShipRow = 18;
constexpr int kLeftmost = 11, kRightmost = 34;
// A lane set up anew needs 14 passes to reach row 18, so within this many passes every
// meteor that can hit the ship is already known.
constexpr int kLookAhead = 8;

bool meteorHits(const GameState& game, Lane lane, int step, int column) {
    if (step > kLaneRules[lane].resetStep) return false;  // set up anew, far above the ship
    const int row = meteorRow(lane, step);
    const int laneColumn = game.laneCol[lane];
    return laneColumn >= column && laneColumn <= column + 2 && (kShipRow == row || kShipRow == row + 1);
}

// Each pass is two halves: a poll, then lanes A, B, E and F meet the ship; a poll, then
// lanes C and D. Whether a ship at `column` is hit `half` halves from the coming poll.
bool hitAt(const GameState& game, int half, bool firstPoll, int column) {
    static constexpr std::array<Lane, 4> kFirstHalf = {laneA, laneB, laneE, laneF};
    static constexpr std::array<Lane, 2> kSecondHalf = {laneC, laneD};
    const int fromPassStart = half + (firstPoll ? 0 : 1);
    const int stepsOn = fromPassStart / 2 + (firstPoll ? 1 : 0);
    const std::span<const Lane> lanes = fromPassStart % 2 == 0 ? std::span<const Lane>(kFirstHalf) : std::span<const Lane>(kSecondHalf);
    for (const Lane lane : lanes)
        if (meteorHits(game, lane, game.laneStep[lane] + stepsOn, column)) return true;
    return false;
}

// The key for the coming poll: stay, or step aside, onto a way that no known meteor hits.
char safeMove(const GameState& game, bool firstPoll) {
    constexpr int kHalfCount = 2 * kLookAhead;
    std::array<bool, kRightmost + 2> getsThrough{};  // from this column before a half's move
    std::fill(getsThrough.begin() + kLeftmost, getsThrough.begin() + kRightmost + 1, true);
    for (int half = kHalfCount - 1; half >= 1; --half) {
        std::array<bool, kRightmost + 2> earlier{};
        for (int column = kLeftmost; column <= kRightmost; ++column)
            for (int to = std::max(kLeftmost, column - 1); to <= std::min(kRightmost, column + 1); ++to)
                earlier[column] = earlier[column] || (getsThrough[to] && !hitAt(game, half, firstPoll, to));
        getsThrough = earlier;
    }
    const int away = game.shipCol < (kLeftmost + kRightmost) / 2 ? 1 : -1;  // from the nearer wall
    for (const int step : {0, away, -away}) {
        const int to = game.shipCol + step;
        if (to < kLeftmost || to > kRightmost || !getsThrough[to] || hitAt(game, 0, firstPoll, to)) continue;
        return step == 0 ? '\0' : step < 0 ? '4' : '6';
    }
    return '\0';
}

// The player's keys, as a demo replay gives them: presents what changed, then the pilot's move.
class Pilot : public KeySource {
public:
    Pilot(const GameState& game, TerminalFrontEnd& terminal, const Console& console, FrameCounter& frames)
        : game_(game), terminal_(terminal), console_(console), frames_(frames) {}

    void deliverPresses(Keyboard& keyboard) override {
        if (console_.revision() != presentedRevision_) {
            frames_.beforePresent();
            terminal_.present(console_);
            presentedRevision_ = console_.revision();
        }
        terminal_.readInput();
        if (const char move = safeMove(game_, firstPoll_)) keyboard.press(KeyPress::character(static_cast<std::uint8_t>(move)));
        firstPoll_ = !firstPoll_;
    }

private:
    const GameState& game_;
    TerminalFrontEnd& terminal_;
    const Console& console_;
    FrameCounter& frames_;
    std::uint64_t presentedRevision_ = ~0ULL;
    bool firstPoll_ = true;
};

struct PauseSum : RunObserver {
    int pauses = 0;
    nanoseconds total{0};
    void paused(int units) override {
        ++pauses;
        total += Pacing::pauseSteps(units, kSpeedKey1Unit) * kPauseStep;
    }
};

struct Usage {
    double cpuSeconds;
    long voluntary, involuntary;
};

Usage usageNow() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_nvcsw, usage.ru_nivcsw};
}

void markOutput() { [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, kMark.data(), kMark.size()); }

double milliseconds(nanoseconds span) { return std::chrono::duration<double, std::milli>(span).count(); }

void putLateness(std::vector<nanoseconds> late, PlayFigures& figures) {
    if (late.empty()) return;
    std::sort(late.begin(), late.end());
    figures.lateMedianMs = milliseconds(late[late.size() / 2]);
    figures.lateP99Ms = milliseconds(late[late.size() * 99 / 100]);
    figures.lateMaxMs = milliseconds(late.back());
}

struct Rig {
    TerminalFrontEnd terminal;
    Console console;
    Keyboard keyboard{console};
    Sound sound{console};
    FrameCounter frames;
    BenchClock clock;
    Pacing pacing{clock};
    GameState game;
    Pilot pilot{game, terminal, console, frames};
    Services services{console, keyboard, sound, clock, pacing};

    explicit Rig(const RunMode& mode) : frames(console, mode.fullRepaint), clock(terminal, console, frames, mode.waiting) {
        keyboard.attach(pilot);
        sound.runOnClock(clock);
    }
    void present() {
        frames.beforePresent();
        terminal.present(console);
    }
};

// The meteor field for `seconds` of pauses, between two marks in the terminal's output.
PlayFigures meteorStretch(Rig& rig, double seconds) {
    PauseSum pauses;
    rig.pacing.setObserver(&pauses);
    rig.present();
    markOutput();
    rig.frames.restart();
    rig.clock.lateness.clear();
    const Usage before = usageNow();
    const nanoseconds start = monotonicNow();
    rig.pacing.restart();
    PlayFigures figures;
    chooseMeteorColumns(rig.game, rig.pacing);
    while (pauses.total < std::chrono::duration<double>(seconds)) {
        rig.game.waveCount = 0;  // the field never hands over to its king
        if (meteorPass(rig.game, rig.services) == Phase::crash) ++figures.crashes;
    }
    const nanoseconds end = monotonicNow();
    const Usage after = usageNow();
    rig.present();
    markOutput();
    figures.completed = true;
    figures.pauses = pauses.pauses;
    figures.frames = rig.frames.frames;
    figures.changedCells = rig.frames.changedCells;
    figures.pausedSeconds = milliseconds(pauses.total) / 1000.0;
    figures.wallSeconds = milliseconds(end - start) / 1000.0;
    figures.cpuSeconds = after.cpuSeconds - before.cpuSeconds;
    figures.voluntarySwitches = after.voluntary - before.voluntary;
    figures.involuntarySwitches = after.involuntary - before.involuntary;
    putLateness(rig.clock.lateness, figures);
    return figures;
}

PlayFigures playOnThisTerminal(const RunMode& mode, double seconds) {
    Rig rig(mode);
    if (const auto problem = rig.terminal.open()) {
        std::fprintf(stderr, "nova_terminal_bench: %s\n", problem->c_str());
        return {};
    }
    PlayFigures figures;
    try {
        rig.game.speedUnit = kSpeedKey1Unit;
        runNewGameSetup(rig.game, rig.services);
        runStageScreen(rig.game, rig.services);
        figures = meteorStretch(rig, seconds);
    } catch (const RunEnd&) {
    }
    rig.terminal.close(&rig.console);
    return figures;
}

// The same pauses with nothing drawn, sleeping as the terminal's wait sleeps: what the
// machine gives any sleeping thread, to tell the game's lateness from the machine's.
class BareClock : public Clock {
public:
    std::uint32_t timeOfDayTicks() override { return 0; }
    nanoseconds now() override { return monotonicNow(); }
    void sleepUntil(nanoseconds deadline) override {
        const timespec at{static_cast<time_t>(deadline / std::chrono::seconds(1)),
                          static_cast<long>((deadline % std::chrono::seconds(1)).count())};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
        lateness.push_back(monotonicNow() - deadline);
    }
    std::vector<nanoseconds> lateness;
};

PlayFigures pausesAlone(int pauses) {
    BareClock clock;
    Pacing pacing(clock);
    for (int pause = 0; pause < pauses; ++pause) pacing.pause(1, kSpeedKey1Unit);
    PlayFigures figures;
    putLateness(clock.lateness, figures);
    return figures;
}

// --- The parent: the pseudo-terminal's other end ---

std::string readUntilClosed(int descriptor) {
    std::string output;
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t got = read(descriptor, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return output;  // EIO once the child has gone
        output.append(buffer.data(), static_cast<std::size_t>(got));
    }
}

std::size_t bytesBetweenMarks(const std::string& output) {
    const std::size_t first = output.find(kMark);
    const std::size_t second = first == std::string::npos ? first : output.find(kMark, first + kMark.size());
    if (second == std::string::npos) return 0;
    return second - first - kMark.size();
}

struct RunResult {
    PlayFigures play;
    std::size_t bytes = 0;
};

RunResult runOnPseudoTerminal(const RunMode& mode, double seconds) {
    int results[2];
    if (pipe(results) != 0) return {};
    winsize size{Console::kRows, Console::kColumns, 0, 0};
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) return {};
    if (child == 0) {
        close(results[0]);
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        const PlayFigures figures = playOnThisTerminal(mode, seconds);
        [[maybe_unused]] const ssize_t written = write(results[1], &figures, sizeof figures);
        _exit(0);
    }
    close(results[1]);
    RunResult result;
    const std::string output = readUntilClosed(master);
    result.bytes = bytesBetweenMarks(output);
    if (read(results[0], &result.play, sizeof result.play) != static_cast<ssize_t>(sizeof result.play)) result.play = {};
    close(results[0]);
    close(master);
    waitpid(child, nullptr, 0);
    return result;
}

struct ProgramRun {
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0;
    long voluntarySwitches = 0;
    std::size_t bytes = 0;
};

// `nova-gate --replay DEMO --mute` on a pseudo-terminal, start and end included.
ProgramRun runProgram(const std::string& demo) {
    winsize size{Console::kRows, Console::kColumns, 0, 0};
    int master = -1;
    const nanoseconds start = monotonicNow();
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) return {};
    if (child == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        execl(NOVA_BINARY, NOVA_BINARY, "--replay", demo.c_str(), "--mute", static_cast<char*>(nullptr));
        _exit(127);
    }
    ProgramRun run;
    run.bytes = readUntilClosed(master).size();
    close(master);
    rusage usage{};
    int status = 0;
    wait4(child, &status, 0, &usage);
    run.wallSeconds = milliseconds(monotonicNow() - start) / 1000.0;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    run.voluntarySwitches = usage.ru_nvcsw;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) run.wallSeconds = 0.0;
    return run;
}

std::string cpuModel() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);)
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown";
}

void report(const RunResult& game, const RunResult& spinning, const RunResult& repaint, const PlayFigures& bare) {
    const PlayFigures& play = game.play;
    const double minutes = play.pausedSeconds / 60.0;
    std::printf("meteor field at speed key \"1\": %d pauses, %.1f s of pauses, %d crashes\n\n", play.pauses,
                play.pausedSeconds, play.crashes);

    const double floor = 20.0 * static_cast<double>(play.changedCells);
    std::printf("== bytes to the terminal ==\n");
    std::printf("%-44s %12lld\n", "frames (presents that changed cells)", play.frames);
    std::printf("%-44s %12lld   %.1f per frame\n", "changed cells", play.changedCells,
                static_cast<double>(play.changedCells) / static_cast<double>(std::max(1LL, play.frames)));
    std::printf("%-44s %12zu   %.1f per changed cell\n", "the game's output, bytes", game.bytes,
                static_cast<double>(game.bytes) / static_cast<double>(std::max(1LL, play.changedCells)));
    std::printf("%-44s %12zu   the game writes %.2f %% of it (aim <= 10 %%)\n", "the same frames redrawn whole, bytes",
                repaint.bytes, 100.0 * static_cast<double>(game.bytes) / static_cast<double>(std::max<std::size_t>(1, repaint.bytes)));
    std::printf("%-44s %12.0f   the game writes %.2f x (aim <= 1.3)\n", "floor, 20 bytes per changed cell", floor,
                static_cast<double>(game.bytes) / std::max(1.0, floor));
    if (spinning.bytes != game.bytes || repaint.play.changedCells != play.changedCells)
        std::printf("(the runs did not draw the same frames: %zu bytes spinning, %lld cells in the repaint run)\n",
                    spinning.bytes, repaint.play.changedCells);

    std::printf("\n== processor time ==\n");
    std::printf("%-44s %8.3f CPU-s per minute (aim <= 1.5)\n", "the game (pauses sleep)", play.cpuSeconds / minutes);
    std::printf("%-44s %8.3f CPU-s per minute\n", "pauses that spin", spinning.play.cpuSeconds / (spinning.play.pausedSeconds / 60.0));
    std::printf("%-44s %8.4f (aim <= 1/40 = 0.025)\n", "the game against spinning", play.cpuSeconds / spinning.play.cpuSeconds);
    std::printf("%-44s %8.3f voluntary, %.3f involuntary (aim <= 1)\n", "context switches per pause",
                static_cast<double>(play.voluntarySwitches) / play.pauses,
                static_cast<double>(play.involuntarySwitches) / play.pauses);

    std::printf("\n== pauses ==\n");
    std::printf("%-44s median %.3f ms, 99th percentile %.3f ms, worst %.3f ms (aim <= 0.3 / 1)\n",
                "lateness (wake-up minus deadline)", play.lateMedianMs, play.lateP99Ms, play.lateMaxMs);
    std::printf("%-44s median %.3f ms, 99th percentile %.3f ms, worst %.3f ms\n", "the same pauses alone, nothing drawn",
                bare.lateMedianMs, bare.lateP99Ms, bare.lateMaxMs);
    std::printf("%-44s %.3f s spent against %.3f s of pauses: %+.3f ms (aim within 1 ms)\n", "drift",
                play.wallSeconds, play.pausedSeconds, (play.wallSeconds - play.pausedSeconds) * 1000.0);
}

void reportProgram(const std::string& demo, const ProgramRun& run) {
    std::printf("\n== the real program: nova-gate --replay %s --mute ==\n", demo.c_str());
    if (run.wallSeconds == 0.0) {
        std::printf("did not run to its end\n");
        return;
    }
    std::printf("%-44s %8.1f s, %zu bytes written\n", "whole run, start and end included", run.wallSeconds, run.bytes);
    std::printf("%-44s %8.3f CPU-s per minute, %ld voluntary context switches\n", "processor time",
                run.cpuSeconds / (run.wallSeconds / 60.0), run.voluntarySwitches);
}

}  // namespace
}  // namespace nova

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    std::printf("machine: %u x %s\n", std::thread::hardware_concurrency(), nova::cpuModel().c_str());
    const nova::RunResult game = nova::runOnPseudoTerminal({nova::Waiting::sleep, false}, seconds);
    const nova::RunResult spinning = nova::runOnPseudoTerminal({nova::Waiting::spin, false}, seconds);
    const nova::RunResult repaint = nova::runOnPseudoTerminal({nova::Waiting::none, true}, seconds);
    if (!game.play.completed || !spinning.play.completed || !repaint.play.completed) {
        std::printf("a run did not complete\n");
        return 1;
    }
    const nova::PlayFigures bare = nova::pausesAlone(game.play.pauses);
    nova::report(game, spinning, repaint, bare);
    const std::string demo = argc > 2 ? argv[2] : nova::support::committedDemo("king_stage1.demo").string();
    nova::reportProgram(demo, nova::runProgram(demo));
    return 0;
}
