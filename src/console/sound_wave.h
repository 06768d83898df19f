// The player's output as samples: a square wave at 1193182 / divisor Hz, made by the
// samples themselves counting sub-ticks, so the stream is the player's time base.
// - Sub-ticks and the wave's phase are counted in whole numbers with the remainder
//   carried, so neither pitch nor timing drifts over any length of play.
// - Each edge of the square is a band-limited step (a windowed-sinc table), so high
//   tones do not fold back as audible aliases. This delays the output by kEdgeHalfWidth
//   samples (a third of a millisecond at 48 kHz).
// - Where sound starts or stops the level ramps over kRampSeconds, so nothing clicks; a
//   tone's half-level points still lie its length apart, to the sample. Idle output is exactly 0.
// - The volume scales the level; a new volume is reached over kRampSeconds too, so turning
//   it while a tone plays does not click. At 0 the output is exactly 0, yet the samples
//   still count the player's time, so the game keeps its pace.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "console/sound_player.h"
#include "console/volume.h"

namespace nova {

class SquareWave {
public:
    static constexpr float kAmplitude = 0.2f;     // of full scale: clearly heard, not loud
    static constexpr double kRampSeconds = 0.003;  // fade in and out
    static constexpr int kEdgeHalfWidth = 16;      // samples on each side of an edge

    // Starts at `volumePercent` (0-100) without a ramp.
    SquareWave(TonePlayer& player, int sampleRate, int volumePercent = kFullVolume);

    // Moves the volume (0-100) to `percent` over kRampSeconds (at once while nothing
    // sounds). Any thread may ask.
    void setVolume(int percent) { volumeTarget_.store(volumeGain(percent), std::memory_order_relaxed); }

    // Makes the next samples, moving the player on by the sub-ticks they last.
    void render(std::span<float> samples);
    void render(std::span<std::int16_t> samples);

    // The player is idle and the output has faded to exactly 0. Any thread may ask.
    bool quiet() const { return quiet_.load(std::memory_order_acquire); }
    int sampleRate() const { return sampleRate_; }
    // Highest pitch made audible; anything higher is silence (the filter would remove it).
    double highestPitch() const;

private:
    static constexpr int kRingSize = 64;  // > 2 * kEdgeHalfWidth + 1, a power of two

    float nextSample();
    void countSubTick();
    void setGeneratorDivisor(std::uint16_t divisor);
    void runOscillator();
    void addEdge(double level, double fraction);
    float fadedOutput();
    void rampVolume();

    TonePlayer& player_;
    const int sampleRate_;
    const std::int64_t subTickUnits_;  // one sub-tick in 1/(sample rate x 1193182) s
    const int rampSamples_;
    const int tailSamples_;            // how long the wave runs on after its tone ends

    std::int64_t subTickPhase_ = 0;
    std::uint16_t audibleDivisor_ = 0;  // the tone now asked for, 0 for none
    std::uint16_t waveDivisor_ = 0;     // the wave running, 0 when stopped
    int tailLeft_ = 0;
    std::int64_t wavePhase_ = 0;        // in 1/(2 x sample rate) tone-clock cycles
    double level_ = 0.0;                // -1, 0 or +1 before band-limiting

    std::array<double, kRingSize> edgeRing_{};  // band-limiting corrections, by output sample
    std::array<float, kRingSize> targetRing_{};  // 0 or 1, delayed as the edges are
    int ringHead_ = 0;
    float gain_ = 0.0f;
    float volume_;                       // the volume's gain now, ramping to the target
    std::atomic<float> volumeTarget_;
    std::atomic<bool> quiet_{true};
};

}  // namespace nova
