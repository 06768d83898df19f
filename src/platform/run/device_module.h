// The parts of the program that need libraries a headless run never uses live in modules
// of their own, loaded only when a run needs them, so a headless run starts without them:
// - the devices: the terminal, the sound card and the window, with ncurses, SDL2 and all
//   SDL brings, for a live run;
// - the PNG writer: pictures through libpng, for a screenshot, and the zlib it brings,
//   for a share link;
// - the WAV writer: sound through libsndfile (with the codecs it brings, which a picture
//   never needs), for a WAV export;
// - the video writer: FFmpeg's libraries with the many codecs and the X client libraries
//   Debian's build of them brings, for a video export alone.
// Only plain data crosses (module_seam.h), and a module is called only once its stamp
// says it was built with this program.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/seam/module_seam.h"

namespace nova {

struct LivePlayer {
    decltype(&nova_play_live) play = nullptr;
};

// The running program's folder, when the system can say it.
std::optional<std::filesystem::path> programFolder();

// Where the module `name` is looked for: beside the program in a build tree, under lib/
// once installed. Nowhere when the program's folder is unknown or not absolute, as a
// relative place would be found from whatever folder the program was started in.
std::vector<std::filesystem::path> modulePlaces(const std::optional<std::filesystem::path>& folder,
                                                std::string_view name);

// A module loaded from the first of `places` that holds one with this program's stamp,
// or why none did: each place tried with its own reason.
struct LoadedModule {
    void* handle = nullptr;
    std::filesystem::path place;
};
std::variant<LoadedModule, std::string> loadModule(const std::vector<std::filesystem::path>& places);

// Each loads its module from the places of the program's folder; why not, when it cannot.
std::variant<LivePlayer, std::string> loadLivePlayer(const std::optional<std::filesystem::path>& folder = programFolder());
std::variant<PngWriters, std::string> loadPngWriters(const std::optional<std::filesystem::path>& folder = programFolder());
std::variant<WavWriters, std::string> loadWavWriters(const std::optional<std::filesystem::path>& folder = programFolder());
std::variant<VideoWriters, std::string> loadVideoWriters(const std::optional<std::filesystem::path>& folder = programFolder());

}  // namespace nova
