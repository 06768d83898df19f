// The run's sound as a watched replay sounds, for the sinks that write it (the WAV, the
// video): the live game's square wave renders the player's output as the headless runner
// lets virtual time pass (the pace of the speed key, the waits for the player of tones,
// the holds at the player's waits), in 16-bit mono blocks, and fades out after the run.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/demo/headless.h"

namespace nova {

class SquareWave;

class WatchedSound {
public:
    static constexpr int kSampleRate = 48000;
    using Write = std::function<void(std::span<const std::int16_t> block)>;

    // At `volumePercent` (0-100) of the game's level, as it was heard; each block rendered
    // goes to `write`.
    WatchedSound(int volumePercent, Write write);
    ~WatchedSound();
    WatchedSound(const WatchedSound&) = delete;
    WatchedSound& operator=(const WatchedSound&) = delete;

    // Takes the rig's sound and its waits for the player, before the run starts.
    void listen(HeadlessRig& rig);
    // The run is over and its sound drained: renders the wave fading out.
    void end();

private:
    void play(std::chrono::nanoseconds span);
    void render(std::uint64_t frames);

    const int volumePercent_;
    Write write_;
    std::unique_ptr<SquareWave> wave_;
    std::chrono::nanoseconds elapsed_{0};
    std::uint64_t framesWritten_ = 0;
    std::vector<std::int16_t> block_;
};

}  // namespace nova
