/*
 * Picks a front-end, opens the recording if one is wanted, and plays a single live run with both.
 * Control enters through the C entry point, which only turns its pointer into a reference. Each
 * step hands back either an object or a problem text, and a problem ends the run with status 2
 * before anything is played. The front-end and the recording belong to playLive and last until the
 * run returns.
 */
#include "platform/live_main.h"

#include <cstdio>
#include <memory>

#include "platform/live.h"
#include "platform/recording.h"
#include "platform/sdl_audio.h"
#include "platform/terminal.h"
#ifdef NOVA_HAVE_SDL2
#include "platform/window.h"
#endif

namespace nova {

namespace {

int fail(const std::string& problem) {
    std::fprintf(stderr, "nova-gate: %s\n", problem.c_str());
    return 2;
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
    // Only an automatic choice is changed here: without a terminal but with a window available it
    // becomes a window. An explicit request is never switched to the other kind.
    if (choice == FrontEndChoice::automatic && noTerminal && !noWindow) choice = FrontEndChoice::window;
    if (choice == FrontEndChoice::window) {
        if (noWindow) return *noWindow;
#ifdef NOVA_HAVE_SDL2
        return std::make_unique<WindowFrontEnd>();
#endif
    }
    if (noTerminal) {
        // Reaching this with an automatic choice means the window is unavailable too, or the
        // choice would have changed above, so noWindow holds a text to join on.
        if (choice == FrontEndChoice::automatic) return *noTerminal + ", and " + *noWindow;
        return *noTerminal;
    }
    return std::make_unique<TerminalFrontEnd>();
}

}  // namespace

int playLive(const CommandLine& line, const DemoScript* demo) {
    auto chosen = chooseFrontEnd(line.frontEnd);
    if (const auto* reason = std::get_if<std::string>(&chosen)) return fail(*reason);
    auto frontEnd = std::get<std::unique_ptr<FrontEnd>>(std::move(chosen));
    std::unique_ptr<Recording> recording;
    if (line.recordFile) {
        auto opened = Recording::open(*line.recordFile);
        if (const auto* problem = std::get_if<std::string>(&opened)) return fail(*problem);
        recording = std::get<std::unique_ptr<Recording>>(std::move(opened));
    }
    LiveOptions options;
    // Borrowed pointer, null when nothing is recorded; the unique_ptr above must outlive runLive.
    options.recording = recording.get();
    options.replay = demo;
    options.mute = line.mute;
    options.openAudio = openSdlAudio;
    options.speedKey = line.speedKey;
    options.pacePercent = line.pacePercent;
    options.holdInstants = !line.noHold;
    return runLive(*frontEnd, options);
}

}  // namespace nova

extern "C" int nova_play_live(const nova::CommandLine* line, const nova::DemoScript* demo) {
    return nova::playLive(*line, demo);
}
