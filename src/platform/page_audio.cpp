#include "platform/page_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <span>

#include "console/sound.h"
#include "platform/page_front_end.h"

namespace nova {
namespace {

PageAudio* current = nullptr;  // the page plays one game at a time
int startedRate = 0;           // the page's sound, once it has started

RealTime pageTime() {
    return RealTime{pageNow, [](std::chrono::nanoseconds span) {
                        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(span);
                        emscripten_sleep(static_cast<unsigned>(std::max<std::int64_t>(ms.count(), 0)));
                    }};
}

}  // namespace

PageAudio::PageAudio(Sound& sound, bool mute) : sound_(sound), mute_(mute) {
    sound_.runOnClock(pageTime());
    current = this;
    if (startedRate != 0) streamStarted(startedRate);
}

PageAudio::~PageAudio() {
    close();
    if (current == this) current = nullptr;
}

void PageAudio::close() {
    if (closed_) return;
    closed_ = true;
    // The wave goes on rendering the idle player's silence, so its last fade is heard whole.
    sound_.runOnClock(pageTime());
}

void PageAudio::streamStarted(int sampleRate) {
    if (mute_ || closed_ || wave_) return;
    wave_ = std::make_unique<SquareWave>(sound_.player(), sampleRate);
    sound_.runOnAudioStream(pageTime());
}

const float* PageAudio::render(int frames) {
    samples_.resize(static_cast<std::size_t>(std::max(frames, 0)));
    if (wave_) {
        wave_->render(std::span<float>(samples_));
    } else {
        std::fill(samples_.begin(), samples_.end(), 0.0f);
    }
    return samples_.data();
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
