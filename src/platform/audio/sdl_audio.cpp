#include "platform/audio/sdl_audio.h"

#include <pthread.h>

#include <chrono>
#include <csignal>
#include <span>
#include <thread>

#include "console/sound.h"
#include "console/sound_wave.h"

#ifdef NOVA_HAVE_SDL2
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace nova {
namespace {

#ifdef NOVA_HAVE_SDL2

constexpr int kWantedRate = 48000;
// 512 frames (about 11 ms): a tone starts within a few buffers of its request.
constexpr Uint16 kBufferFrames = 512;
// After the last sound: the most we wait for the wave to fade, and what the device and
// the sound server may still hold once it has.
constexpr std::chrono::milliseconds kFadeLimit{500};
constexpr std::chrono::milliseconds kServerLatency{30};

// ALSA writes its complaints about missing sound cards straight to standard error, where
// they would land in the player's terminal; opening the device is done with it muffled.
class QuietStandardError {
public:
    QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_;
};

class SdlOutput final : public AudioOutput {
public:
    SdlOutput(Sound& sound, Clock& clock) : sound_(sound), clock_(clock) {}
    ~SdlOutput() override { close(); }

    // Empty on success, else why the device could not be had.
    std::string open();

    bool audible() const override { return true; }
    const std::string& silenceReason() const override { return noReason_; }
    int sampleRate() const override { return wave_ ? wave_->sampleRate() : 0; }
    void setPaused(bool paused) override {
        paused_ = paused;
        if (device_ != 0) SDL_PauseAudioDevice(device_, paused_ || silent_ ? 1 : 0);
    }
    // The device stops before the clock takes the player over, and the other way round,
    // so the audio thread and the game never move the player on at once.
    void setSilent(bool silent) override {
        if (device_ == 0 || silent == silent_) return;
        silent_ = silent;
        if (silent_) {
            SDL_PauseAudioDevice(device_, 1);
            sound_.runOnClock(clock_);
        } else {
            sound_.runOnAudioStream(clock_);
            SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
        }
    }
    // The wave takes its volume from the game's thread while the audio thread plays.
    void setVolume(int percent) override {
        if (wave_) wave_->setVolume(percent);
    }
    void close() override;

private:
    static void SDLCALL fill(void* self, Uint8* stream, int bytes);
    void waitForPlayOut() const;

    Sound& sound_;
    Clock& clock_;
    bool paused_ = false;
    bool silent_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::unique_ptr<SquareWave> wave_;
    std::chrono::nanoseconds bufferTime_{0};
    std::string noReason_;
};

std::string SdlOutput::open() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C belongs to the terminal
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "NOVA-GATE");
    const QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return SDL_GetError();

    SDL_AudioSpec wanted{};
    wanted.freq = kWantedRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kBufferFrames;
    wanted.callback = &SdlOutput::fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // Any rate will do: the wave counts its sub-ticks in whatever samples it gets.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return reason;
    }
    wave_ = std::make_unique<SquareWave>(sound_.player(), obtained.freq);
    bufferTime_ = std::chrono::nanoseconds(std::int64_t{obtained.samples} * 1'000'000'000 / obtained.freq);
    sound_.runOnAudioStream(clock_);
    SDL_PauseAudioDevice(device_, 0);
    return {};
}

void SDLCALL SdlOutput::fill(void* self, Uint8* stream, int bytes) {
    auto& output = *static_cast<SdlOutput*>(self);
    const auto frames = static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
    output.wave_->render(std::span<std::int16_t>(reinterpret_cast<std::int16_t*>(stream), frames));
}

void SdlOutput::close() {
    if (device_ == 0) return;
    if (sound_.player().idle()) waitForPlayOut();
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sound_.runOnClock(clock_);  // anything asked for later still keeps time
}

// The player is idle but the samples of its last sound may not have left the speaker
// yet: wait for the fade, then for the buffers the device and the server hold.
void SdlOutput::waitForPlayOut() const {
    const auto start = std::chrono::steady_clock::now();
    while (!wave_->quiet() && std::chrono::steady_clock::now() - start < kFadeLimit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::this_thread::sleep_for(2 * bufferTime_ + kServerLatency);
}

#endif  // NOVA_HAVE_SDL2

}  // namespace

std::unique_ptr<AudioOutput> openSdlAudio(Sound& sound, Clock& clock, bool mute) {
    if (mute) return openSilentAudio(sound, clock, "muted");
#ifdef NOVA_HAVE_SDL2
    sigset_t blocked;
    sigset_t previous;
    sigfillset(&blocked);
    // A fault in the audio thread itself must still reach its handler there.
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) sigdelset(&blocked, fault);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    auto output = std::make_unique<SdlOutput>(sound, clock);
    std::string failure = output->open();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (failure.empty()) return output;
    return openAudioFallback(sound, clock, "no audio device could be opened (SDL: " + failure + ")");
#else
    return openAudioFallback(sound, clock, "this nova-gate was built without sound");
#endif
}

}  // namespace nova
