// The sound card's side: how soon after a request the tone's first sample is made, and
// whether the stream keeps up. The device is opened as the game opens it (mono 16-bit at
// 48000 Hz, SquareWave in SDL's callback) for several buffer sizes; the callback here also
// notes its time. Without a sound server SDL's disk driver stands in, writing to /dev/null
// at the pace of a sound card.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <span>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/sound.h"
#include "console/sound_wave.h"
#include "platform/live/real_clock.h"

namespace nova {
namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Stream {
    SquareWave* wave = nullptr;
    int rate = 0;
    std::mutex mutex;
    std::vector<Clock::time_point> callbackTimes;
    std::vector<double> renderMs;
    std::atomic<bool> waiting{false};  // a request waits for its first sample
    Clock::time_point requestedAt;
    std::vector<double> latencyMs;
};

void SDLCALL fill(void* userdata, Uint8* bytes, int length) {
    auto& stream = *static_cast<Stream*>(userdata);
    const auto start = Clock::now();
    std::span<std::int16_t> samples(reinterpret_cast<std::int16_t*>(bytes), static_cast<std::size_t>(length) / 2);
    stream.wave->render(samples);
    const auto end = Clock::now();
    const std::lock_guard lock(stream.mutex);
    stream.callbackTimes.push_back(start);
    stream.renderMs.push_back(msBetween(start, end));
    if (!stream.waiting) return;
    const auto first = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
    if (first == samples.end()) return;
    const double position = 1000.0 * static_cast<double>(first - samples.begin()) / stream.rate;
    stream.latencyMs.push_back(msBetween(stream.requestedAt, start) + position);
    stream.waiting = false;
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

// Tones requested at random moments, each once the last has faded.
void measureBuffer(Uint16 frames) {
    Console console;
    Sound sound(console);
    Stream stream;
    SDL_AudioSpec wanted{};
    wanted.freq = 48000;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = frames;
    wanted.callback = &fill;
    wanted.userdata = &stream;
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        std::printf("%6u frames: cannot open: %s\n", frames, SDL_GetError());
        return;
    }
    SquareWave wave(sound.player(), obtained.freq);
    stream.wave = &wave;
    stream.rate = obtained.freq;
    RealClock clock;
    sound.runOnAudioStream(clock);
    SDL_PauseAudioDevice(device, 0);

    std::mt19937 random(7);
    std::uniform_int_distribution<int> gap(0, 40);
    constexpr int kRequests = 40;
    for (int request = 0; request < kRequests; ++request) {
        std::this_thread::sleep_for(std::chrono::milliseconds(gap(random)));
        {
            const std::lock_guard lock(stream.mutex);
            stream.requestedAt = Clock::now();
            stream.waiting = true;
        }
        sound.tone(1000, 1);
        while (stream.waiting || !wave.quiet()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    SDL_CloseAudioDevice(device);

    std::vector<double> intervals;
    for (std::size_t i = 1; i < stream.callbackTimes.size(); ++i)
        intervals.push_back(msBetween(stream.callbackTimes[i - 1], stream.callbackTimes[i]));
    const double bufferMs = 1000.0 * obtained.samples / obtained.freq;
    const double period = percentile(intervals, 0.5);
    const auto late = std::count_if(intervals.begin(), intervals.end(), [&](double ms) { return ms > 1.5 * bufferMs; });
    std::printf("%6u %6d %9.2f %9.2f %9.2f %9.2f %9.2f %9.3f %8zu/%zu\n", obtained.samples, obtained.freq, bufferMs, period,
                percentile(stream.latencyMs, 0.5), percentile(stream.latencyMs, 1.0), bufferMs + period,
                percentile(stream.renderMs, 1.0), static_cast<std::size_t>(late), intervals.size());
}

// The sound server's device when one opens, else the disk driver.
bool openAudioDriver() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const int savedError = dup(STDERR_FILENO);  // ALSA complains on standard error
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    bool opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (opened) {
        SDL_AudioSpec wanted{};
        wanted.freq = 48000;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = 512;
        wanted.callback = [](void*, Uint8* bytes, int length) { std::fill(bytes, bytes + length, Uint8{0}); };
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        opened = device != 0;
        if (opened) SDL_CloseAudioDevice(device);
        if (!opened) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    dup2(savedError, STDERR_FILENO);
    close(savedError);
    close(null);
    if (opened) return true;
    // The disk driver announces itself as a critical message; the table says which driver ran.
    SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

}  // namespace
}  // namespace nova

int main() {
    if (!nova::openAudioDriver()) {
        std::printf("no audio driver: %s\n", SDL_GetError());
        return 1;
    }
    std::printf("SDL audio driver: %s\n", SDL_GetCurrentAudioDriver());
    std::printf("%6s %6s %9s %9s %9s %9s %9s %9s %10s\n", "frames", "rate", "buffer", "period", "latency", "worst", "bound",
                "render", "late");
    std::printf("%6s %6s %9s %9s %9s %9s %9s %9s %10s\n", "", "Hz", "ms", "ms", "median ms", "ms", "ms", "worst ms",
                "callbacks");
    for (const int frames : {256, 512, 1024}) nova::measureBuffer(static_cast<Uint16>(frames));
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
}
