#include "platform/audio/audio_output.h"

#include "console/sound.h"

namespace nova {

namespace {

// Muted or without a device: nothing is heard, the player keeps the clock's time.
class SilentOutput final : public AudioOutput {
public:
    SilentOutput(Sound& sound, Clock& clock, std::string reason, bool failed)
        : sound_(sound), clock_(clock), reason_(std::move(reason)), failed_(failed) {
        sound_.runOnClock(clock_);
    }
    bool audible() const override { return false; }
    const std::string& silenceReason() const override { return reason_; }
    bool soundFailed() const override { return failed_; }
    int sampleRate() const override { return 0; }
    // Counting the clock afresh from the end of a pause: the player stood still meanwhile.
    void setPaused(bool paused) override {
        if (!paused) sound_.runOnClock(clock_);
    }
    void setSilent(bool) override {}
    void close() override {}

private:
    Sound& sound_;
    Clock& clock_;
    std::string reason_;
    bool failed_;
};

}  // namespace

std::unique_ptr<AudioOutput> openSilentAudio(Sound& sound, Clock& clock, std::string reason) {
    return std::make_unique<SilentOutput>(sound, clock, std::move(reason), false);
}

std::unique_ptr<AudioOutput> openAudioFallback(Sound& sound, Clock& clock, std::string reason) {
    return std::make_unique<SilentOutput>(sound, clock, std::move(reason), true);
}

std::string silentPlayNotice(const AudioOutput& audio) {
    return "the game played silently: " + audio.silenceReason();
}

}  // namespace nova
