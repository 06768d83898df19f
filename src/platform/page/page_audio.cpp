#include "platform/page/page_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "console/sound.h"
#include "console/sound_wave.h"

namespace nova {
namespace {

class PageAudio;
PageAudio* current = nullptr;  // the page plays one game at a time
int startedRate = 0;           // samples a second of the page's sound, once it has started

class PageAudio final : public AudioOutput {
public:
    PageAudio(Sound& sound, Clock& clock, bool mute)
        : sound_(sound), clock_(clock), mute_(mute), reason_(mute ? "muted" : "the sound starts with a click or a key") {
        sound_.runOnClock(clock_);
        current = this;
        if (startedRate != 0) streamStarted(startedRate);
    }
    ~PageAudio() override {
        close();
        if (current == this) current = nullptr;
    }

    bool audible() const override { return wave_ != nullptr; }
    const std::string& silenceReason() const override { return audible() ? noReason_ : reason_; }
    int sampleRate() const override { return wave_ ? wave_->sampleRate() : 0; }

    void setPaused(bool paused) override {
        paused_ = paused;
        // On the clock, counting starts afresh: the player stood still meanwhile.
        if (!paused && !streaming() && !closed_) sound_.runOnClock(clock_);
    }
    // The stream stops taking the player on before the clock does, and the other way round;
    // one thread runs both, so they never move it at once anyway.
    void setSilent(bool silent) override {
        if (silent == silent_) return;
        silent_ = silent;
        if (closed_) return;
        if (streaming()) {
            sound_.runOnAudioStream(clock_);
        } else {
            sound_.runOnClock(clock_);
        }
    }

    void setVolume(int percent) override {
        volume_ = percent;
        if (wave_) wave_->setVolume(percent);
    }

    // The wave goes on rendering the idle player's silence, so its last fade is heard whole.
    void close() override {
        if (closed_) return;
        closed_ = true;
        sound_.runOnClock(clock_);  // anything asked for later still keeps time
    }

    void streamStarted(int sampleRate) {
        if (mute_ || closed_ || wave_) return;
        wave_ = std::make_unique<SquareWave>(sound_.player(), sampleRate, volume_);
        if (!silent_) sound_.runOnAudioStream(clock_);
    }

    // The next `frames` samples; silence while nothing is heard or the game is paused.
    const float* render(int frames) {
        samples_.resize(static_cast<std::size_t>(std::max(frames, 0)));
        if (wave_ && !silent_ && !paused_) {
            wave_->render(std::span<float>(samples_));
        } else {
            std::fill(samples_.begin(), samples_.end(), 0.0f);
        }
        return samples_.data();
    }

private:
    bool streaming() const { return wave_ != nullptr && !silent_; }

    Sound& sound_;
    Clock& clock_;
    const bool mute_;
    const std::string reason_;
    const std::string noReason_;
    bool paused_ = false;
    bool silent_ = false;  // a replay watched faster or slower than it was played
    bool closed_ = false;
    int volume_ = kFullVolume;
    std::unique_ptr<SquareWave> wave_;
    std::vector<float> samples_;
};

}  // namespace

std::unique_ptr<AudioOutput> openPageAudio(Sound& sound, Clock& clock, bool mute) {
    return std::make_unique<PageAudio>(sound, clock, mute);
}

}  // namespace nova

// Called by the page's script.
extern "C" {

EMSCRIPTEN_KEEPALIVE void nova_page_audio_started(int sampleRate) {
    nova::startedRate = sampleRate;
    if (nova::current != nullptr) nova::current->streamStarted(sampleRate);
}

// The samples Web Audio plays next; the pointer stays good until the next call.
EMSCRIPTEN_KEEPALIVE const float* nova_page_audio_samples(int frames) {
    static std::vector<float> silence;
    if (nova::current != nullptr) return nova::current->render(frames);
    silence.assign(static_cast<std::size_t>(std::max(frames, 0)), 0.0f);
    return silence.data();
}

}  // extern "C"
