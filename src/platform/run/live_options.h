// The live options as the settings and the command line ask for them: one mapping for the
// live module (live_main.cpp) and the page (page_main.cpp), so an option means the same on
// both. An option given on the command line wins over the settings for that run.
#pragma once

#include <chrono>
#include <utility>

#include "platform/live/live.h"
#include "platform/run/command_line.h"
#include "platform/settings/settings.h"

namespace nova {

// `recording` and `replay` were opened and read from the line's files by the caller;
// `openAudio` is the front-end's sound card.
inline LiveOptions liveOptionsFor(const Settings& settings, const CommandLine& line, Recording* recording,
                                  const DemoScript* replay, AudioOpener openAudio) {
    LiveOptions options;
    options.recording = recording;
    options.replay = replay;
    options.mute = line.mute || settings.mute;
    options.openAudio = std::move(openAudio);
    options.speedKey = line.speedKey;
    options.pacePercent = line.pacePercent.value_or(settings.pacePercent);
    options.volumePercent = line.volumePercent.value_or(settings.volumePercent);
    options.holdInstants = !line.noHold;
    options.instantHold = std::chrono::milliseconds(settings.instantHoldMs);
    options.arrowKeysSteer = settings.arrowKeysSteer && !line.originalKeys;
    return options;
}

// On the defaults, where no settings are kept.
inline LiveOptions liveOptionsFor(const CommandLine& line, Recording* recording, const DemoScript* replay,
                                  AudioOpener openAudio) {
    return liveOptionsFor(Settings{}, line, recording, replay, std::move(openAudio));
}

}  // namespace nova
