// How exact and how cheap the game's sound is: every tone and tune the game plays is
// rendered as the audio stream renders it, then measured for pitch (cents) and length
// (samples); so is the pitch over the whole range of divisors, the worst alias of the
// highest tones, the energy off the harmonics, where the notes of a long sequence start,
// the silence once the queue is empty, and the processor time that rendering costs per
// minute of play.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <ctime>
#include <numbers>
#include <string>
#include <vector>

#include "console/music_string.h"
#include "console/sound.h"
#include "sound_measure.h"

namespace nova {
namespace {

struct GameSound {
    std::string name;
    std::vector<ToneEntry> entries;
};

GameSound tones(std::string name, std::initializer_list<std::pair<int, double>> requests) {
    GameSound sound{std::move(name), {}};
    for (const auto& [frequency, ticks] : requests) sound.entries.push_back(toneEntry(frequency, ticks));
    return sound;
}

GameSound tune(std::string name, const std::vector<std::string>& before, const std::string& music) {
    MusicState state;
    for (const std::string& earlier : before) state = readMusic(earlier, state)->after;
    return GameSound{std::move(name) + " \"" + music + "\"", readMusic(music, state)->notes};
}

// Every sound the game makes. Tones are measured one at a time (played back to back
// they would merge into one sound); a tune's notes are apart by their silences.
std::vector<GameSound> gameSounds() {
    std::vector<GameSound> sounds = {
        GameSound{"beep", {beepEntry()}},
        tones("crash 1", {{1000, 1}}), tones("crash 2", {{260, 1}}), tones("crash 3", {{100, 2}}),
        tones("king hit", {{2000, 2}}),
        tones("destruction 1", {{100, 2}}), tones("destruction 2", {{250, 1}}), tones("destruction 3", {{600, 1}}),
        tones("pick 1a", {{100, 1}}), tones("pick 1b", {{400, 1}}), tones("pick 2a", {{500, 1}}),
        tones("pick 2b", {{900, 1}}), tones("pick 3a", {{950, 1}}), tones("pick 3b", {{1900, 2}}),
        tones("critical hit / thunder", {{1000, 1}}), tones("equal damage", {{500, 1}}),
        tones("side B 100+", {{1500, 1}}), tones("side A beaten", {{300, 2}}),
        tones("upgrade 1a", {{500, 1}}), tones("upgrade 1b", {{300, 1}}),
    };
    for (int frequency = 101; frequency <= 901; frequency += 100) {
        sounds.push_back(tones("sweep " + std::to_string(frequency), {{frequency, 1}}));
    }
    const std::string battle = "T100 O3 EEDCD";
    sounds.push_back(tune("battle", {}, battle));
    sounds.push_back(tune("upgrade", {battle}, " T180 C7D3E7 F7G7"));
    sounds.push_back(tune("ending", {battle, " T180 C7D3E7 F7G7", battle}, "dde CDE GAB"));
    return sounds;
}

void pitchAndLength(int rate) {
    std::printf("\n== pitch and length at %d Hz ==\n", rate);
    std::printf("%-34s %8s %10s %9s %10s %9s\n", "sound", "divisor", "Hz", "cents", "samples", "error");
    double worstCents = 0.0, worstSamples = 0.0;
    int missing = 0;
    for (const GameSound& sound : gameSounds()) {
        const auto heard = measure::heardTones(measure::render(sound.entries, rate));
        if (heard.size() != sound.entries.size()) {
            std::printf("%-34s heard %zu of %zu notes\n", sound.name.c_str(), heard.size(), sound.entries.size());
            ++missing;
            continue;
        }
        for (std::size_t i = 0; i < heard.size(); ++i) {
            const ToneEntry& entry = sound.entries[i];
            const double expectedLength = measure::subTickSamples(entry.soundLength, rate);
            const double centsOff = measure::cents(heard[i].period, measure::periodSamples(entry.divisor, rate));
            const double samplesOff = heard[i].length() - expectedLength;
            worstCents = std::max(worstCents, std::fabs(centsOff));
            worstSamples = std::max(worstSamples, std::fabs(samplesOff));
            std::printf("%-34s %8u %10.3f %+9.4f %10.1f %+9.2f\n", i == 0 ? sound.name.c_str() : "", entry.divisor,
                        static_cast<double>(rate) / heard[i].period, centsOff, expectedLength, samplesOff);
        }
    }
    std::printf("worst pitch error %.4f cents, worst length error %.2f samples (%.3f ms)%s\n", worstCents, worstSamples,
                1000.0 * worstSamples / rate, missing > 0 ? ", SOME SOUNDS NOT HEARD" : "");
}

// Power at one frequency, Hann-windowed so the fundamental does not leak into it.
double powerAt(const std::vector<float>& samples, std::size_t from, std::size_t to, double frequency, int rate) {
    const double pi = std::numbers::pi;
    double re = 0.0, im = 0.0;
    const double n = static_cast<double>(to - from);
    for (std::size_t i = from; i < to; ++i) {
        const double t = static_cast<double>(i - from);
        const double window = 0.5 - 0.5 * std::cos(2.0 * pi * t / n);
        const double angle = 2.0 * pi * frequency * t / rate;
        re += samples[i] * window * std::cos(angle);
        im += samples[i] * window * std::sin(angle);
    }
    return re * re + im * im;
}

// The loudest harmonic above half the sample rate, folded back into the audible band,
// against the fundamental. A square wave made without band-limiting would show harmonic
// k there at 20 log10(1/k) dB.
void aliases(int rate) {
    std::printf("\n== aliases at %d Hz (tone of 20 ticks) ==\n", rate);
    std::printf("%8s %10s %12s %12s %14s\n", "Hz", "harmonic", "folds to Hz", "level dB", "unfiltered dB");
    for (const int frequency : {1000, 1900, 2000, 5000}) {
        const ToneEntry entry = toneEntry(frequency, 20);
        const std::vector<float> samples = measure::render({entry}, rate);
        const auto heard = measure::heardTones(samples);
        const auto from = static_cast<std::size_t>(heard.at(0).start) + 500;
        const auto to = static_cast<std::size_t>(heard.at(0).end) - 500;
        const double f0 = static_cast<double>(kToneClockHz) / entry.divisor;
        const double fundamental = powerAt(samples, from, to, f0, rate);
        double worst = -1000.0, worstFolded = 0.0;
        int worstHarmonic = 0;
        for (int k = 3; k * f0 < 8.0 * rate; k += 2) {
            if (k * f0 < rate / 2.0) continue;
            double folded = std::fmod(k * f0, static_cast<double>(rate));
            if (folded > rate / 2.0) folded = rate - folded;
            // A fold onto a true harmonic cannot be told from it.
            const double nearestHarmonic = std::round((folded / f0 - 1.0) / 2.0) * 2.0 + 1.0;
            if (std::fabs(folded - nearestHarmonic * f0) < 20.0 || folded < 20.0) continue;
            const double level = 10.0 * std::log10(powerAt(samples, from, to, folded, rate) / fundamental);
            if (level > worst) {
                worst = level;
                worstFolded = folded;
                worstHarmonic = k;
            }
        }
        std::printf("%8d %10d %12.1f %12.1f %14.1f\n", frequency, worstHarmonic, worstFolded, worst,
                    20.0 * std::log10(1.0 / worstHarmonic));
    }
}

// Every divisor from 50 up to that of the lowest tone (37 Hz). Pitches above what the
// filter passes are made as silence, on purpose.
void pitchOverDivisors(int rate) {
    std::printf("\n== pitch over the divisors at %d Hz (tones of 40 ticks) ==\n", rate);
    std::printf("%8s %10s %10s\n", "divisor", "Hz", "cents");
    double worst = 0.0;
    constexpr std::uint16_t kDivisors[] = {50,   55,   60,   65,   70,   80,   100,  120,   150,   200,  300,  400,
                                           600,  800,  1000, 1500, 2000, 3000, 5000, 8000, 12000, 20000, 32248};
    for (const std::uint16_t divisor : kDivisors) {
        const std::vector<float> samples = measure::render({ToneEntry{divisor, 40 * kSubTicksPerTick, 0}}, rate);
        const auto heard = measure::heardTones(samples);
        const double hz = static_cast<double>(kToneClockHz) / divisor;
        if (heard.size() != 1) {
            const bool silent = std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.0f; });
            std::printf("%8u %10.1f %10s\n", divisor, hz, silent ? "silent" : "NOT HEARD");
            continue;
        }
        const double off = measure::cents(heard[0].period, measure::periodSamples(divisor, rate));
        worst = std::max(worst, std::fabs(off));
        std::printf("%8u %10.1f %+10.4f\n", divisor, hz, off);
    }
    std::printf("worst pitch error %.4f cents (pitches above %.0f Hz are silent)\n", worst,
                std::min(20000.0, 0.42 * rate));
}

