// Entry point: reads the command line and wires a front-end to the game.
#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cast_sink.h"
#include "platform/checked_output.h"
#include "platform/command_line.h"
#include "platform/demo_file.h"
#include "platform/demo_load.h"
#include "platform/device_module.h"
#include "platform/headless.h"
#include "platform/live.h"
#include "platform/printable.h"
#include "platform/screenshot.h"
#include "platform/wav_sink.h"

namespace {

int fail(const std::string& problem) {
    std::fprintf(stderr, "nova-gate: %s\n", problem.c_str());
    return 2;
}

// Standard output as the headless run, --help and --version write it.
nova::CheckedOutput standardOutput() { return nova::CheckedOutput(stdout, "standard output"); }

// A problem with the output outranks `status`: even a run that ended well reports
// kOutputLostStatus when its text did not all get out.
int finish(nova::CheckedOutput& out, int status) {
    if (const auto problem = out.finish()) {
        std::fprintf(stderr, "nova-gate: %s\n", problem->c_str());
        return nova::kOutputLostStatus;
    }
    return status;
}

// Plays the demo to its end through the sinks asked for, then commits each export file. Needs
// line.replayFile set when a cast is exported, since the cast's title is made from it.
int runHeadless(nova::DemoScript script, const nova::CommandLine& line) {
    // Static because stdout keeps using the buffer after this function returns, up to the flush at
    // exit. setvbuf has to come before anything is written to the stream.
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    std::unique_ptr<nova::WavSink> wav;
    if (line.exportWav) {
        auto opened = nova::WavSink::open(*line.exportWav);
        if (const auto* problem = std::get_if<std::string>(&opened)) return fail(*problem);
        wav = std::get<std::unique_ptr<nova::WavSink>>(std::move(opened));
    }
    std::unique_ptr<nova::CastSink> cast;
    if (line.exportCast) {
        auto opened = nova::CastSink::open(*line.exportCast, nova::castTitle(*line.replayFile), !line.noHold);
        if (const auto* problem = std::get_if<std::string>(&opened)) return fail(*problem);
        cast = std::get<std::unique_ptr<nova::CastSink>>(std::move(opened));
    }
    nova::CheckedOutput out = standardOutput();
    // The sink is always passed, but drops the text when the run is only for an export, so
    // standard output stays empty then.
    const nova::TextSink sink = [&out, &line](std::string_view text) {
        if (line.headless) out.write(text);
    };
    nova::HeadlessOptions options{line.trace, line.dump};
    // The options hold plain pointers; wav and cast keep ownership and are needed again for the
    // commits below.
    if (wav) options.sinks.push_back(wav.get());
    if (cast) options.sinks.push_back(cast.get());
    const nova::EndReason reason = nova::runHeadless(std::move(script), options, sink);
    // Commits come after the run, whatever its end reason. The sound goes first, so a failed cast
    // commit leaves the sound file already committed, and a failed commit returns 2 without
    // reaching finish.
    if (wav) {
        if (const auto problem = wav->commit()) return fail(*problem);
    }
    if (cast) {
        if (const auto problem = cast->commit()) return fail(*problem);
    }
    return finish(out, reason == nova::EndReason::error ? 1 : 0);
}

// The run was ended by a signal and has put everything in order: now the process ends as
// that signal would have ended it, so whoever started the game sees the usual status.
void endAsSignalled(int signo) {
    // The default action has to be back before the raise, or a handler or an ignored signal would
    // let the process live on.
    std::signal(signo, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signo);
    // A blocked signal would merely stay pending after the raise.
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    // Death by a signal skips the flushing that a normal exit does, so all open output streams are
    // written out first.
    std::fflush(nullptr);
    std::raise(signo);
}

}  // namespace

int main(int argc, char** argv) {
    const auto parsed = nova::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* error = std::get_if<nova::CommandLineError>(&parsed))
        return fail(error->problem + " (see nova-gate --help)");
    const auto& line = std::get<nova::CommandLine>(parsed);
    // Answered before any demo is read, so a bad replay file cannot get in the way; with both
    // options given, help wins.
    if (line.help || line.version) {
        nova::CheckedOutput out = standardOutput();
        out.write(line.help ? nova::usageText() : "nova-gate " NOVA_VERSION "\n");
        return finish(out, 0);
    }

    std::optional<nova::DemoScript> demo;
    if (line.replayFile) {
        auto read = nova::loadDemoFile(*line.replayFile);
        if (const auto* problem = std::get_if<std::string>(&read)) return fail(*problem);
        demo = std::get<nova::DemoScript>(std::move(read));
    }
    if (line.screenshot) {
        // This and the headless run below take the demo by dereferencing it, so both need a replay
        // file on the command line.
        if (const auto problem = nova::saveScreenshot(std::move(*demo), *line.screenshot)) return fail(*problem);
        return 0;
    }
    if (line.headless || line.exportWav || line.exportCast) return runHeadless(std::move(*demo), line);

    const auto player = nova::loadLivePlayer();
    if (const auto* problem = std::get_if<std::string>(&player)) return fail(*problem);
    // The player gets borrowed pointers to locals of main, which outlive the call; a null demo
    // means there is nothing to replay.
    const int status = std::get<nova::LivePlayer>(player)(&line, demo ? &*demo : nullptr);
    // Statuses above the base carry a signal number: kSignalStatusBase + SIGINT comes out as
    // SIGINT. The return below still serves if the raised signal does not end the process.
    if (status > nova::kSignalStatusBase) endAsSignalled(status - nova::kSignalStatusBase);
    return status;
}
