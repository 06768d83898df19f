#include "platform/export/watched_sound.h"

#include <algorithm>
#include <utility>

#include "console/sound.h"
#include "console/sound_wave.h"

namespace nova {
namespace {

constexpr std::size_t kBlockFrames = 4096;
// After the run: the wave fades out within a few milliseconds; this bounds the wait.
constexpr std::uint64_t kFadeLimitFrames = WatchedSound::kSampleRate;
constexpr std::uint64_t kFadeStepFrames = 16;

// Samples of `rate` per second in a span of time (rounded down), exactly for any span.
std::uint64_t framesIn(std::chrono::nanoseconds span, int rate) {
    constexpr std::uint64_t kSecond = 1'000'000'000;
    const auto ns = static_cast<std::uint64_t>(std::max<std::int64_t>(span.count(), 0));
    const auto perSecond = static_cast<std::uint64_t>(rate);
    return ns / kSecond * perSecond + ns % kSecond * perSecond / kSecond;
}

}  // namespace

WatchedSound::WatchedSound(int volumePercent, Write write)
    : volumePercent_(volumePercent), write_(std::move(write)), block_(kBlockFrames) {}

WatchedSound::~WatchedSound() = default;

void WatchedSound::listen(HeadlessRig& rig) {
    wave_ = std::make_unique<SquareWave>(rig.services().sound.player(), kSampleRate, volumePercent_);
    rig.playSoundThrough([this](std::chrono::nanoseconds span) { play(span); });
    rig.holdWaitsAsWatched();
}

void WatchedSound::end() {
    for (std::uint64_t frames = 0; !wave_->quiet() && frames < kFadeLimitFrames; frames += kFadeStepFrames) {
        render(kFadeStepFrames);
    }
    wave_.reset();  // it plays the rig's player, which goes with the rig
}

// Frames are counted from the start of the run, so no time is lost to rounding.
void WatchedSound::play(std::chrono::nanoseconds span) {
    elapsed_ += span;
    const std::uint64_t due = framesIn(elapsed_, kSampleRate);
    if (due > framesWritten_) render(due - framesWritten_);
}

// The player moves on with every frame rendered, whatever becomes of the block.
void WatchedSound::render(std::uint64_t frames) {
    framesWritten_ += frames;
    while (frames > 0) {
        const std::size_t count = std::min<std::uint64_t>(frames, block_.size());
        const std::span<std::int16_t> block(block_.data(), count);
        wave_->render(block);
        frames -= count;
        write_(block);
    }
}

}  // namespace nova
