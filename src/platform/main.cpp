// Entry point: reads the command line and wires a front-end to the game.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/demo_file.h"
#include "platform/headless.h"
#include "platform/live.h"
#include "platform/terminal.h"
#include "platform/wav_sink.h"

namespace {

constexpr std::size_t kMaxDemoBytes = 256U << 20;  // far beyond any game; keeps a hostile file bounded

int fail(const std::string& problem) {
    std::fprintf(stderr, "nova-gate: %s\n", problem.c_str());
    return 2;
}

std::variant<nova::DemoScript, std::string> readDemo(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return "cannot read demo file '" + path + "': " + std::strerror(errno);
    std::string text;
    char buffer[65536];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(file.gcount()));
        if (text.size() > kMaxDemoBytes) return "demo file '" + path + "' is too large";
    }
    if (file.bad()) return "cannot read demo file '" + path + "'";
    auto parsed = nova::parseDemo(text);
    if (const auto* error = std::get_if<nova::DemoError>(&parsed)) {
        return "demo file '" + path + "', line " + std::to_string(error->line) + ": " + error->problem + ": '" +
               error->token + "'";
    }
    return std::get<nova::DemoScript>(std::move(parsed));
}

int runHeadless(nova::DemoScript script, const nova::CommandLine& line) {
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    const nova::TextSink out = [&line](std::string_view text) {
        if (line.headless) std::fwrite(text.data(), 1, text.size(), stdout);
    };
    std::unique_ptr<nova::WavSink> wav;
    if (line.exportWav) {
        auto opened = nova::WavSink::open(*line.exportWav);
        if (const auto* problem = std::get_if<std::string>(&opened)) return fail(*problem);
        wav = std::get<std::unique_ptr<nova::WavSink>>(std::move(opened));
    }
    nova::HeadlessOptions options{line.trace, line.dump};
    if (wav) options.sinks.push_back(wav.get());
    const nova::EndReason reason = nova::runHeadless(std::move(script), options, out);
    std::fflush(stdout);
    if (wav) {
        if (const auto problem = wav->commit()) return fail(*problem);
    }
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
        auto read = readDemo(*line.replayFile);
        if (const auto* problem = std::get_if<std::string>(&read)) return fail(*problem);
        demo = std::get<nova::DemoScript>(std::move(read));
    }
    if (line.headless || line.exportWav) return runHeadless(std::move(*demo), line);

    if (const auto reason = nova::Terminal::unavailableReason()) return fail(*reason);
    std::FILE* record = nullptr;
    bool recordExisted = false;
    if (line.recordFile) {
        std::error_code ignored;
        recordExisted = std::filesystem::exists(*line.recordFile, ignored);
        if (std::filesystem::is_directory(*line.recordFile, ignored))
            return fail("cannot write demo file '" + *line.recordFile + "': it is a directory");
        record = std::fopen(line.recordFile->c_str(), "a");
        if (record == nullptr) return fail("cannot write demo file '" + *line.recordFile + "': " + std::strerror(errno));
    }
    const int status = nova::runLive({record, demo ? &*demo : nullptr, line.mute});
    if (status == 2 && record != nullptr) {
        std::fclose(record);
        if (!recordExisted) std::remove(line.recordFile->c_str());
        return status;
    }
    if (record != nullptr && std::fclose(record) != 0) {
        std::fprintf(stderr, "nova-gate: writing demo file '%s' failed\n", line.recordFile->c_str());
        return status == 0 ? 1 : status;
    }
    return status;
}
