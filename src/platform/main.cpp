// Entry point: reads the command line and wires a front-end to the game.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/demo_file.h"
#include "platform/demo_load.h"
#include "platform/headless.h"
#include "platform/live.h"
#include "platform/printable.h"
#include "platform/terminal.h"

namespace {

int fail(const std::string& problem) {
    std::fprintf(stderr, "nova-gate: %s\n", problem.c_str());
    return 2;
}

int runHeadless(nova::DemoScript script, const nova::CommandLine& line) {
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    const nova::TextSink out = [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); };
    const nova::EndReason reason = nova::runHeadless(std::move(script), {line.trace, line.dump}, out);
    std::fflush(stdout);
    return reason == nova::EndReason::error ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto parsed = nova::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* error = std::get_if<nova::CommandLineError>(&parsed))
        return fail(error->problem + " (see nova-gate --help)");
    const auto& line = std::get<nova::CommandLine>(parsed);
    if (line.help) {
        std::fputs(nova::usageText().c_str(), stdout);
        return 0;
    }
    if (line.version) {
        std::printf("nova-gate %s\n", NOVA_VERSION);
        return 0;
    }

    std::optional<nova::DemoScript> demo;
    if (line.replayFile) {
        auto read = nova::loadDemoFile(*line.replayFile);
        if (const auto* problem = std::get_if<std::string>(&read)) return fail(*problem);
        demo = std::get<nova::DemoScript>(std::move(read));
    }
    if (line.headless) return runHeadless(std::move(*demo), line);

    if (const auto reason = nova::Terminal::unavailableReason()) return fail(*reason);
    std::FILE* record = nullptr;
    bool recordExisted = false;
    if (line.recordFile) {
        std::error_code ignored;
        recordExisted = std::filesystem::exists(*line.recordFile, ignored);
        if (std::filesystem::is_directory(*line.recordFile, ignored))
            return fail("cannot write demo file '" + nova::printable(*line.recordFile) + "': it is a directory");
        record = std::fopen(line.recordFile->c_str(), "a");
        if (record == nullptr)
            return fail("cannot write demo file '" + nova::printable(*line.recordFile) + "': " + std::strerror(errno));
    }
    const int status = nova::runLive({record, demo ? &*demo : nullptr, line.mute});
    if (status == 2 && record != nullptr) {
        std::fclose(record);
        if (!recordExisted) std::remove(line.recordFile->c_str());
        return status;
    }
    if (record != nullptr && std::fclose(record) != 0) {
        std::fprintf(stderr, "nova-gate: writing demo file '%s' failed\n", nova::printable(*line.recordFile).c_str());
        return status == 0 ? 1 : status;
    }
    return status;
}
