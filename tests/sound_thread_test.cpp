// The tone player shared by two threads, as in a live run: the game thread queues tones
// and waits for room and for tunes while an audio thread renders the wave, as the sound
// card's callback does. Built with ThreadSanitizer in CI, where any unguarded access
// between the two is reported.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/sound.h"
#include "console/sound_wave.h"
#include "platform/live/real_clock.h"
#include "sound_measure.h"

namespace nova {
namespace {

constexpr int kRate = 48000;
constexpr std::size_t kBlockFrames = 512;

// Renders a block, then rests a little: about ten times faster than it would be heard.
class AudioThread {
public:
    explicit AudioThread(TonePlayer& player) : wave_(player, kRate), thread_([this] { run(); }) {}
    ~AudioThread() { stop(); }

    // Plays on until the wave has faded out, then stops; the samples made.
    std::vector<float> finish() {
        while (!wave_.quiet()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stop();
        std::lock_guard lock(mutex_);
        return samples_;
    }

private:
    void run() {
        std::vector<float> block(kBlockFrames);
        while (!stopping_.load()) {
            wave_.render(block);
            {
                std::lock_guard lock(mutex_);
                samples_.insert(samples_.end(), block.begin(), block.end());
            }
            std::this_thread::sleep_for(std::chrono::microseconds(1000));
        }
    }
    void stop() {
        stopping_.store(true);
        if (thread_.joinable()) thread_.join();
    }

    SquareWave wave_;
    std::mutex mutex_;
    std::vector<float> samples_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

TEST(SoundThreadTest, GameAndAudioThreadShareThePlayer) {
    Console console;
    Sound sound(console);
    RealClock clock;
    sound.runOnAudioStream(clock);
    AudioThread audio(sound.player());

    // More tones than the queue holds, so the game waits for room; then a tune, which it
    // waits for; then a beep that the end of the run waits for.
    std::vector<double> asked;
    for (int i = 0; i < 40; ++i) {
        const int frequency = i % 2 == 0 ? 400 : 1000;
        sound.tone(frequency, 1);
        asked.push_back(frequency);
    }
    sound.playMusic("T255 O2 CE");
    sound.beep();
    sound.drain();
    const std::vector<float> samples = audio.finish();

    // Heard in the order asked: the tones run together, the notes and the beep apart.
    std::vector<double> heard;
    for (const measure::HeardTone& part : measure::heardParts(samples, 600)) heard.push_back(kRate / part.period);
    for (double frequency : {264.0, 330.0, 799.7}) asked.push_back(frequency);  // C and E of octave 2, the beep
    ASSERT_EQ(heard.size(), asked.size());
    for (std::size_t i = 0; i < heard.size(); ++i) EXPECT_NEAR(heard[i], asked[i], asked[i] * 0.01) << i;
}

}  // namespace
}  // namespace nova
