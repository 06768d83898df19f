// How exact and how cheap the game's sound is: every tone and tune the game plays is
// rendered as the audio stream renders it, then measured for pitch (cents) and length
// (samples); the worst alias of the highest tones is measured too; and the processor time
// that rendering costs per minute of play.
#include <algorithm>
#include <cmath>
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
    for (const int rate : {48000, 44100}) nova::aliases(rate);
    for (const int rate : {48000, 44100}) nova::processorTime(rate);
    return 0;
}
