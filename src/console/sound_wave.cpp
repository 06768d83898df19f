#include "console/sound_wave.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace nova {
namespace {

constexpr int kHalfWidth = SquareWave::kEdgeHalfWidth;
// Edges are filtered to pass up to this fraction of the sample rate (0.5 is the limit).
constexpr double kCutoff = 0.42;
constexpr double kHighestAudiblePitch = 20000.0;

// A band-limited unit step: 0 before -kHalfWidth samples, 1 after +kHalfWidth, the
// integral of a Blackman-windowed sinc between. Tabulated finely, read with interpolation.
class StepTable {
public:
    static constexpr int kPointsPerSample = 256;
    static constexpr int kPoints = 2 * kHalfWidth * kPointsPerSample + 1;

    StepTable() {
        // Trapezoid integral of the filter's impulse response over the table's points.
        std::vector<double> impulse(kPoints);
        for (int i = 0; i < kPoints; ++i) impulse[i] = filterAt(pointToX(i));
        values_[0] = 0.0;
        for (int i = 1; i < kPoints; ++i) values_[i] = values_[i - 1] + 0.5 * (impulse[i - 1] + impulse[i]);
        const double total = values_[kPoints - 1];
        for (double& value : values_) value /= total;
    }

    double at(double x) const {
        if (x <= -kHalfWidth) return 0.0;
        if (x >= kHalfWidth) return 1.0;
        const double point = (x + kHalfWidth) * kPointsPerSample;
        const int i = std::min(static_cast<int>(point), kPoints - 2);
        const double fraction = point - i;
        return values_[i] + fraction * (values_[i + 1] - values_[i]);
    }

private:
    static double pointToX(int i) { return static_cast<double>(i) / kPointsPerSample - kHalfWidth; }

    static double filterAt(double x) {
        const double pi = std::numbers::pi;
        const double arg = 2.0 * pi * kCutoff * x;
        const double sinc = arg == 0.0 ? 1.0 : std::sin(arg) / arg;
        const double window = 0.42 + 0.5 * std::cos(pi * x / kHalfWidth) + 0.08 * std::cos(2.0 * pi * x / kHalfWidth);
        return sinc * window;
    }

    std::array<double, kPoints> values_{};
};

const StepTable& stepTable() {
    static const StepTable table;
    return table;
}

// Smooth ends for the fade, so the ramp itself has no corners to hear.
float smoothStep(float x) { return x * x * (3.0f - 2.0f * x); }

}  // namespace

SquareWave::SquareWave(TonePlayer& player, int sampleRate, int volumePercent)
    : player_(player),
      sampleRate_(sampleRate),
      subTickUnits_(std::int64_t{kSubTickClocks} * sampleRate),
      rampSamples_(std::max(1, static_cast<int>(std::lround(kRampSeconds * sampleRate)))),
      tailSamples_(kEdgeHalfWidth + rampSamples_ + 2),
      volume_(volumeGain(volumePercent)),
      volumeTarget_(volume_) {
    stepTable();  // built here, not in the audio thread
}

double SquareWave::highestPitch() const { return std::min(kHighestAudiblePitch, kCutoff * sampleRate_); }

void SquareWave::render(std::span<float> samples) {
    for (float& sample : samples) sample = nextSample();
    quiet_.store(player_.idle() && waveDivisor_ == 0 && gain_ == 0.0f, std::memory_order_release);
}

void SquareWave::render(std::span<std::int16_t> samples) {
    std::array<float, 256> chunk{};
    while (!samples.empty()) {
        const std::size_t count = std::min(samples.size(), chunk.size());
        render(std::span<float>(chunk.data(), count));
        for (std::size_t i = 0; i < count; ++i) {
            const float scaled = std::clamp(chunk[i], -1.0f, 1.0f) * 32767.0f;
            samples[i] = static_cast<std::int16_t>(std::lround(scaled));
        }
        samples = samples.subspan(count);
    }
}

