#include "platform/live_main.h"

#include <cstdio>
#include <memory>

#include "platform/live.h"
#include "platform/recording.h"
#include "platform/sdl_audio.h"
#include "platform/terminal.h"

namespace nova {

namespace {

int fail(const std::string& problem) {
    std::fprintf(stderr, "nova-gate: %s\n", problem.c_str());
    return 2;
}

}  // namespace

int playLive(const CommandLine& line, const DemoScript* demo) {
    if (const auto reason = TerminalFrontEnd::unavailableReason()) return fail(*reason);
    std::unique_ptr<Recording> recording;
    if (line.recordFile) {
        auto opened = Recording::open(*line.recordFile);
        if (const auto* problem = std::get_if<std::string>(&opened)) return fail(*problem);
        recording = std::get<std::unique_ptr<Recording>>(std::move(opened));
    }
    TerminalFrontEnd terminal;
    LiveOptions options;
    options.recording = recording.get();
    options.replay = demo;
    options.mute = line.mute;
    options.openAudio = openSdlAudio;
    options.speedKey = line.speedKey;
    options.pacePercent = line.pacePercent;
    options.holdInstants = !line.noHold;
    return runLive(terminal, options);
}

}  // namespace nova

extern "C" int nova_play_live(const nova::CommandLine* line, const nova::DemoScript* demo) {
    return nova::playLive(*line, demo);
}
