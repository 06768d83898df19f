// The devices module: the terminal, the sound card and the window, with the libraries they
// need (ncurses, SDL2 and all SDL brings), live in a module of their own that is loaded
// only for a live run. A headless run, a screenshot or an export starts without them.
#pragma once

#include <string>
#include <variant>

#include "platform/command_line.h"
#include "platform/demo_file.h"

namespace nova {

using LivePlayer = int (*)(const CommandLine* line, const DemoScript* demo);

// Loads the module beside the program (or where it is installed); why not, when it cannot.
std::variant<LivePlayer, std::string> loadLivePlayer();

}  // namespace nova
