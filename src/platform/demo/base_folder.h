// Where the program keeps the player's files: the XDG base folders.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace nova {

// $VARIABLE when it holds an absolute path, else `underHome` in HOME (".local/share",
// ".config"); nothing when neither can be told.
inline std::optional<std::filesystem::path> baseFolder(const char* variable, const char* underHome) {
    const char* set = std::getenv(variable);
    if (set != nullptr && std::filesystem::path(set).is_absolute()) return std::filesystem::path(set);
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return std::nullopt;
    return std::filesystem::path(home) / underHome;
}

}  // namespace nova
