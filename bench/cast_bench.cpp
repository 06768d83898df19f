// How fast a replay is exported as a cast, against the real length of what it records.
// For each demo, at its own speed and with its speed key made "1" (the slowest, so the
// most frames a second of play): the length of the watched replay (replayLength), the
// median wall time of writing its cast to a file (on the disk: fsync included), the cast's
// size and events, and 10 minutes of replay at the same rate.
// Usage: nova_cast_bench [DEMO...]   (default: every demo in demos/)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/demo/demo_file.h"
#include "platform/demo/headless.h"
#include "platform/demo/replay_controls.h"
#include "platform/export/cast_sink.h"
#include "demo_files.h"

namespace nova {
namespace {

namespace fs = std::filesystem;

struct Export {
    double medianMs = 0.0;
    std::uintmax_t bytes = 0;
    std::size_t events = 0;
};

Export exportTime(const DemoScript& script, const fs::path& target) {
    constexpr int kRuns = 11;
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        auto sink = std::get<std::unique_ptr<CastSink>>(CastSink::open(target.string(), "bench"));
        runHeadless(script, {.sinks = {sink.get()}}, [](std::string_view) {});
        if (const auto problem = sink->commit()) std::fprintf(stderr, "%s\n", problem->c_str());
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
    std::ifstream cast(target);
    const auto lines = static_cast<std::size_t>(std::count(std::istreambuf_iterator<char>(cast), {}, '\n'));
    return {times[kRuns / 2], fs::file_size(target), lines - 1};
}

void measure(const fs::path& path, const fs::path& target) {
    const std::optional<DemoScript> read = support::readDemo(path);
    if (!read) {
        std::printf("%-26s cannot be read\n", path.filename().c_str());
        return;
    }
    const DemoScript& own = *read;
    const DemoScript slowest = support::atSpeedKeyOne(own);
    for (const DemoScript* script : {&own, &slowest}) {
        const double seconds = std::chrono::duration<double>(replayLength(*script)).count();
        const Export cast = exportTime(*script, target);
        std::printf("%-26s %5s %8.1f %8.2f %9.0f %8zu %9.0f %12.1f\n", path.filename().c_str(), script == &own ? "own" : "\"1\"",
                    seconds, cast.medianMs, seconds * 1000.0 / cast.medianMs, cast.events,
                    static_cast<double>(cast.bytes) / 1024.0, 600.0 / seconds * cast.medianMs);
    }
}

}  // namespace
}  // namespace nova

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> demos(argv + 1, argv + argc);
    if (demos.empty()) demos = nova::support::committedDemos();
    const auto target = std::filesystem::temp_directory_path() / ("nova-cast-bench-" + std::to_string(::getpid()) + ".cast");
    std::printf("%-26s %5s %8s %8s %9s %8s %9s %12s\n", "demo", "key", "length s", "cast ms", "faster", "events", "KiB",
                "ms per 10 min");
    for (const auto& demo : demos) nova::measure(demo, target);
    std::filesystem::remove(target);
    return 0;
}
