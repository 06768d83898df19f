// The command line: what the player asked for, or the one-line problem with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "console/volume.h"
#include "platform/pixels/screenshot.h"
#include "platform/settings/settings.h"

namespace nova {

// Where a person plays or watches: the terminal the program runs in, or a window of its own.
// Chosen by itself, the terminal when there is one, else the window when there is a display.
enum class FrontEndChoice { automatic, terminal, window };

// A video's pixels to one of the VGA picture's, across and down (--video-scale).
inline constexpr int kDefaultVideoScale = 2;
inline constexpr int kLargestVideoScale = 4;

struct CommandLine {
    std::optional<std::string> recordFile;
    std::optional<std::string> replayFile;  // a file, or a kept run: "last" or its number
    std::optional<std::string> exportWav;  // write the replay's sound there, at headless speed
    std::optional<std::string> exportCast;  // write the replay as a terminal recording there
    std::optional<std::string> exportVideo;  // write the replay as a video there
    std::optional<int> videoScale;           // the video's pixels to one of the VGA picture's
    std::optional<std::string> shareLink;  // print a link to the page holding this demo (a file or a kept run)
    std::optional<std::string> pageAddress;  // the page the link opens
    std::optional<ScreenshotRequest> screenshot;
    int speedKey = 0;           // 1-9: answers the title screen's question; 0: the player does
    // Given, these win over the settings file for this run (live_options.h).
    std::optional<int> pacePercent;    // the real length of a pause step, in percent of the standard
    std::optional<int> volumePercent;  // the sound's level, in percent of the game's own
    FrontEndChoice frontEnd = FrontEndChoice::automatic;
    bool headless = false;
    bool trace = false;
    bool dump = false;
    bool mute = false;
    bool noHold = false;  // pictures drawn and wiped at once stay unseen, as on the PC
    bool originalKeys = false;  // the arrow keys do not steer, whatever the settings say
    bool listRuns = false;  // list the runs kept in the runs folder
    bool help = false;
    bool version = false;
};

struct CommandLineError {
    std::string problem;
};

std::variant<CommandLine, CommandLineError> parseCommandLine(const std::vector<std::string>& arguments);

std::string usageText();

}  // namespace nova
