// Entry point of the page: the page's script starts it with the same command line as the
// native game (--record FILE, --replay FILE, --speed N, --pace PERCENT, --no-hold, --mute;
// the files live in the page's memory) and is told how the run ended. The live runner
// plays it, as it plays the terminal.
#include <emscripten.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/demo/demo_file.h"
#include "platform/demo/demo_load.h"
#include "platform/demo/exit_status.h"
#include "platform/demo/recording.h"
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
// clang-format on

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
    auto font = nova::loadCp437Font();
    if (const auto* problem = std::get_if<nova::FontError>(&font)) return fail(problem->problem);
    nova::PageFrontEnd page(std::get<nova::Cp437Font>(font));
    const int status =
        nova::runLive(page, nova::liveOptionsFor(line, recording.get(), demo ? &*demo : nullptr, nova::openPageAudio));
    page_ended(status);
    return status;
}
