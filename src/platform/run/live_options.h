// The live options as the command line asks for them: one mapping for the live module
// (live_main.cpp) and the page (page_main.cpp), so an option means the same on both.
#pragma once

#include <utility>

#include "platform/live/live.h"
#include "platform/run/command_line.h"

namespace nova {

// `recording` and `replay` were opened and read from the line's files by the caller;
// `openAudio` is the front-end's sound card.
inline LiveOptions liveOptionsFor(const CommandLine& line, Recording* recording, const DemoScript* replay,
                                  AudioOpener openAudio) {
    LiveOptions options;
    options.recording = recording;
    options.replay = replay;
    options.mute = line.mute;
    options.openAudio = std::move(openAudio);
    options.speedKey = line.speedKey;
    options.pacePercent = line.pacePercent;
    options.volumePercent = line.volumePercent;
    options.holdInstants = !line.noHold;
    return options;
}

}  // namespace nova
