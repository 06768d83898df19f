// A live run as the command line asks for it: the front-end chosen, the recording opened,
// the run played. Built into the devices module (device_module.h), so that a headless run
// never loads the terminal, sound or window libraries.
#pragma once

#include "platform/command_line.h"
#include "platform/demo_file.h"

namespace nova {

// The exit status of the run (see runLive); problems are told on standard error.
int playLive(const CommandLine& line, const DemoScript* demo);

}  // namespace nova

// The module's one entry point, found by name when the module is loaded.
extern "C" int nova_play_live(const nova::CommandLine* line, const nova::DemoScript* demo);
