#include "platform/device_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <vector>

#include "platform/printable.h"

namespace nova {

namespace {

constexpr const char* kModuleName = "nova-gate-live.so";
constexpr const char* kEntryPoint = "nova_play_live";

// Beside the program in a build tree; under lib/ once installed.
std::vector<std::filesystem::path> modulePlaces() {
    std::error_code ignored;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ignored);
    const auto folder = program.parent_path();
    return {folder / kModuleName, folder / NOVA_MODULE_FROM_BINARY / kModuleName};
}

}  // namespace

std::variant<LivePlayer, std::string> loadLivePlayer() {
    std::string problem = "the program's folder is not known";
    for (const auto& place : modulePlaces()) {
        std::error_code ignored;
        if (!std::filesystem::exists(place, ignored)) {
            problem = "'" + printable(place.string()) + "' is missing";
            continue;
        }
        void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            problem = printable(dlerror());
            continue;
        }
        if (void* entry = dlsym(module, kEntryPoint)) return reinterpret_cast<LivePlayer>(entry);
        problem = "'" + printable(place.string()) + "' has no " + kEntryPoint;
    }
    return "cannot load the terminal and sound part of the game: " + problem;
}

}  // namespace nova