float SquareWave::nextSample() {
    subTickPhase_ += kToneClockHz;
    if (subTickPhase_ >= subTickUnits_) {
        subTickPhase_ -= subTickUnits_;
        countSubTick();
    }
    runOscillator();
    rampVolume();
    return fadedOutput();
}

// Straight to the target in kRampSeconds for a full swing, a smaller change in less;
// at once while nothing sounds, so a volume set before a sound is its volume throughout.
void SquareWave::rampVolume() {
    const float target = volumeTarget_.load(std::memory_order_relaxed);
    if (volume_ == target) return;
    if (gain_ == 0.0f) {
        volume_ = target;
        return;
    }
    const float step = 1.0f / static_cast<float>(rampSamples_);
    volume_ = target > volume_ ? std::min(target, volume_ + step) : std::max(target, volume_ - step);
}

void SquareWave::countSubTick() {
    const std::uint16_t divisor = player_.subTick();
    const bool audible = divisor > kSilenceDivisor && kToneClockHz / static_cast<double>(divisor) <= highestPitch();
    audibleDivisor_ = audible ? divisor : 0;
}

// The wave keeps running while a tone is asked for, and a while after, so the fade-out
// has something to fade; then it stops and starts afresh at the next tone.
void SquareWave::runOscillator() {
    if (audibleDivisor_ != 0) {
        tailLeft_ = tailSamples_;
        if (audibleDivisor_ != waveDivisor_) setGeneratorDivisor(audibleDivisor_);
    } else if (waveDivisor_ != 0 && --tailLeft_ <= 0) {
        waveDivisor_ = 0;
        wavePhase_ = 0;
        level_ = 0.0;
        edgeRing_.fill(0.0);  // the output is faded out: nothing of this is heard
    }
    targetRing_[(ringHead_ + kEdgeHalfWidth) % kRingSize] = audibleDivisor_ != 0 ? 1.0f : 0.0f;
    if (waveDivisor_ == 0) return;

    constexpr std::int64_t kStep = 2 * std::int64_t{kToneClockHz};
    const std::int64_t halfPeriod = std::int64_t{waveDivisor_} * sampleRate_;
    wavePhase_ += kStep;
    while (wavePhase_ >= halfPeriod) {
        wavePhase_ -= halfPeriod;
        const double fraction = 1.0 - static_cast<double>(wavePhase_) / kStep;
        addEdge(-level_, std::max(fraction, 0.0));
    }
}

// A new pitch goes on from the same point of the wave's cycle, as the speaker does.
void SquareWave::setGeneratorDivisor(std::uint16_t divisor) {
    if (waveDivisor_ == 0) {
        waveDivisor_ = divisor;
        wavePhase_ = 0;
        addEdge(1.0, 0.0);
        return;
    }
    const double scale = static_cast<double>(divisor) / waveDivisor_;
    wavePhase_ = static_cast<std::int64_t>(static_cast<double>(wavePhase_) * scale);
    waveDivisor_ = divisor;
}

// The step to `level` happens `fraction` of a sample into the current sample; its
// band-limited shape is spread over the samples around it (seen kEdgeHalfWidth later).
void SquareWave::addEdge(double level, double fraction) {
    const double jump = level - level_;
    level_ = level;
    const StepTable& table = stepTable();
    for (int k = 0; k <= 2 * kEdgeHalfWidth; ++k) {
        const double x = k - kEdgeHalfWidth - fraction;
        edgeRing_[(ringHead_ + k) % kRingSize] += jump * (table.at(x) - 1.0);
    }
}

float SquareWave::fadedOutput() {
    const float target = targetRing_[ringHead_];
    const float step = 1.0f / static_cast<float>(rampSamples_);
    gain_ = target > gain_ ? std::min(target, gain_ + step) : std::max(target, gain_ - step);
    const double wave = level_ + edgeRing_[ringHead_];
    edgeRing_[ringHead_] = 0.0;
    ringHead_ = (ringHead_ + 1) % kRingSize;
    if (gain_ == 0.0f || volume_ == 0.0f) return 0.0f;
    return kAmplitude * smoothStep(gain_) * static_cast<float>(wave) * volume_;
}

}  // namespace nova
