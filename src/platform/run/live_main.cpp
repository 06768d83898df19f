#include "platform/run/live_main.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/run/command_line.h"
#include "platform/demo/demo_file.h"
#include "platform/demo/demo_load.h"
#include "platform/live/live.h"
#include "platform/seam/module_seam.h"
#include "platform/demo/recording.h"
#include "platform/audio/sdl_audio.h"
#include "platform/terminal/terminal.h"
#ifdef NOVA_HAVE_SDL2
#include "platform/window/window.h"
#endif

namespace nova {

namespace {

constexpr int kProblemStatus = 2;

int fail(std::string& problem, std::string reason) {
    problem = std::move(reason);
    return kProblemStatus;
}

// The front-end the player asked for; by itself, the terminal the program runs in, or a
// window when it was started without one (from a desktop's menu, say).
std::variant<std::unique_ptr<FrontEnd>, std::string> chooseFrontEnd(FrontEndChoice choice) {
    const auto noTerminal = TerminalFrontEnd::unavailableReason();
#ifdef NOVA_HAVE_SDL2
    const auto noWindow = WindowFrontEnd::unavailableReason();
#else
    const std::optional<std::string> noWindow = "this build of the game has no window (SDL2 was missing)";
#endif
    if (choice == FrontEndChoice::automatic && noTerminal && !noWindow) choice = FrontEndChoice::window;
    if (choice == FrontEndChoice::window) {
        if (noWindow) return *noWindow;
#ifdef NOVA_HAVE_SDL2
        return std::make_unique<WindowFrontEnd>();
#endif
    }
    if (noTerminal) {
        if (choice == FrontEndChoice::automatic) return *noTerminal + ", and " + *noWindow;
        return *noTerminal;
    }
    return std::make_unique<TerminalFrontEnd>();
}

// The run's exit status; a problem that ends it goes to `problem`.
int playLive(const CommandLine& line, const DemoScript* demo, std::string& problem) {
    auto chosen = chooseFrontEnd(line.frontEnd);
    if (auto* reason = std::get_if<std::string>(&chosen)) return fail(problem, std::move(*reason));
    auto frontEnd = std::get<std::unique_ptr<FrontEnd>>(std::move(chosen));
    std::unique_ptr<Recording> recording;
    if (line.recordFile) {
        auto opened = Recording::open(*line.recordFile);
        if (auto* reason = std::get_if<std::string>(&opened)) return fail(problem, std::move(*reason));
        recording = std::get<std::unique_ptr<Recording>>(std::move(opened));
    }
    LiveOptions options;
    options.recording = recording.get();
    options.replay = demo;
    options.mute = line.mute;
    options.openAudio = openSdlAudio;
    options.speedKey = line.speedKey;
    options.pacePercent = line.pacePercent;
    options.holdInstants = !line.noHold;
    return runLive(*frontEnd, options);
}

}  // namespace

int playLive(const std::vector<std::string>& arguments, std::string& problem) {
    const auto parsed = parseCommandLine(arguments);
    if (const auto* error = std::get_if<CommandLineError>(&parsed)) return fail(problem, error->problem + " (see nova-gate --help)");
    const auto& line = std::get<CommandLine>(parsed);
    if (!line.replayFile) return playLive(line, nullptr, problem);
    auto read = loadDemoFile(*line.replayFile);
    if (auto* reason = std::get_if<std::string>(&read)) return fail(problem, std::move(*reason));
    const auto demo = std::get<DemoScript>(std::move(read));
    return playLive(line, &demo, problem);
}

}  // namespace nova

extern "C" {

const char nova_module_stamp[] = NOVA_MODULE_STAMP;

int nova_play_live(int argc, const char* const* argv, char* message, std::size_t messageSize) {
    return nova::seam::guarded(message, messageSize, [&] {
        std::string problem;
        const int status = nova::playLive(std::vector<std::string>(argv + 1, argv + argc), problem);
        nova::seam::writeMessage(message, messageSize, problem);
        return status;
    });
}

}  // extern "C"
