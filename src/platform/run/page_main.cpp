// Entry point of the page: the page's script starts it with the same command line as the
// native game (--record FILE, --replay FILE, --speed N, --pace PERCENT, --no-hold, --mute;
// the files live in the page's memory) and is told how the run ended. The live runner
// plays it, as it plays the terminal. The settings the page keeps that have no option
// come before it through nova_page_use_settings, and what the pause menu changes goes to
// the page at once, to be kept.
#include <emscripten.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/demo/demo_file.h"
#include "platform/demo/demo_load.h"
#include "platform/demo/exit_status.h"
#include "platform/demo/recording.h"
#include "platform/demo/replay_controls.h"
#include "platform/demo/runs_folder.h"
#include "platform/live/live.h"
#include "platform/page/page_audio.h"
#include "platform/page/page_front_end.h"
#include "platform/pixels/cp437_font.h"
#include "platform/run/command_line.h"
#include "platform/run/live_options.h"

namespace {

// clang-format off
EM_JS(void, page_failed, (const char* problem), { Module.nova.failed(UTF8ToString(problem)); });
EM_JS(void, page_ended, (int status), { Module.nova.ended(status); });
// The position bar's scale: the demo's length and where its waits for the player begin,
// in milliseconds at 1x.
EM_JS(void, page_timeline, (double lengthMs, const double* waitsMs, int waitCount), {
    Module.nova.timeline(lengthMs, Array.from(HEAPF64.subarray(waitsMs >> 3, (waitsMs >> 3) + waitCount)));
});
EM_JS(void, page_menu_changed, (int mute, int volumePercent, int pacePercent), {
    Module.nova.menuChanged(mute !== 0, volumePercent, pacePercent);
});
// clang-format on

// The settings the page keeps that the command line has no option for.
struct PageSettings {
    std::chrono::milliseconds instantHold{nova::kInstantHold};
    bool arrowKeysSteer = true;
};

PageSettings& pageSettings() {
    static PageSettings settings;
    return settings;
}

double millisecondsOf(std::chrono::nanoseconds span) { return std::chrono::duration<double, std::milli>(span).count(); }

void showTimeline(const nova::ReplayTimeline& timeline) {
    std::vector<double> waits;
    for (const auto wait : timeline.waitTimes) waits.push_back(millisecondsOf(wait));
    page_timeline(millisecondsOf(timeline.length), waits.data(), static_cast<int>(waits.size()));
}

int fail(const std::string& problem) {
    page_failed(problem.c_str());
    return nova::kProblemStatus;
}

}  // namespace

int main(int argc, char** argv) {
    const auto parsed = nova::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* error = std::get_if<nova::CommandLineError>(&parsed)) return fail(error->problem);
    const auto& line = std::get<nova::CommandLine>(parsed);

    std::optional<nova::DemoScript> demo;
    if (line.replayFile) {
        auto read = nova::loadDemoFile(*line.replayFile);
        if (const auto* problem = std::get_if<std::string>(&read)) return fail(*problem);
        demo = std::get<nova::DemoScript>(std::move(read));
    }
    std::unique_ptr<nova::Recording> recording;
    if (line.recordFile) {
        auto opened = nova::Recording::open(*line.recordFile);
        if (const auto* problem = std::get_if<std::string>(&opened)) return fail(*problem);
        recording = std::get<std::unique_ptr<nova::Recording>>(std::move(opened));
    }
    const auto keysFor = demo ? nova::PageKeysFor::watcher : nova::PageKeysFor::player;
    nova::PageFrontEnd page(nova::cp437Font(), keysFor);
    auto options = nova::liveOptionsFor(line, recording.get(), demo ? &*demo : nullptr, nova::openPageAudio);
    options.instantHold = pageSettings().instantHold;
    options.arrowKeysSteer = pageSettings().arrowKeysSteer;
    options.menuChanged = [](const nova::MenuChoices& choices) {
        page_menu_changed(choices.mute ? 1 : 0, choices.volumePercent, choices.pacePercent);
    };
    options.timelineKnown = showTimeline;
    const int status = nova::runLive(page, options);
    page_ended(status);
    return status;
}

// Called by the page's script.
extern "C" {

// Before main: the kept settings that have no option (the instant hold, 33-250 ms as the
// page checked; the arrow keys' steering in flight).
EMSCRIPTEN_KEEPALIVE void nova_page_use_settings(int instantHoldMs, int arrowKeysSteer) {
    pageSettings().instantHold = std::chrono::milliseconds(instantHoldMs);
    pageSettings().arrowKeysSteer = arrowKeysSteer != 0;
}

// What the list of kept runs says of a demo, as `nova-gate --runs` does: its length at the
// real pace and how far it got ("4:02, stage 2, king battle: lost"). "" for a text that is
// no demo, and for a run that never left the title screen: the page starts a game by
// itself at every visit, so such a run is the page's doing, not worth keeping. The text
// lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* nova_page_run_summary(const char* demoText) {
    static std::string summary;
    summary.clear();
    const auto parsed = nova::parseDemo(demoText);
    if (const auto* script = std::get_if<nova::DemoScript>(&parsed)) {
        const std::string reached = nova::howFarItGot(*script);
        if (reached != nova::kOnlyTheTitle) summary = nova::lengthText(nova::replayLength(*script)) + ", " + reached;
    }
    return summary.c_str();
}

}  // extern "C"