// In place, radix 2; the size is a power of two.
void fourierTransform(std::vector<std::complex<double>>& x) {
    const std::size_t n = x.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> turn = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(length));
        for (std::size_t i = 0; i < n; i += length) {
            std::complex<double> w = 1.0;
            for (std::size_t k = 0; k < length / 2; ++k, w *= turn) {
                const std::complex<double> u = x[i + k], v = x[i + k + length / 2] * w;
                x[i + k] = u + v;
                x[i + k + length / 2] = u - v;
            }
        }
    }
}

// The energy between 20 Hz and 6 kHz that lies off every multiple of the pitch (aliases,
// the noise of the edges), against the tone's whole energy, from the steady middle of a
// long tone under a Blackman-Harris window.
double inharmonicLevel(std::uint16_t divisor, int rate) {
    constexpr std::size_t kSize = std::size_t{1} << 16;
    constexpr int kGuardBins = 8;  // the window's main lobe is 4 bins wide on each side
    const std::vector<float> samples = measure::render({ToneEntry{divisor, 48 * kSubTicksPerTick, 0}}, rate);
    const auto heard = measure::heardTones(samples);
    const auto from = static_cast<std::size_t>((heard.at(0).start + heard.at(0).end) / 2) - kSize / 2;
    std::vector<std::complex<double>> x(kSize);
    const double pi = std::numbers::pi;
    for (std::size_t i = 0; i < kSize; ++i) {
        const double t = 2.0 * pi * static_cast<double>(i) / kSize;
        const double window = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        x[i] = samples[from + i] * window;
    }
    fourierTransform(x);
    const double binHz = static_cast<double>(rate) / kSize;
    const double f0 = static_cast<double>(kToneClockHz) / divisor;
    double total = 0.0, off = 0.0;
    for (std::size_t bin = 1; bin < kSize / 2; ++bin) {
        const double power = std::norm(x[bin]);
        total += power;
        const double hz = static_cast<double>(bin) * binHz;
        const double multiple = std::round(hz / f0);
        const bool onHarmonic = multiple >= 1.0 && std::fabs(hz - multiple * f0) <= kGuardBins * binHz;
        if (hz >= 20.0 && hz < 6000.0 && !onHarmonic) off += power;
    }
    return 10.0 * std::log10(off / total);
}

