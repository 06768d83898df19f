// The settings of a live run: read from their file at its start, and the pause menu's
// changes written back as they are made. Only the choices that changed are written, so an
// option of the command line (--pace, say) is not made lasting by another choice (the
// volume). A file that was broken at the start is never written in that run.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "platform/live/live.h"
#include "platform/settings/settings.h"

namespace nova {

class KeptSettings {
public:
    // Reads `file` (settingsFile(): the file, or why there is none).
    explicit KeptSettings(std::variant<std::filesystem::path, std::string> file);
    KeptSettings(const KeptSettings&) = delete;  // the run's listeners hold on to it
    KeptSettings& operator=(const KeptSettings&) = delete;

    const Settings& settings() const { return settings_; }
    // What is wrong with the file, to be told once ("nova-gate: " before it): the run plays
    // on the defaults.
    const std::optional<std::string>& broken() const { return broken_; }

    // Listens to the menu of the run that starts with `options` (the settings as the command
    // line overlaid them): each change is written at once.
    void listen(LiveOptions& options);
    // The window's keys switched its shape or the full screen: written at once too.
    void keepWindowShape(bool monitorShape, bool fullScreen);
    // After the game: why a change was not written, if one was not.
    std::optional<std::string> notSaved() const;

private:
    void keep(const Settings& chosen);

    Settings settings_;
    std::optional<std::string> broken_;
    std::optional<std::filesystem::path> file_;  // none: nothing is written
    std::string noFile_;                         // and why
    Settings saved_;  // the choices as the file holds them, or as the run started with them
    std::optional<std::string> notSaved_;
};

}  // namespace nova
