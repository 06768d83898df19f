// Wing run/: the program and the modules' entry points, the command line, the choice of front-end.
// Entry point: reads the command line and wires a front-end to the game.
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/demo/checked_output.h"
#include "platform/demo/demo_file.h"
#include "platform/demo/demo_load.h"
#include "platform/demo/exit_status.h"
#include "platform/demo/headless.h"
#include "platform/demo/runs_folder.h"
#include "platform/export/cast_sink.h"
#include "platform/export/video_sink.h"
#include "platform/export/share_link.h"
#include "platform/export/wav_sink.h"
#include "platform/pixels/screenshot.h"
#include "platform/run/command_line.h"
#include "platform/run/device_module.h"
#include "platform/seam/module_seam.h"

namespace {

int fail(const std::string& problem) {
    std::fprintf(stderr, "nova-gate: %s\n", problem.c_str());
    return nova::kProblemStatus;
}

// Standard output as the headless run, --help and --version write it.
nova::CheckedOutput standardOutput() { return nova::CheckedOutput(stdout, "standard output"); }

int finish(nova::CheckedOutput& out, int status) {
    if (const auto problem = out.finish()) {
        std::fprintf(stderr, "nova-gate: %s\n", problem->c_str());
        return nova::kOutputLostStatus;
    }
    return status;
}

// The file sinks the command line asks for, opened; the one-line problem of the first that
// cannot be.
std::variant<std::vector<std::unique_ptr<nova::FileSink>>, std::string> openFileSinks(const nova::CommandLine& line) {
    std::vector<std::unique_ptr<nova::FileSink>> sinks;
    const int volume = line.volumePercent.value_or(nova::kFullVolume);
    if (line.exportWav) {
        const auto writers = nova::loadWavWriters();
        if (const auto* problem = std::get_if<std::string>(&writers)) return *problem;
        auto opened = nova::WavSink::open(*line.exportWav, std::get<nova::WavWriters>(writers), volume);
        if (auto* problem = std::get_if<std::string>(&opened)) return std::move(*problem);
        sinks.push_back(std::get<std::unique_ptr<nova::WavSink>>(std::move(opened)));
    }
    if (line.exportVideo) {
        const auto writers = nova::loadVideoWriters();
        if (const auto* problem = std::get_if<std::string>(&writers)) return *problem;
        const nova::VideoRequest request{*line.exportVideo, line.videoScale.value_or(nova::kDefaultVideoScale),
                                         !line.noHold, volume, ::isatty(STDERR_FILENO) == 1};
        auto opened = nova::VideoSink::open(request, std::get<nova::VideoWriters>(writers));
        if (auto* problem = std::get_if<std::string>(&opened)) return std::move(*problem);
        sinks.push_back(std::get<std::unique_ptr<nova::VideoSink>>(std::move(opened)));
    }
    if (line.exportCast) {
        auto opened = nova::CastSink::open(*line.exportCast, nova::castTitle(*line.replayFile), !line.noHold);
        if (auto* problem = std::get_if<std::string>(&opened)) return std::move(*problem);
        sinks.push_back(std::get<std::unique_ptr<nova::CastSink>>(std::move(opened)));
    }
    return sinks;
}

int runHeadless(nova::DemoScript script, const nova::CommandLine& line) {
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    auto opened = openFileSinks(line);
    if (const auto* problem = std::get_if<std::string>(&opened)) return fail(*problem);
    const auto& files = std::get<std::vector<std::unique_ptr<nova::FileSink>>>(opened);
    nova::CheckedOutput out = standardOutput();
    const nova::TextSink sink = [&out, &line](std::string_view text) {
        if (line.headless) out.write(text);
    };
    nova::HeadlessOptions options{line.trace, line.dump};
    for (const auto& file : files) options.sinks.push_back(file.get());
    const nova::EndReason reason = nova::runHeadless(std::move(script), options, sink);
    for (const auto& file : files) {
        if (const auto problem = file->commit()) return fail(*problem);
    }
    return finish(out, reason == nova::EndReason::error ? nova::kLimitBrokenStatus : nova::kPlayedStatus);
}

// The screen at one poll as a picture, through the PNG module.
int saveScreenshot(nova::DemoScript script, const nova::ScreenshotRequest& request) {
    const auto writers = nova::loadPngWriters();
    if (const auto* problem = std::get_if<std::string>(&writers)) return fail(*problem);
    if (const auto problem = nova::saveScreenshot(std::move(script), request, std::get<nova::PngWriters>(writers)))
        return fail(*problem);
    return nova::kPlayedStatus;
}

// The run was ended by a signal and has put everything in order: now the process ends as
// that signal would have ended it, so whoever started the game sees the usual status.
void endAsSignalled(int signo) {
    std::signal(signo, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signo);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::fflush(nullptr);
    std::raise(signo);
}

// A person plays or watches: the live module reads the same words and does the rest.
int playLive(int argc, char** argv) {
    const auto player = nova::loadLivePlayer();
    if (const auto* problem = std::get_if<std::string>(&player)) return fail(*problem);
    char message[nova::seam::kMessageSize] = "";
    const int status = std::get<nova::LivePlayer>(player).play(argc, argv, message, sizeof message);
    if (message[0] != '\0') std::fprintf(stderr, "nova-gate: %s\n", message);
    if (status > nova::kSignalStatusBase) endAsSignalled(status - nova::kSignalStatusBase);
    return status;
}

// The runs kept, newest first: read from the folder, no device needed.
int listRuns() {
    const auto folder = nova::runsFolder();
    if (const auto* problem = std::get_if<std::string>(&folder)) return fail(*problem);
    nova::CheckedOutput out = standardOutput();
    out.write(nova::runsListing(std::get<std::filesystem::path>(folder)));
    return finish(out, nova::kPlayedStatus);
}

// Why a step failed, beside the text it would have made.
struct Problem {
    std::string text;
};

// `text` compressed in the zlib format through the PNG module, or the problem.
std::variant<std::string, Problem> compressed(std::string_view text) {
    const auto writers = nova::loadPngWriters();
    if (const auto* problem = std::get_if<std::string>(&writers)) return Problem{*problem};
    std::string packed(nova::zlibRoom(text.size()), '\0');
    std::size_t length = packed.size();
    char message[nova::seam::kMessageSize] = "";
    if (std::get<nova::PngWriters>(writers).compressZlib(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                                          reinterpret_cast<unsigned char*>(packed.data()), &length,
                                                          message, sizeof message) != nova_ok)
        return Problem{std::string("cannot compress the demo: ") + message};
    packed.resize(length);
    return packed;
}

// The link to the page that holds the whole demo, once the demo reads as one.
int printShareLink(const nova::CommandLine& line) {
    const std::string page = nova::pageAddress(line.pageAddress, std::getenv(nova::kPageAddressVariable));
    if (const auto problem = nova::pageAddressProblem(page)) return fail(*problem);
    const auto file = nova::replayFileFor(*line.shareLink);
    if (const auto* problem = std::get_if<std::string>(&file)) return fail(*problem);
    const auto demo = nova::loadDemoText(std::get<std::filesystem::path>(file).string());
    if (const auto* problem = std::get_if<std::string>(&demo)) return fail(*problem);
    const auto packed = compressed(std::get<nova::DemoText>(demo).text);
    if (const auto* problem = std::get_if<Problem>(&packed)) return fail(problem->text);
    nova::CheckedOutput out = standardOutput();
    out.write(nova::shareLink(page, std::get<std::string>(packed)) + "\n");
    return finish(out, nova::kPlayedStatus);
}

}  // namespace

