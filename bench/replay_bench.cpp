// How much faster than the real pace a headless replay runs. For each demo: its length at
// the real pace (every pause, every wait for the sound player, as a live replay spends
// them) against the wall time of replaying it headless, without and with the trace; at
// the demo's own speed and with its speed key made "1" (the slowest). The speed changes
// the pauses only, never what the game does, so both play the same game.
// Usage: nova_replay_bench [DEMO...]   (default: every demo in demos/)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "console/sound.h"
#include "game/game_state.h"
#include "loop/phase_loop.h"
#include "platform/demo/demo_file.h"
#include "platform/demo/headless.h"
#include "demo_files.h"

namespace nova {
namespace {

using std::chrono::nanoseconds;

// The real pace without its waiting: time moves on only where a live run would wait,
// pauses to their deadlines and the sound's waits to the sub-tick that ends them.
class PaceClock : public Clock {
public:
    explicit PaceClock(DemoReader& reader) : reader_(reader) {}
    std::uint32_t timeOfDayTicks() override { return reader_.readTimeOfDay(); }
    nanoseconds now() override { return now_; }
    void sleepUntil(nanoseconds deadline) override { now_ = std::max(now_, deadline); }

private:
    DemoReader& reader_;
    nanoseconds now_{0};
};

struct PaceLength {
    nanoseconds length{0};
    int speedUnit = 0;  // as the run ends
    std::string finalScreen;
};

// Plays the demo as a live replay would, on the pace clock; the run ends as runHeadless's does.
PaceLength realPaceLength(const DemoScript& script) {
    DemoReader reader(script);
    Console console;
    Keyboard keyboard(console);
    Sound sound(console);
    PaceClock clock(reader);
    Pacing pacing(clock);
    DemoKeySource keys(reader);
    keyboard.attach(keys);
    sound.runOnClock(clock);
    sound.setWaitEndedHook([&] { pacing.restart(); });
    Services services{console, keyboard, sound, clock, pacing};
    GameState game;
    try {
        playGame(game, services);
    } catch (const RunEnd&) {
    }
    sound.drain();
    return {clock.now(), game.speedUnit, screenDump(console)};
}

struct ReplayTime {
    double medianMs = 0.0;
    std::string finalScreen;
};

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The median of many headless replays; what they write is kept in memory.
ReplayTime headlessReplayTime(const DemoScript& script, bool trace) {
    constexpr int kRuns = 21;
    std::vector<double> times;
    std::string output;
    for (int run = 0; run < kRuns; ++run) {
        output.clear();
        const TextSink sink = [&](std::string_view text) { output += text; };
        DemoScript copy = script;
        const auto start = std::chrono::steady_clock::now();
        runHeadless(std::move(copy), {trace, false}, sink);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const std::size_t screen = output.rfind("screen\n");
    return {median(times), screen == std::string::npos ? output : output.substr(screen)};
}

struct Figures {
    double paceSeconds = 0.0;
    int speedUnit = 0;
    double faster = 0.0, tracedFaster = 0.0;
    bool sameScreens = false;
};

Figures measureScript(const DemoScript& script) {
    const PaceLength pace = realPaceLength(script);
    const ReplayTime plain = headlessReplayTime(script, false);
    const ReplayTime traced = headlessReplayTime(script, true);
    const double paceMs = std::chrono::duration<double, std::milli>(pace.length).count();
    return {paceMs / 1000.0, pace.speedUnit, paceMs / plain.medianMs, paceMs / traced.medianMs,
            pace.finalScreen == plain.finalScreen && pace.finalScreen == traced.finalScreen};
}

void measure(const std::filesystem::path& path) {
    const std::optional<DemoScript> script = support::readDemo(path);
    if (!script) {
        std::printf("%-26s cannot be read\n", path.filename().c_str());
        return;
    }
    const Figures own = measureScript(*script);
    const Figures slowest = measureScript(support::atSpeedKeyOne(*script));
    const ReplayTime plain = headlessReplayTime(*script, false);
    std::printf("%-26s %9.2f %6d %8.1f %8.0f %8.1f %8.0f %8.0f%s\n", path.filename().c_str(), plain.medianMs, own.speedUnit,
                own.paceSeconds, own.faster, slowest.paceSeconds, slowest.faster, slowest.tracedFaster,
                own.sameScreens && slowest.sameScreens ? "" : "   (final screens differ!)");
}

// The wall time of a program (by default the real one) from its start to its exit, standard
// output thrown away, in ms; the median of `runs`. Negative when a run fails.
double processTime(const std::vector<std::string>& arguments, int runs, const char* program = NOVA_BINARY) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        pid_t child = 0;
        int status = 0;
        if (posix_spawn(&child, program, &actions, nullptr, argv.data(), environ) != 0) return -1.0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    posix_spawn_file_actions_destroy(&actions);
    return median(times);
}

void printSpeed(const char* what, double ms, double paceMs) {
    std::printf("%-40s %9.2f %9.0f\n", what, ms, paceMs / ms);
}

// The bench's own demo: a minute of meteor field at speed key "1".
void measureOneMinute() {
    const std::filesystem::path path = support::committedDemo("meteor_minute.demo");
    const std::optional<DemoScript> script = support::readDemo(path);
    if (!script) {
        std::printf("%s cannot be read\n", path.c_str());
        return;
    }
    constexpr int kProcessRuns = 21;
    const double paceMs = std::chrono::duration<double, std::milli>(realPaceLength(*script).length).count();
    std::printf("\n== %s: %.1f s of play ==\n", path.filename().c_str(), paceMs / 1000.0);
    std::printf("%-40s %9s %9s\n", "", "median ms", "faster");
    printSpeed("in this process, untraced", headlessReplayTime(*script, false).medianMs, paceMs);
    printSpeed("in this process, traced", headlessReplayTime(*script, true).medianMs, paceMs);
    printSpeed("as a process, untraced", processTime({"--replay", path.string(), "--headless"}, kProcessRuns), paceMs);
    printSpeed("as a process, traced", processTime({"--replay", path.string(), "--headless", "--trace"}, kProcessRuns),
               paceMs);

    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "nova_replay_bench_empty.demo";
    std::ofstream(empty) << "@0\n";
    std::printf("%-40s %9.2f\n", "start-up: an empty demo as a process", processTime({"--replay", empty.string(), "--headless"}, 51));
    std::filesystem::remove(empty);
    // What any process costs here: the machine's share of the start-up.
    std::printf("%-40s %9.2f\n", "the same for /bin/true, for comparison", processTime({}, 51, "/bin/true"));
}

// The load average over the last minute, as the machine reports it: the figures depend on it.
std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string oneMinute;
    file >> oneMinute;
    return oneMinute.empty() ? "unknown" : oneMinute;
}

}  // namespace
}  // namespace nova

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> demos(argv + 1, argv + argc);
    if (demos.empty()) demos = nova::support::committedDemos();
    std::printf("load average (1 minute) at the start: %s\n", nova::loadAverage().c_str());
    std::printf("%-26s %9s %6s %8s %8s %8s %8s %8s\n", "", "headless", "own", "speed", "", "key \"1\"", "", "traced");
    std::printf("%-26s %9s %6s %8s %8s %8s %8s %8s\n", "demo", "ms", "unit", "pace s", "faster", "pace s", "faster",
                "faster");
    for (const auto& demo : demos) nova::measure(demo);
    nova::measureOneMinute();
    std::printf("load average (1 minute) at the end: %s\n", nova::loadAverage().c_str());
    return 0;
}
