// A live run as the command line asks for it: the front-end chosen, the demo read, the
// recording opened, the run played. Built into the devices module (device_module.h), so
// that a headless run never loads the terminal, sound or window libraries; the program
// hands it the command line's words only (nova_play_live, module_seam.h).
#pragma once

#include <string>
#include <vector>

namespace nova {

// The exit status of the run (see runLive) for the command line's words (without the
// program's name); a problem that ends the run goes to `problem`.
int playLive(const std::vector<std::string>& arguments, std::string& problem);

}  // namespace nova
