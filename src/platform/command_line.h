// The command line: what the player asked for, or the one-line problem with it.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace nova {

struct CommandLine {
    std::optional<std::string> recordFile;
    std::optional<std::string> replayFile;
    std::optional<std::string> exportWav;  // write the replay's sound there, at headless speed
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
