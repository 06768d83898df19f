// The parts of the program that need libraries a headless run never uses live in modules
// of their own, loaded only when a run needs them, so a headless run starts without them:
// - the devices: the terminal, the sound card and the window, with ncurses, SDL2 and all
//   SDL brings, for a live run;
// - the file writers: PNG pictures through libpng and WAV sound through libsndfile (with
//   the codecs it brings), for a screenshot or a WAV export.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/command_line.h"
#include "platform/demo_file.h"
#include "platform/headless.h"

namespace nova {

using LivePlayer = int (*)(const CommandLine* line, const DemoScript* demo);

// What the file writers' module offers.
struct FileWriters {
    // The picture a screenshot request asks for (see screenshot.h).
    std::optional<std::string> (*saveScreenshot)(DemoScript script, const ScreenshotRequest& request);
    // The WAV sink for a target (see wav_sink.h), or why it cannot be opened.
    std::variant<std::unique_ptr<FileSink>, std::string> (*openWav)(const std::string& path);
};

// Each loads its module beside the program (or where it is installed); why not, when it
// cannot.
std::variant<LivePlayer, std::string> loadLivePlayer();
std::variant<const FileWriters*, std::string> loadFileWriters();

}  // namespace nova

// The file writers' module's one entry point, found by name when the module is loaded.
extern "C" const nova::FileWriters* nova_file_writers();
