/*
 * Looks for a shared module in two places near the running program, loads it and hands back what
 * its entry point gives, or a line saying why it cannot. Both public loaders go through
 * loadEntryPoint, which takes the first place that works and otherwise reports the problem met at
 * the last one. No module is closed again, so the pointers handed out outlive the call.
 */
#include "platform/device_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/printable.h"

namespace nova {

namespace {

// Beside the program in a build tree; under lib/ once installed.
std::vector<std::filesystem::path> modulePlaces(const char* name) {
    std::error_code ignored;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ignored);
    const auto folder = program.parent_path();
    return {folder / name, folder / NOVA_MODULE_FROM_BINARY / name};
}

// The module's entry point of that name, or why it cannot be had.
std::variant<void*, std::string> loadEntryPoint(const char* module, const char* entryPoint) {
    std::string problem = "the program's folder is not known";
    for (const auto& place : modulePlaces(module)) {
        std::error_code ignored;
        if (!std::filesystem::exists(place, ignored)) {
            problem = "'" + printable(place.string()) + "' is missing";
            continue;
        }
        // RTLD_NOW resolves every function the module needs at once, so a missing one fails here
        // with a reason and not in the middle of a run.
        void* loaded = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (loaded == nullptr) {
            problem = printable(dlerror());
            continue;
        }
        if (void* entry = dlsym(loaded, entryPoint)) return entry;
        problem = "'" + printable(place.string()) + "' has no " + entryPoint;
    }
    return problem;
}

}  // namespace

std::variant<LivePlayer, std::string> loadLivePlayer() {
    auto entry = loadEntryPoint("nova-gate-live.so", "nova_play_live");
    if (const auto* problem = std::get_if<std::string>(&entry))
        return "cannot load the terminal and sound part of the game: " + *problem;
    return reinterpret_cast<LivePlayer>(std::get<void*>(entry));
}

std::variant<const FileWriters*, std::string> loadFileWriters() {
    auto entry = loadEntryPoint("nova-gate-files.so", "nova_file_writers");
    if (const auto* problem = std::get_if<std::string>(&entry))
        return "cannot load the part of the game that writes pictures and sound files: " + *problem;
    // Unlike the live player, whose entry point is itself the result, this one is called here and
    // returns the table of writers.
    return reinterpret_cast<decltype(&nova_file_writers)>(std::get<void*>(entry))();
}

}  // namespace nova