void inharmonicEnergy(int rate) {
    std::printf("\n== energy off the harmonics, 20 Hz - 6 kHz, at %d Hz ==\n", rate);
    std::printf("%8s %8s %10s\n", "Hz", "divisor", "level dB");
    double worst = -1000.0;
    for (const int frequency : {37, 100, 250, 440, 800, 1000, 1500, 2000, 2500, 3000, 3500, 4000}) {
        const ToneEntry entry = toneEntry(frequency, 1);
        const double level = inharmonicLevel(entry.divisor, rate);
        worst = std::max(worst, level);
        std::printf("%8d %8u %10.1f\n", frequency, entry.divisor, level);
    }
    std::printf("worst %.1f dB\n", worst);
}

// Where each note of a long sequence starts, against the lengths of the notes before it:
// the wave counts sub-ticks with their remainder carried, so no error adds up.
void sequenceTiming(int rate) {
    std::vector<ToneEntry> entries;  // the game's tunes over and over, about two minutes
    for (int round = 0; round < 12; ++round) {
        for (const GameSound& sound : gameSounds())
            if (sound.name.find('"') != std::string::npos) entries.insert(entries.end(), sound.entries.begin(), sound.entries.end());
    }
    // Queued as the game queues them: whenever the player has room.
    TonePlayer player;
    SquareWave wave(player, rate);
    std::vector<float> samples, block(512);
    std::size_t next = 0;
    do {
        while (next < entries.size() && player.hasRoom()) player.add(entries[next++]);
        wave.render(block);
        samples.insert(samples.end(), block.begin(), block.end());
    } while (next < entries.size() || !wave.quiet());
    const auto heard = measure::heardTones(samples);
    std::printf("\n== where the notes of a long sequence start, at %d Hz ==\n", rate);
    if (heard.size() != entries.size()) {
        std::printf("heard %zu of %zu notes\n", heard.size(), entries.size());
        return;
    }
    double worst = 0.0, expected = 0.0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        worst = std::max(worst, std::fabs(heard[i].start - heard[0].start - expected));
        expected += measure::subTickSamples(std::uint64_t{entries[i].soundLength} + entries[i].silenceLength, rate);
    }
    const double last = heard.back().end - heard[0].start - (expected - measure::subTickSamples(entries.back().silenceLength, rate));
    std::printf("%zu notes over %.1f s: worst start %.2f samples off, the last note ends %+.2f samples off\n",
                entries.size(), expected / rate, worst, last);
}

