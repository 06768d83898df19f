#include "platform/audio/audio_output.h"

#include "console/sound.h"

namespace nova {

namespace {

// Muted or without a device: nothing is heard, the player keeps the clock's time.
class SilentOutput final : public AudioOutput {
public:
    SilentOutput(Sound& sound, Clock& clock, std::string reason)
        : sound_(sound), clock_(clock), reason_(std::move(reason)) {
        sound_.runOnClock(clock_);
    }
    bool audible() const override { return false; }
    const std::string& silenceReason() const override { return reason_; }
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
};

}  // namespace

std::unique_ptr<AudioOutput> openSilentAudio(Sound& sound, Clock& clock, std::string reason) {
    return std::make_unique<SilentOutput>(sound, clock, std::move(reason));
}

}  // namespace nova
