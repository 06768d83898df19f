// The settings file, settings.toml: read at the start of a live run, and written again,
// key by key, when the player changes a choice (the pause menu). A missing file is the
// defaults; a broken one is told in one line and left as it is, the game played on the
// defaults. Keys the game does not know are ignored and kept, so a file written for a
// newer game still serves an older one. Headless runs and exports never read it: a
// trace never depends on it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "platform/settings/settings.h"

namespace nova {

// $XDG_CONFIG_HOME/nova-gate/settings.toml, or ~/.config/nova-gate/settings.toml when
// XDG_CONFIG_HOME is unset or not an absolute path; the problem when neither can be told
// (no HOME).
std::variant<std::filesystem::path, std::string> settingsFile();

struct LoadedSettings {
    Settings settings;                    // the defaults when the file is missing or broken
    std::optional<std::string> problem;   // the file is broken: what, where (without "nova-gate: ")
};

// The settings in `file`. A problem names the file, the line and the key ("… line 3, key
// volume: …") and ends "; playing on the defaults".
LoadedSettings loadSettings(const std::filesystem::path& file);

// Writes into `file` the keys whose values differ between `before` and `after`, and
// nothing else: the file's other keys, known or not, stay as they are (its comments and
// layout do not: the file is written anew). Makes the folder if need be; the file is
// replaced whole (pending_file.h). The problem when it cannot be done, the file then as
// it was; a broken file is never written.
std::optional<std::string> saveChangedSettings(const std::filesystem::path& file, const Settings& before,
                                               const Settings& after);

}  // namespace nova
