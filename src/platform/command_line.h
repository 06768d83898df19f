// The command line: what the player asked for, or the one-line problem with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace nova {

// `--screenshot POLL FILE`: the screen at the replay's poll POLL (from 1) as a PNG.
struct ScreenshotRequest {
    std::uint64_t poll = 0;
    std::string file;
};

struct CommandLine {
    std::optional<std::string> recordFile;
    std::optional<std::string> replayFile;
    std::optional<std::string> exportWav;  // write the replay's sound there, at headless speed
    std::optional<ScreenshotRequest> screenshot;
    bool headless = false;
    bool trace = false;
    bool dump = false;
    bool mute = false;
    bool help = false;
    bool version = false;
};

struct CommandLineError {
    std::string problem;
};

std::variant<CommandLine, CommandLineError> parseCommandLine(const std::vector<std::string>& arguments);

std::string usageText();

}  // namespace nova
