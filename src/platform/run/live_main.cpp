#include "platform/run/live_main.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/audio/sdl_audio.h"
#include "platform/demo/demo_file.h"
#include "platform/demo/demo_load.h"
#include "platform/demo/exit_status.h"
#include "platform/demo/printable.h"
#include "platform/demo/recording.h"
#include "platform/demo/runs_folder.h"
#include "platform/live/live.h"
#include "platform/run/command_line.h"
#include "platform/run/live_options.h"
#include "platform/seam/module_seam.h"
#include "platform/settings/kept_settings.h"
#include "platform/settings/settings.h"
#include "platform/settings/settings_file.h"
#include "platform/terminal/terminal.h"
#ifdef NOVA_HAVE_SDL2
#include "platform/window/window.h"
#endif

namespace nova {

namespace {

int fail(std::string& problem, std::string reason) {
    problem = std::move(reason);
    return kProblemStatus;
}

// What a front-end needs to be chosen: why it cannot be had here (nothing when it can),
// and how it is made, with the settings that are its own (and kept as it changes them).
struct FrontEndKind {
    FrontEndChoice name;  // as the command line asks for it
    std::optional<std::string> (*unavailableReason)();
    std::unique_ptr<FrontEnd> (*make)(KeptSettings&);
};

std::unique_ptr<FrontEnd> makeTerminal(KeptSettings&) { return std::make_unique<TerminalFrontEnd>(); }

#ifdef NOVA_HAVE_SDL2
std::unique_ptr<FrontEnd> makeWindow(KeptSettings& kept) {
    const Settings& settings = kept.settings();
    return std::make_unique<WindowFrontEnd>(WindowOptions{
        settings.windowScale, settings.monitorShape, settings.fullScreen,
        [&kept](bool monitorShape, bool fullScreen) { kept.keepWindowShape(monitorShape, fullScreen); }});
}
#endif

#ifndef NOVA_HAVE_SDL2
std::optional<std::string> noWindowBuilt() { return "this build of the game has no window (SDL2 was missing)"; }
#endif

// The front-ends, in the order an automatic choice tries them. A new front-end is a wing
// of its own, a line here and its lines in the build.
constexpr FrontEndKind kFrontEnds[] = {
    {FrontEndChoice::terminal, &TerminalFrontEnd::unavailableReason, &makeTerminal},
#ifdef NOVA_HAVE_SDL2
    {FrontEndChoice::window, &WindowFrontEnd::unavailableReason, &makeWindow},
#else
    {FrontEndChoice::window, &noWindowBuilt, nullptr},
#endif
};

// The front-end the player asked for; by itself, the first that can be had: the terminal
// the program runs in, or a window when it was started without one (from a desktop's
// menu, say). When none can, every reason why.
std::variant<std::unique_ptr<FrontEnd>, std::string> chooseFrontEnd(FrontEndChoice choice, KeptSettings& kept) {
    std::string reasons;
    for (const FrontEndKind& kind : kFrontEnds) {
        if (choice != FrontEndChoice::automatic && choice != kind.name) continue;
        const auto reason = kind.unavailableReason();
        if (!reason) return kind.make(kept);
        if (choice != FrontEndChoice::automatic) return *reason;
        reasons += (reasons.empty() ? "" : ", and ") + *reason;
    }
    return reasons;
}

// Where a game played is kept: its file claimed in the runs folder, and the recording that
// writes it when no --record FILE does (that file is copied there after the game).
struct KeptRun {
    std::optional<std::filesystem::path> folder;
    std::optional<std::filesystem::path> file;
    std::unique_ptr<Recording> recording;
    std::string notKept;  // why not, told after the game
};

KeptRun keepRun(bool recordHere) {
    KeptRun kept;
    auto folder = runsFolder();
    if (auto* reason = std::get_if<std::string>(&folder)) {
        kept.notKept = std::move(*reason);
        return kept;
    }
    kept.folder = std::get<std::filesystem::path>(folder);
    auto claimed = claimRunFile(*kept.folder, std::chrono::system_clock::now());
    if (auto* reason = std::get_if<std::string>(&claimed)) {
        kept.notKept = std::move(*reason);
        return kept;
    }
    kept.file = std::get<std::filesystem::path>(claimed);
    if (!recordHere) return kept;
    auto opened = Recording::open(kept.file->string());
    if (auto* reason = std::get_if<std::string>(&opened)) {
        kept.notKept = std::move(*reason);
    } else {
        kept.recording = std::get<std::unique_ptr<Recording>>(std::move(opened));
    }
    return kept;
}

// Once the game is over (the front-end has given the screen back): a recording to a file
// of the player's is copied into the folder, and a run that could not be kept says so.
void finishKeptRun(KeptRun& kept, const std::optional<std::string>& recordFile) {
    if (kept.file && recordFile) {
        std::error_code error;
        std::filesystem::copy_file(*recordFile, *kept.file, std::filesystem::copy_options::overwrite_existing, error);
        if (error) kept.notKept = "cannot copy '" + printable(*recordFile) + "' there: " + error.message();
    }
    if (!kept.notKept.empty()) std::fprintf(stderr, "nova-gate: this run was not kept: %s\n", kept.notKept.c_str());
}

// The run's exit status, on the settings kept; a problem that ends it goes to `problem`.
int playLive(const CommandLine& line, const DemoScript* demo, KeptSettings& keptSettings, std::string& problem) {
    const Settings& settings = keptSettings.settings();
    auto chosen = chooseFrontEnd(line.frontEnd, keptSettings);
    if (auto* reason = std::get_if<std::string>(&chosen)) return fail(problem, std::move(*reason));
    auto frontEnd = std::get<std::unique_ptr<FrontEnd>>(std::move(chosen));
    std::unique_ptr<Recording> recording;
    if (line.recordFile) {
        auto opened = Recording::open(*line.recordFile);
        if (auto* reason = std::get_if<std::string>(&opened)) return fail(problem, std::move(*reason));
        recording = std::get<std::unique_ptr<Recording>>(std::move(opened));
    }
    if (demo != nullptr) {
        auto options = liveOptionsFor(settings, line, recording.get(), demo, openSdlAudio);
        keptSettings.listen(options);
        return runLive(*frontEnd, options);
    }
    KeptRun kept = keepRun(recording == nullptr);
    auto options = liveOptionsFor(settings, line, recording ? recording.get() : kept.recording.get(), nullptr, openSdlAudio);
    options.recordingOnlyKept = recording == nullptr;
    keptSettings.listen(options);
    const int status = runLive(*frontEnd, options);
    if (status != kProblemStatus) finishKeptRun(kept, line.recordFile);
    if (kept.file) forgetEmptyRun(*kept.file);
    if (kept.folder) keepNewest(*kept.folder, static_cast<std::size_t>(settings.keptRuns));
    return status;
}

// The run's exit status; a problem that ends it goes to `problem`.
int playLive(const CommandLine& line, const DemoScript* demo, std::string& problem) {
    KeptSettings kept(settingsFile());
    const int status = playLive(line, demo, kept, problem);
    // Once the front-end has given the screen back, where the line stays to be read.
    if (kept.broken()) std::fprintf(stderr, "nova-gate: %s\n", kept.broken()->c_str());
    if (auto reason = kept.notSaved()) std::fprintf(stderr, "nova-gate: the settings were not saved: %s\n", reason->c_str());
    return status;
}

}  // namespace

int playLive(const std::vector<std::string>& arguments, std::string& problem) {
    const auto parsed = parseCommandLine(arguments);
    if (const auto* error = std::get_if<CommandLineError>(&parsed)) return fail(problem, error->problem + " (see nova-gate --help)");
    const auto& line = std::get<CommandLine>(parsed);
    if (!line.replayFile) return playLive(line, nullptr, problem);
    auto file = replayFileFor(*line.replayFile);
    if (auto* reason = std::get_if<std::string>(&file)) return fail(problem, std::move(*reason));
    auto read = loadDemoFile(std::get<std::filesystem::path>(file).string());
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
