// What the speaker plays: the player's output rendered to samples, measured for pitch
// (zero crossings) and length against the divisors and sub-ticks that were queued, at
// every volume: silence at 0 lasts exactly as long as the sound at full volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/music_string.h"
#include "console/sound.h"
#include "sound_measure.h"

namespace nova {
namespace {

using measure::cents;
using measure::heardTones;
using measure::periodSamples;
using measure::subTickSamples;

constexpr int kRates[] = {48000, 44100};
// A tone starts and ends on the first sample of its sub-tick, so its length may be off
// by a sample; a sub-tick too many or too few would be 80.
constexpr double kLengthTolerance = 2.0;
constexpr double kPitchToleranceCents = 0.2;
constexpr int kVolumes[] = {kFullVolume, 50, 25, 1, kSilentVolume};

bool allZero(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    return std::all_of(samples.begin() + static_cast<std::ptrdiff_t>(from), samples.begin() + static_cast<std::ptrdiff_t>(to),
                       [](float s) { return s == 0.0f; });
}

float amplitudeAt(int volume) { return SquareWave::kAmplitude * volumeGain(volume); }

// At volume 0: nothing at all, for exactly as long as the sound lasts at full volume.
void expectSilenceAtTheSamePace(const std::vector<float>& samples, const std::vector<ToneEntry>& entries, int rate,
                                const std::string& what) {
    EXPECT_TRUE(allZero(samples, 0, samples.size())) << what;
    EXPECT_EQ(samples.size(), measure::render(entries, rate).size()) << what;
}

TEST(SoundWaveTest, EachToneHasItsPitchAndLength) {
    const std::pair<int, double> tones[] = {{100, 2}, {260, 1}, {1000, 1}, {2000, 2}, {1900, 2},
                                            {37, 4},  {300, 2}, {950, 1},  {5000, 1}};
    for (const int volume : kVolumes) {
        for (const int rate : kRates) {
            for (const auto& [frequency, ticks] : tones) {
                const ToneEntry entry = toneEntry(frequency, ticks);
                const std::vector<float> samples = measure::render({entry}, rate, volume);
                const std::string what =
                    std::to_string(frequency) + " Hz at " + std::to_string(rate) + ", volume " + std::to_string(volume);
                if (volume == kSilentVolume) {
                    expectSilenceAtTheSamePace(samples, {entry}, rate, what);
                    continue;
                }
                const auto heard = heardTones(samples, 32, amplitudeAt(volume));
                ASSERT_EQ(heard.size(), 1u) << what;
                EXPECT_NEAR(heard[0].length(), subTickSamples(entry.soundLength, rate), kLengthTolerance) << what;
                EXPECT_NEAR(cents(heard[0].period, periodSamples(entry.divisor, rate)), 0.0, kPitchToleranceCents) << what;
                EXPECT_TRUE(allZero(samples, 0, static_cast<std::size_t>(heard[0].start / 2))) << what << ": silence before";
                EXPECT_EQ(samples.back(), 0.0f) << what << ": silence after";
            }
        }
    }
}

TEST(SoundWaveTest, BeepLastsFourAndAHalfTicks) {
    const std::vector<float> samples = measure::render({beepEntry()}, 48000);
    const auto heard = heardTones(samples);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(heard[0].length(), subTickSamples(144, 48000), kLengthTolerance);
    EXPECT_NEAR(cents(heard[0].period, periodSamples(1492, 48000)), 0.0, kPitchToleranceCents);
}

// Notes sound for seven eighths and start one whole length after the other.
TEST(SoundWaveTest, TuneNotesAndTheirSilences) {
    const MusicTune tune = *readMusic("T100 O3 EEDCD", MusicState{});
    for (const int volume : kVolumes) {
        for (const int rate : kRates) {
            const std::vector<float> samples = measure::render(tune.notes, rate, volume);
            const std::string what = std::to_string(rate) + ", volume " + std::to_string(volume);
            if (volume == kSilentVolume) {
                expectSilenceAtTheSamePace(samples, tune.notes, rate, what);
                continue;
            }
            const auto heard = heardTones(samples, 32, amplitudeAt(volume));
            ASSERT_EQ(heard.size(), tune.notes.size()) << what;
            for (std::size_t i = 0; i < heard.size(); ++i) {
                const ToneEntry& note = tune.notes[i];
                EXPECT_NEAR(heard[i].length(), subTickSamples(note.soundLength, rate), kLengthTolerance) << i;
                EXPECT_NEAR(cents(heard[i].period, periodSamples(note.divisor, rate)), 0.0, kPitchToleranceCents) << i;
                if (i == 0) continue;
                const double step = heard[i].start - heard[i - 1].start;
                EXPECT_NEAR(step, subTickSamples(349, rate), kLengthTolerance) << i;
            }
        }
    }
}

// The crash: three tones back to back, heard as one sound that changes pitch.
TEST(SoundWaveTest, ConsecutiveTonesFollowWithoutAGap) {
    const std::vector<ToneEntry> crash = {toneEntry(1000, 1), toneEntry(260, 1), toneEntry(100, 2)};
    const int rate = 48000;
    for (const int volume : kVolumes) {
        const std::vector<float> samples = measure::render(crash, rate, volume);
        const std::string what = "volume " + std::to_string(volume);
        if (volume == kSilentVolume) {
            expectSilenceAtTheSamePace(samples, crash, rate, what);
            continue;
        }
        const auto heard = heardTones(samples, 600, amplitudeAt(volume));
        ASSERT_EQ(heard.size(), 1u) << what;
        EXPECT_NEAR(heard[0].length(), subTickSamples(128, rate), kLengthTolerance) << what;

        double start = heard[0].start;
        for (const ToneEntry& entry : crash) {
            const double length = subTickSamples(entry.soundLength, rate);
            const auto up = measure::upCrossings(samples, static_cast<std::size_t>(start + 200),
                                                 static_cast<std::size_t>(start + length - 200));
            ASSERT_GE(up.size(), 2u);
            const double period = (up.back() - up.front()) / static_cast<double>(up.size() - 1);
            EXPECT_NEAR(cents(period, periodSamples(entry.divisor, rate)), 0.0, kPitchToleranceCents)
                << what << ", " << entry.divisor;
            start += length;
        }
    }
}

// The sweep's 1 Hz step is a tick of silence before its 101 Hz step.
TEST(SoundWaveTest, SweepStartsWithATickOfSilence) {
    const int rate = 48000;
    std::vector<ToneEntry> sweep;
    for (int frequency = 1; frequency <= 901; frequency += 100) sweep.push_back(toneEntry(frequency, 1));
    const auto heard = heardTones(measure::render(sweep, rate), 600);
    ASSERT_EQ(heard.size(), 1u);
    const double withoutSilence = heardTones(measure::render({toneEntry(101, 1)}, rate))[0].start;
    EXPECT_NEAR(heard[0].start - withoutSilence, subTickSamples(32, rate), 1.0);
    EXPECT_NEAR(heard[0].length(), subTickSamples(9 * 32, rate), kLengthTolerance);
}

TEST(SoundWaveTest, IdleAndUnheardPitchesAreExactSilence) {
    const std::vector<std::vector<ToneEntry>> cases = {
        {},
        {toneEntry(32767, 2)},
        {toneEntry(25000, 2)},
        {toneEntry(1, 1)},
    };
    for (const auto& entries : cases) {
        TonePlayer player;
        for (const ToneEntry& entry : entries) player.add(entry);
        SquareWave wave(player, 48000);
        std::vector<float> samples(48000);
        wave.render(samples);
        EXPECT_TRUE(allZero(samples, 0, samples.size())) << entries.size();
        EXPECT_TRUE(wave.quiet());
    }
}

TEST(SoundWaveTest, LevelStaysModerateAndFollowsTheVolume) {
    for (const int volume : kVolumes) {
        const std::vector<float> samples = measure::render({toneEntry(2000, 2), toneEntry(100, 2)}, 48000, volume);
        const float peak =
            *std::max_element(samples.begin(), samples.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        EXPECT_LE(std::fabs(peak), 0.3f * volumeGain(volume)) << volume;
        EXPECT_GE(std::fabs(peak), 0.15f * volumeGain(volume)) << volume;
    }
}

// Turning the volume while a tone plays: the wave is the same, its level glides to the
// new volume no faster than a fade, so nothing clicks; the pace stays the same.
TEST(SoundWaveTest, VolumeChangesGlideWithoutAClick) {
    const int rate = 48000;
    const std::size_t changeAt = 10 * 512;  // well inside the tone, on a block of renderUntilQuiet
    const std::pair<int, int> changes[] = {{kFullVolume, kSilentVolume}, {kSilentVolume, kFullVolume}, {25, 50}, {100, 1}};
    const std::vector<float> full = measure::render({toneEntry(100, 8)}, rate);
    const double rampSamples = SquareWave::kRampSeconds * rate;
    for (const auto& [from, to] : changes) {
        TonePlayer player;
        player.add(toneEntry(100, 8));
        SquareWave wave(player, rate, from);
        std::vector<float> samples(changeAt);
        wave.render(samples);
        wave.setVolume(to);
        const std::vector<float> rest = measure::renderUntilQuiet(wave);
        samples.insert(samples.end(), rest.begin(), rest.end());
        const std::string what = std::to_string(from) + " to " + std::to_string(to);
        ASSERT_EQ(samples.size(), full.size()) << what;

        // The volume's gain at each sample, where the wave is loud enough to read it.
        double lastGain = volumeGain(from);
        std::size_t lastRead = 0;
        double steepest = 0.0;  // per sample
        for (std::size_t i = 0; i < full.size(); ++i) {
            if (std::fabs(full[i]) < SquareWave::kAmplitude / 2) continue;
            const double gain = samples[i] / full[i];
            steepest = std::max(steepest, std::fabs(gain - lastGain) / static_cast<double>(i - lastRead));
            lastGain = gain;
            lastRead = i;
        }
        EXPECT_NEAR(lastGain, volumeGain(to), 1e-6) << what;
        EXPECT_LE(steepest, 1.0 / rampSamples + 1e-5) << what;
    }
}

TEST(SoundWaveTest, SixteenBitOutputFollowsTheWave) {
    TonePlayer player;
    player.add(toneEntry(1000, 1));
    SquareWave wave(player, 48000);
    std::vector<std::int16_t> samples(4800);
    wave.render(samples);
    const auto peak = *std::max_element(samples.begin(), samples.end());
    EXPECT_NEAR(peak, 0.2 * 32767, 0.1 * 32767);
}

}  // namespace
}  // namespace nova
