// The page's sound: Web Audio asks for samples (web/page.js), and the same square wave
// that feeds the sound card natively (console/sound_wave.h) makes them, so the stream is
// the player's time base here too. Browsers start sound only after the player clicks or
// types; until then, and when muted, the game is silent and the player keeps the page's
// clock, at the same pace.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/sound_wave.h"

namespace nova {

class Sound;

class PageAudio {
public:
    PageAudio(Sound& sound, bool mute);
    ~PageAudio();
    PageAudio(const PageAudio&) = delete;
    PageAudio& operator=(const PageAudio&) = delete;

    // At program end, after Sound::drain(): the sound service goes on with the clock.
    void close();

    // The page's sound has started at `sampleRate` samples a second.
    void streamStarted(int sampleRate);
    // The next `frames` samples, silence when nothing is heard.
    const float* render(int frames);

private:
    Sound& sound_;
    bool mute_;
    bool closed_ = false;
    std::unique_ptr<SquareWave> wave_;
    std::vector<float> samples_;
};

}  // namespace nova
