// Listening to rendered sound with a ruler: where each tone starts and ends, and its
// period from the zero crossings. Shared by the sound tests, tools/nova-listen and bench/.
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
inline std::vector<float> render(const std::vector<ToneEntry>& entries, int rate, int volumePercent = kFullVolume) {
    TonePlayer player;
    for (const ToneEntry& entry : entries) player.add(entry);
    SquareWave wave(player, rate, volumePercent);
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

// The tones heard, split at silences longer than `gap` samples, in a wave of this
// amplitude (the volume's share of the wave's).
inline std::vector<HeardTone> heardTones(const std::vector<float>& samples, std::size_t gap = 32,
                                         float amplitude = SquareWave::kAmplitude) {
    // Rough places first: runs of samples above half the amplitude.
    const float threshold = amplitude / 2;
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

// A heard tone split where its pitch changes (tones that follow each other without a
// gap are heard as one): each part is a stretch of up-crossings whose periods agree
// within `tolerance`. A period across a change is neither pitch; the boundary is put in
// its middle, so it is found to within half the longer period.
inline std::vector<HeardTone> pitchParts(const std::vector<float>& samples, const HeardTone& tone,
                                         double tolerance = 0.02) {
    const auto from = static_cast<std::size_t>(std::max(tone.start, 0.0));
    const auto to = std::min(static_cast<std::size_t>(tone.end) + 1, samples.size());
    const std::vector<double> up = upCrossings(samples, from, to);
    // Runs of at least two periods that agree: [first crossing, last crossing].
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::size_t first = 0;
    const auto agree = [&](std::size_t i) {  // period i-1 to i against period i to i+1
        const double before = up[i] - up[i - 1];
        return std::fabs(up[i + 1] - up[i] - before) <= tolerance * before;
    };
    for (std::size_t i = 1; i + 1 <= up.size(); ++i) {
        const bool ends = i + 1 == up.size() || !agree(i);
        if (!ends) continue;
        if (i - first >= 2) runs.push_back({first, i});
        first = i;
    }
    std::vector<HeardTone> parts;
    for (const auto& [a, b] : runs) {
        const double period = (up[b] - up[a]) / static_cast<double>(b - a);
        if (!parts.empty() && std::fabs(parts.back().period - period) <= tolerance * period) {
            parts.back().end = up[b];  // the same pitch on both sides of a stray period
            parts.back().period = (parts.back().period + period) / 2;
            continue;
        }
        if (!parts.empty()) parts.back().end = (parts.back().end + up[a]) / 2;
        parts.push_back({parts.empty() ? tone.start : parts.back().end, up[b], period});
    }
    if (!parts.empty()) parts.back().end = tone.end;
    return parts;
}

// Every part of every heard tone, in order.
inline std::vector<HeardTone> heardParts(const std::vector<float>& samples, std::size_t gap = 32) {
    std::vector<HeardTone> parts;
    for (const HeardTone& tone : heardTones(samples, gap)) {
        const std::vector<HeardTone> split = pitchParts(samples, tone);
        parts.insert(parts.end(), split.begin(), split.end());
    }
    return parts;
}

}  // namespace nova::measure
