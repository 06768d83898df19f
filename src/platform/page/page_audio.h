// The page's sound: the page's script asks for blocks of samples as its AudioWorklet plays
// them (web/page.js, web/sound_worklet.js), and the same square wave that feeds the sound
// card natively (console/sound_wave.h) makes them, so the stream is
// the player's time base here too. Browsers start sound only after the player clicks or
// types; until then, and when muted, the game is silent and the player keeps the run's
// clock, at the same pace.
#pragma once

#include <memory>

#include "platform/audio/audio_output.h"

namespace nova {

// The live runner's sound card on the page (an AudioOpener); never fails.
std::unique_ptr<AudioOutput> openPageAudio(Sound& sound, Clock& clock, bool mute);

}  // namespace nova
