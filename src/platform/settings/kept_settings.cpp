/*
 * Holds the settings of a run and sends changes to the file as differences from a baseline,
 * saved_. The constructor loads the file and leaves file_ empty when there is no path or the file
 * has a problem. listen then sets the baseline, and must come before keepWindowShape, since saved_
 * holds the defaults until then. Menu and window changes both end in keep, which moves the
 * baseline only after a successful write.
 */
#include "platform/settings/kept_settings.h"

#include <utility>

#include "platform/settings/settings_file.h"

namespace nova {

KeptSettings::KeptSettings(std::variant<std::filesystem::path, std::string> file) {
    saved_ = settings_;
    if (auto* reason = std::get_if<std::string>(&file)) {
        noFile_ = std::move(*reason);
        return;
    }
    LoadedSettings loaded = loadSettings(std::get<std::filesystem::path>(file));
    settings_ = loaded.settings;
    broken_ = std::move(loaded.problem);
    if (broken_) {
        noFile_ = "the settings file was broken at the start, and is left as it is";
        return;
    }
    file_ = std::get<std::filesystem::path>(std::move(file));
}

void KeptSettings::listen(LiveOptions& options) {
    saved_ = settings_;
    // If the file says pace 100 and the run starts at 200, both the baseline and a later volume
    // change carry 200, so pace does not differ and is not written.
    saved_.mute = options.mute;
    saved_.volumePercent = options.volumePercent;
    saved_.pacePercent = options.pacePercent;
    options.menuChanged = [this](const MenuChoices& choices) {
        Settings chosen = saved_;
        chosen.mute = choices.mute;
        chosen.volumePercent = choices.volumePercent;
        chosen.pacePercent = choices.pacePercent;
        keep(chosen);
    };
}

void KeptSettings::keepWindowShape(bool monitorShape, bool fullScreen) {
    Settings chosen = saved_;
    chosen.monitorShape = monitorShape;
    chosen.fullScreen = fullScreen;
    keep(chosen);
}

// A change that could not be written stays to be written with the next one.
void KeptSettings::keep(const Settings& chosen) {
    if (!file_) {
        notSaved_ = noFile_;
        return;
    }
    notSaved_ = saveChangedSettings(*file_, saved_, chosen);
    if (!notSaved_) saved_ = chosen;
}

std::optional<std::string> KeptSettings::notSaved() const { return notSaved_; }

}  // namespace nova