// Once the queue is empty the output fades and is then exactly 0, for good.
void silenceAfterwards(int rate) {
    std::printf("\n== the output once the queue is empty, at %d Hz ==\n", rate);
    const std::pair<const char*, ToneEntry> sounds[] = {
        {"100 Hz", toneEntry(100, 2)}, {"1000 Hz", toneEntry(1000, 2)}, {"4000 Hz", toneEntry(4000, 2)}, {"beep", beepEntry()}};
    for (const auto& [name, entry] : sounds) {
        TonePlayer player;
        player.add(entry);
        SquareWave wave(player, rate);
        std::vector<float> samples(static_cast<std::size_t>(2 * rate));
        for (std::size_t at = 0; at < samples.size(); at += 512)
            wave.render(std::span<float>(samples).subspan(at, std::min<std::size_t>(512, samples.size() - at)));
        const auto heard = measure::heardTones(samples);
        const auto lastSound = std::find_if(samples.rbegin(), samples.rend(), [](float s) { return s != 0.0f; });
        const double lastAt = static_cast<double>(samples.rend() - lastSound - 1);
        std::printf("%-8s last non-zero sample %.2f ms after the half-level end; the %ld samples after it are all 0\n",
                    name, 1000.0 * (lastAt - heard.at(0).end) / rate, static_cast<long>(lastSound - samples.rbegin()));
    }
}

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Processor time of one minute of output, rendered in the audio stream's buffers.
double minuteCost(const std::vector<ToneEntry>& entries, int rate) {
    TonePlayer player;
    SquareWave wave(player, rate);
    std::vector<std::int16_t> buffer(512);
    std::size_t next = 0;
    const auto minute = static_cast<std::size_t>(60 * rate);
    const double start = processSeconds();
    for (std::size_t made = 0; made < minute; made += buffer.size()) {
        while (next < entries.size() && player.hasRoom()) player.add(entries[next++]);
        wave.render(buffer);
    }
    return processSeconds() - start;
}

void processorTime(int rate) {
    std::printf("\n== processor time per minute of play at %d Hz ==\n", rate);
    // Sound without a break: the game's sounds over and over.
    std::vector<ToneEntry> busy;
    while (busy.size() < 2000) {
        for (const GameSound& sound : gameSounds()) busy.insert(busy.end(), sound.entries.begin(), sound.entries.end());
    }
    std::vector<ToneEntry> high(2000, toneEntry(2000, 2));
    std::printf("%-36s %8.2f ms\n", "silence (player idle)", 1000.0 * minuteCost({}, rate));
    std::printf("%-36s %8.2f ms\n", "the game's sounds without a break", 1000.0 * minuteCost(busy, rate));
    std::printf("%-36s %8.2f ms\n", "2000 Hz without a break (worst)", 1000.0 * minuteCost(high, rate));
}

}  // namespace
}  // namespace nova

int main() {
    for (const int rate : {48000, 44100}) nova::pitchAndLength(rate);
    for (const int rate : {48000, 44100}) nova::pitchOverDivisors(rate);
    for (const int rate : {48000, 44100}) nova::aliases(rate);
    for (const int rate : {48000, 44100}) nova::inharmonicEnergy(rate);
    for (const int rate : {48000, 44100}) nova::sequenceTiming(rate);
    for (const int rate : {48000, 44100}) nova::silenceAfterwards(rate);
    for (const int rate : {48000, 44100}) nova::processorTime(rate);
    return 0;
}
