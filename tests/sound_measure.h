// Listening to rendered sound with a ruler: where each tone starts and ends, and its
// period from the zero crossings. Shared by the sound tests and bench/.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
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

// The player's output for these entries, from an idle player until it has faded out.
inline std::vector<float> render(const std::vector<ToneEntry>& entries, int rate) {
    TonePlayer player;
    for (const ToneEntry& entry : entries) player.add(entry);
    SquareWave wave(player, rate);
    return renderUntilQuiet(wave);
}

// A recording of 16-bit mono samples, as SDL's disk driver writes them.
inline std::vector<float> readRecording(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<float> samples;
    std::int16_t sample = 0;
    while (file.read(reinterpret_cast<char*>(&sample), sizeof sample)) samples.push_back(sample / 32767.0f);
    return samples;
}

struct HeardTone {
    double start = 0.0;   // where its fade-in passes half the level, in samples
    double end = 0.0;     // where its fade-out does
    double period = 0.0;  // samples, from the zero crossings away from the fades
    double length() const { return end - start; }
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

inline double periodBetween(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    const std::vector<double> up = upCrossings(samples, from, to);
    if (up.size() < 2) return 0.0;
    return (up.back() - up.front()) / static_cast<double>(up.size() - 1);
}

// The level of the sound around each sample: the mean of |sample| over a window of
// `width` centred on it. A fade is symmetric about its midpoint, so this mean passes
// half the full level right there, whatever the window.
class Envelope {
public:
    Envelope(const std::vector<float>& samples, std::size_t width) : half_(width / 2) {
        sums_.resize(samples.size() + 1);
        for (std::size_t i = 0; i < samples.size(); ++i) sums_[i + 1] = sums_[i] + std::fabs(samples[i]);
    }
    double at(std::size_t i) const {
        const std::size_t from = i > half_ ? i - half_ : 0;
        const std::size_t to = std::min(i + half_, sums_.size() - 1);
        return (sums_[to] - sums_[from]) / static_cast<double>(2 * half_);
    }
    double mean(std::size_t from, std::size_t to) const { return (sums_[to] - sums_[from]) / static_cast<double>(to - from); }

    // Where the level first rises to `level` in [from, to), between samples.
    double riseTo(double level, std::size_t from, std::size_t to) const {
        for (std::size_t i = from + 1; i < to; ++i) {
            const double a = at(i - 1), b = at(i);
            if (a < level && b >= level) return static_cast<double>(i - 1) + (level - a) / (b - a);
        }
        return static_cast<double>(from);
    }
    // Where the level last falls below `level` in [from, to), between samples.
    double fallFrom(double level, std::size_t from, std::size_t to) const {
        for (std::size_t i = to - 1; i > from; --i) {
            const double a = at(i - 1), b = at(i);
            if (a >= level && b < level) return static_cast<double>(i - 1) + (a - level) / (a - b);
        }
        return static_cast<double>(to);
    }

private:
    std::size_t half_;
    std::vector<double> sums_;
};

// The tones heard, split at silences longer than `gap` samples.
inline std::vector<HeardTone> heardTones(const std::vector<float>& samples, std::size_t gap = 32) {
    // Rough places first: runs of samples above half the amplitude.
    const float threshold = SquareWave::kAmplitude / 2;
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) <= threshold) continue;
        if (runs.empty() || i - runs.back().second > gap) runs.push_back({i, i});
        runs.back().second = i + 1;
    }
    // Then the half-level points of the fades, and the period between them.
    const std::size_t window = 96;
    const std::size_t margin = 200;  // keeps the fades out of the level and the period
    const Envelope envelope(samples, window);
    std::vector<HeardTone> tones;
    for (const auto& [from, to] : runs) {
        if (to - from <= 2 * margin) continue;
        const double half = envelope.mean(from + margin, to - margin) / 2;
        const std::size_t before = from > 2 * window ? from - 2 * window : 0;
        const std::size_t after = std::min(to + 2 * window, samples.size());
        tones.push_back({envelope.riseTo(half, before, from + window), envelope.fallFrom(half, to - window, after),
                         periodBetween(samples, from + margin, to - margin)});
    }
    return tones;
}

}  // namespace nova::measure
