/*
 * Finds a shared module on disk, loads it and hands back typed pointers to its functions, or text
 * saying why it could not. Each public loader gives loadEntries a file name, the opening of the
 * error message and a lambda that looks up the entry points. loadEntries turns the folder into
 * candidate places, and loadModule takes the first one that opens and carries the right stamp.
 * Entry points are looked up after that check, since a symbol found by name says nothing of its
 * type.
 */
#include "platform/run/device_module.h"

#include <dlfcn.h>

#include <array>
#include <cstring>

#include "platform/demo/printable.h"

namespace nova {

namespace {

constexpr std::size_t kLongestStampShown = 80;

std::string quoted(const std::filesystem::path& place) { return "'" + printable(place.string()) + "'"; }

// The loader's last error, or a stand-in when it has none.
std::string loaderError() {
    const char* error = dlerror();
    return error != nullptr ? printable(error) : "the loader gave no reason";
}

// Why the module at `handle` is not one this program may call, if it is not.
std::optional<std::string> stampProblem(void* handle, const std::filesystem::path& place) {
    // The match covers the closing zero too, as sizeof counts it, so a stamp that merely begins
    // with this program's is refused.
    const auto* stamp = static_cast<const char*>(dlsym(handle, "nova_module_stamp"));
    if (stamp == nullptr) return quoted(place) + " has no stamp: it is not a module of this game";
    // Compared only as far as they agree, so a shorter symbol is never read past its end.
    if (std::strncmp(stamp, NOVA_MODULE_STAMP, sizeof NOVA_MODULE_STAMP) == 0) return std::nullopt;
    // strnlen stops after 80 characters, which bounds the read as well as the message when the
    // other stamp is longer.
    return quoted(place) + " was built with another version of the game ('" +
           printable(std::string(stamp, strnlen(stamp, kLongestStampShown))) + "', this is '" NOVA_MODULE_STAMP "')";
}

// The entry point of that name in a loaded module, or why there is none.
template <typename Entry>
std::optional<std::string> findEntry(const LoadedModule& module, const char* name, Entry& entry) {
    // The cast is unchecked: Entry is deduced from the field passed in, so each caller must pair a
    // name with the field of its type.
    entry = reinterpret_cast<Entry>(dlsym(module.handle, name));
    if (entry == nullptr) return quoted(module.place) + " has no " + name;
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> programFolder() {
    std::error_code error;
    // The link names the running executable whatever the current folder is; a failure comes back
    // in `error` instead of being thrown.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.empty()) return std::nullopt;
    return program.parent_path();
}

std::vector<std::filesystem::path> modulePlaces(const std::optional<std::filesystem::path>& folder,
                                                std::string_view name) {
    if (!folder || !folder->is_absolute()) return {};
    // The order is the preference. Both places are absolute, so dlopen opens exactly that file and
    // does not search the library folders.
    return {*folder / name, *folder / NOVA_MODULE_FROM_BINARY / name};
}

std::variant<LoadedModule, std::string> loadModule(const std::vector<std::filesystem::path>& places) {
    if (places.empty()) return std::string("the program's folder is not known");
    std::string problems;
    for (const auto& place : places) {
        // Two absent places read "'A' is missing; 'B' is missing".
        if (!problems.empty()) problems += "; ";
        std::error_code ignored;
        if (!std::filesystem::exists(place, ignored)) {
            problems += quoted(place) + " is missing";
            continue;
        }
        // RTLD_NOW makes an unresolved function fail here, with a reason, not at its first call in
        // mid-run. RTLD_LOCAL keeps the module's symbols, such as the stamp each one defines, out
        // of later lookups.
        void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            problems += loaderError();
            continue;
        }
        if (const auto problem = stampProblem(handle, place)) {
            // The text is a copy, so it outlives the stamp, which dlclose may unmap.
            problems += *problem;
            dlclose(handle);
            continue;
        }
        // The handle stays open, because the entry points taken from it are valid only while the
        // module is loaded.
        return LoadedModule{handle, place};
    }
    return problems;
}

namespace {

// The module `fileName` from the program's folder, with its entry points found by `find`
// (which fills them in and answers each one's problem), or why not, after `cannot`.
template <typename Entries, typename Find>
std::variant<Entries, std::string> loadEntries(const std::optional<std::filesystem::path>& folder, const char* fileName,
                                               const std::string& cannot, Find find) {
    const auto loaded = loadModule(modulePlaces(folder, fileName));
    if (const auto* problem = std::get_if<std::string>(&loaded)) return cannot + *problem;
    Entries entries;
    // All lookups have run by the time the loop starts, yet just the first failure is told;
    // entries are returned only when every pointer was found.
    for (const auto& problem : find(std::get<LoadedModule>(loaded), entries))
        if (problem) return cannot + *problem;
    return entries;
}

}  // namespace

std::variant<LivePlayer, std::string> loadLivePlayer(const std::optional<std::filesystem::path>& folder) {
    return loadEntries<LivePlayer>(folder, "nova-gate-live.so", "cannot load the terminal and sound part of the game: ",
                                   [](const LoadedModule& module, LivePlayer& player) {
                                       return std::array{findEntry(module, "nova_play_live", player.play)};
                                   });
}

std::variant<PngWriters, std::string> loadPngWriters(const std::optional<std::filesystem::path>& folder) {
    return loadEntries<PngWriters>(folder, "nova-gate-png.so",
                                   "cannot load the part of the game that writes pictures and compresses demos: ",
                                   [](const LoadedModule& module, PngWriters& writers) {
                                       return std::array{findEntry(module, "nova_write_png", writers.writePng),
                                                         findEntry(module, "nova_compress_zlib", writers.compressZlib)};
                                   });
}

std::variant<WavWriters, std::string> loadWavWriters(const std::optional<std::filesystem::path>& folder) {
    return loadEntries<WavWriters>(folder, "nova-gate-wav.so", "cannot load the part of the game that writes sound files: ",
                                   [](const LoadedModule& module, WavWriters& writers) {
                                       // Braces evaluate left to right, so with write and close
                                       // both absent the message names nova_wav_write. The array's
                                       // length follows from the list, so another entry needs only
                                       // its line here and its field.
                                       return std::array{findEntry(module, "nova_wav_open", writers.open),
                                                         findEntry(module, "nova_wav_write", writers.write),
                                                         findEntry(module, "nova_wav_close", writers.close)};
                                   });
}

std::variant<VideoWriters, std::string> loadVideoWriters(const std::optional<std::filesystem::path>& folder) {
    return loadEntries<VideoWriters>(folder, "nova-gate-video.so", "cannot load the part of the game that writes videos: ",
                                     [](const LoadedModule& module, VideoWriters& writers) {
                                         return std::array{findEntry(module, "nova_video_open", writers.open),
                                                           findEntry(module, "nova_video_picture", writers.picture),
                                                           findEntry(module, "nova_video_sound", writers.sound),
                                                           findEntry(module, "nova_video_close", writers.close)};
                                     });
}

}  // namespace nova
