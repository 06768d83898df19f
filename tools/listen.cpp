// Listen: the tones found in a recording of the game (a WAV file, or anything else
// libsndfile reads; the first channel), and, given the run's trace, whether they are the
// trace's requests in order, pitch and length, and how long each took from its request
// to its first sample. The ruler is the tests' (sound_measure.h), the expectation the
// trace's documented rules (trace_sound.h).
//
// Usage: nova-listen RECORDING
//        nova-listen RECORDING TRACE SPEED[,SPEED...] START
// SPEED: the pause steps per unit from each seeding of the trace on (see trace_sound.h);
// START: where the run began in the recording, in seconds. Exit status 0 when the tones
// match, 1 when not, 2 for a usage or file problem.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "sound_measure.h"
#include "trace_sound.h"

namespace {

// A recording is off by at most one audio buffer of the game in length.
constexpr double kLengthTolerance = 512.0 / 48000;
constexpr double kPitchTolerance = 0.01;  // of the pitch asked for
// A tone that starts later than this after its request waited for the one before.
constexpr double kQueuedAfter = 2 * nova::measure::kSubTickSeconds;

struct Recording {
    int rate = 0;
    std::vector<float> samples;
};

std::optional<Recording> readRecording(const char* path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "nova-listen: cannot read '%s': %s\n", path, sf_strerror(nullptr));
        return std::nullopt;
    }
    std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    Recording recording{info.samplerate, {}};
    for (std::size_t i = 0; i < frames.size(); i += static_cast<std::size_t>(info.channels)) recording.samples.push_back(frames[i]);
    return recording;
}

std::vector<int> speedUnits(const std::string& text) {
    std::vector<int> units;
    std::istringstream list(text);
    std::string unit;
    while (std::getline(list, unit, ',')) units.push_back(std::atoi(unit.c_str()));
    return units;
}

void printHeard(const Recording& recording) {
    const double rate = recording.rate;
    for (const nova::measure::HeardTone& part : nova::measure::heardParts(recording.samples)) {
        std::printf("%9.4f s  %7.4f s  %7.1f Hz\n", part.start / rate, part.length() / rate, rate / part.period);
    }
}

// Compares in order; prints one line per tone and a closing count. The time from request
// to first sample is stated for the tones that found the player idle; the others wait
// their turn in the queue behind the tone before.
int compare(const Recording& recording, const nova::measure::ExpectedSound& expected, double start) {
    const double rate = recording.rate;
    const auto heard = nova::measure::heardParts(recording.samples);
    std::printf("      heard Hz / asked   length ms / asked   request to first sample\n");
    int matched = 0;
    std::vector<double> latencies;
    const std::size_t count = std::max(heard.size(), expected.parts.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (i >= heard.size() || i >= expected.parts.size()) {
            std::printf("FAIL  tone %zu is missing from the %s\n", i + 1, i >= heard.size() ? "recording" : "trace");
            continue;
        }
        const nova::measure::ExpectedPart& part = expected.parts[i];
        const double pitch = rate / heard[i].period;
        const double length = heard[i].length() / rate;
        const bool ok = std::fabs(pitch - part.frequency) <= kPitchTolerance * part.frequency &&
                        std::fabs(length - part.length) <= kLengthTolerance;
        matched += ok ? 1 : 0;
        std::printf("%s %7.1f / %7.1f   %6.1f / %6.1f   ", ok ? "ok   " : "FAIL ", pitch, part.frequency, length * 1000,
                    part.length * 1000);
        if (part.start - part.requested > kQueuedAfter) {
            std::printf("queued\n");
            continue;
        }
        latencies.push_back(heard[i].start / rate - (start + part.requested));
        std::printf("%6.1f ms\n", latencies.back() * 1000);
    }
    if (!latencies.empty()) {
        double total = 0.0;
        for (double latency : latencies) total += latency;
        const auto [shortest, longest] = std::minmax_element(latencies.begin(), latencies.end());
        std::printf("request to first sample: %.1f ms on average, %.1f to %.1f ms (%zu tones)\n",
                    total / static_cast<double>(latencies.size()) * 1000, *shortest * 1000, *longest * 1000, latencies.size());
    }
    const int failed = static_cast<int>(count) - matched;
    std::printf("%d passed, %d failed\n", matched, failed);
    return failed == 0 && matched > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 5) {
        std::fprintf(stderr, "usage: nova-listen RECORDING [TRACE SPEED[,SPEED...] START]\n");
        return 2;
    }
    const auto recording = readRecording(argv[1]);
    if (!recording) return 2;
    if (argc == 2) {
        printHeard(*recording);
        return 0;
    }
    std::ifstream traceFile(argv[2]);
    std::stringstream trace;
    trace << traceFile.rdbuf();
    if (!traceFile) {
        std::fprintf(stderr, "nova-listen: cannot read trace '%s'\n", argv[2]);
        return 2;
    }
    const auto expected = nova::measure::expectedSound(trace.str(), speedUnits(argv[3]));
    if (!expected) {
        std::fprintf(stderr, "nova-listen: the trace plays a tune that is none of the game's\n");
        return 2;
    }
    return compare(*recording, *expected, std::atof(argv[4]));
}