int main(int argc, char** argv) {
    const auto parsed = nova::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* error = std::get_if<nova::CommandLineError>(&parsed))
        return fail(error->problem + " (see nova-gate --help)");
    auto line = std::get<nova::CommandLine>(parsed);
    if (line.help || line.version) {
        nova::CheckedOutput out = standardOutput();
        out.write(line.help ? nova::usageText() : "nova-gate " NOVA_VERSION "\n");
        return finish(out, nova::kPlayedStatus);
    }
    if (line.listRuns) return listRuns();
    if (line.shareLink) return printShareLink(line);
    if (!line.screenshot && !line.headless && !line.exportWav && !line.exportCast && !line.exportVideo)
        return playLive(argc, argv);

    // Every run without a person needs a demo (parseCommandLine makes sure): a file, or a kept run.
    auto file = nova::replayFileFor(*line.replayFile);
    if (const auto* problem = std::get_if<std::string>(&file)) return fail(*problem);
    line.replayFile = std::get<std::filesystem::path>(file).string();
    auto read = nova::loadDemoFile(*line.replayFile);
    if (const auto* problem = std::get_if<std::string>(&read)) return fail(*problem);
    auto demo = std::get<nova::DemoScript>(std::move(read));
    if (line.screenshot) return saveScreenshot(std::move(demo), *line.screenshot);
    return runHeadless(std::move(demo), line);
}
