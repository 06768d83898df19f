// The sound card through SDL's audio subsystem: the player's square wave reaches the
// speakers, and the audio stream itself is the player's time base. Muted, or where no
// audio device can be opened (no sound server, CI), the game stays silent and the player
// runs on the real-time clock, at the same pace.
#pragma once

#include <memory>

#include "platform/audio/audio_output.h"

namespace nova {

// Opens the audio device for `sound` (which, like `clock`, must outlive the result), or
// falls back to the silent clock-driven player; never fails. The audio thread starts with
// every signal blocked, so signals always reach the game's thread and wake its waits.
std::unique_ptr<AudioOutput> openSdlAudio(Sound& sound, Clock& clock, bool mute);

}  // namespace nova
