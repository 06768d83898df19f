// Listening to rendered sound with a ruler: where each tone starts and ends, and its
// period from the zero crossings. Shared by the sound tests and bench/.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/sound_player.h"
#include "console/sound_wave.h"

namespace nova::measure {

// Samples of one period of a divisor's pitch, and of a number of sub-ticks.
inline double periodSamples(std::uint16_t divisor, int rate) { return divisor * static_cast<double>(rate) / kToneClockHz; }
inline double subTickSamples(std::uint64_t subTicks, int rate) {
    return static_cast<double>(subTicks) * kSubTickClocks * rate / kToneClockHz;
}
inline double cents(double measuredPeriod, double expectedPeriod) { return 1200.0 * std::log2(expectedPeriod / measuredPeriod); }

// Renders until the player is idle and the output has faded out.
inline std::vector<float> renderUntilQuiet(SquareWave& wave, std::size_t limit = 48000 * 60) {
    std::vector<float> samples;
    std::vector<float> block(512);
    do {
        wave.render(block);
        samples.insert(samples.end(), block.begin(), block.end());
    } while (!wave.quiet() && samples.size() < limit);
    return samples;
}

struct HeardTone {
    std::size_t start = 0;  // first sample above half the amplitude
    std::size_t end = 0;    // one past the last such sample
    double period = 0.0;    // samples, from the zero crossings away from the ramps
    std::size_t length() const { return end - start; }
};

// Where the wave crosses zero going up, between two samples, by linear interpolation.
inline std::vector<double> upCrossings(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    std::vector<double> crossings;
    for (std::size_t i = from + 1; i < to; ++i) {
        const float a = samples[i - 1];
        const float b = samples[i];
        if (a < 0.0f && b >= 0.0f) crossings.push_back(static_cast<double>(i - 1) + a / (a - b));
    }
    return crossings;
}

// The tones heard, split at silences longer than `gap` samples.
inline std::vector<HeardTone> heardTones(const std::vector<float>& samples, std::size_t gap = 32) {
    const float threshold = SquareWave::kAmplitude / 2;
    std::vector<HeardTone> tones;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) <= threshold) continue;
        if (tones.empty() || i - tones.back().end > gap) tones.push_back({i, i, 0.0});
        tones.back().end = i + 1;
    }
    const std::size_t margin = 200;  // keeps the fades out of the period
    for (HeardTone& tone : tones) {
        if (tone.length() <= 2 * margin) continue;
        const std::vector<double> up = upCrossings(samples, tone.start + margin, tone.end - margin);
        if (up.size() >= 2) tone.period = (up.back() - up.front()) / static_cast<double>(up.size() - 1);
    }
    return tones;
}

}  // namespace nova::measure
