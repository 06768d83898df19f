// The sound card: SDL's disk driver stands in for the speaker and records what it is
// given; muted, the player keeps the clock's time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "console/console.h"
#include "console/sound.h"
#include "platform/audio/sdl_audio.h"
#include "platform/live/real_clock.h"
#include "sound_measure.h"

namespace nova {
namespace {

#ifdef NOVA_HAVE_SDL2
// At every volume the tones keep their pitch and length; at 0 the card plays silence.
TEST(SoundAudioTest, DiskDriverRecordsTheTones) {
    for (const int volume : {kFullVolume, 50, 1, kSilentVolume}) {
        SCOPED_TRACE("volume " + std::to_string(volume));
        const auto path = std::filesystem::temp_directory_path() / ("nova-sound-" + std::to_string(::getpid()) + ".raw");
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
        Console console;
        Sound sound(console);
        RealClock clock;
        auto audio = openSdlAudio(sound, clock, false);
        ASSERT_TRUE(audio->audible()) << audio->silenceReason();
        audio->setVolume(volume);
        const int rate = audio->sampleRate();

        sound.tone(1000, 2);
        sound.tone(1, 1);  // a tick of silence between the two
        sound.beep();
        sound.drain();
        audio->close();
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("SDL_DISKAUDIOFILE");

        const std::vector<float> samples = measure::readRecording(path);
        std::filesystem::remove(path);
        const auto heard = measure::heardTones(samples, 32, SquareWave::kAmplitude * volumeGain(volume));
        if (volume == kSilentVolume) {
            EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.0f; }));
            continue;
        }
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_NEAR(heard[0].length(), measure::subTickSamples(64, rate), 2.0);
        EXPECT_NEAR(measure::cents(heard[0].period, measure::periodSamples(1193, rate)), 0.0, 0.2);
        EXPECT_NEAR(heard[1].start - heard[0].end, measure::subTickSamples(32, rate), 2.0);
        EXPECT_NEAR(heard[1].length(), measure::subTickSamples(144, rate), 2.0);
        EXPECT_NEAR(measure::cents(heard[1].period, measure::periodSamples(1492, rate)), 0.0, 0.2);
        EXPECT_EQ(samples.back(), 0.0f);  // the beep was heard whole, and faded out
    }
}
#endif

TEST(SoundAudioTest, MutedKeepsTheClocksTime) {
    Console console;
    Sound sound(console);
    RealClock clock;
    auto audio = openSdlAudio(sound, clock, true);
    EXPECT_FALSE(audio->audible());
    EXPECT_EQ(audio->silenceReason(), "muted");
    const auto start = std::chrono::steady_clock::now();
    sound.tone(1000, 2);
    sound.drain();
    EXPECT_GE(std::chrono::steady_clock::now() - start, 64 * std::chrono::microseconds{1716});
    audio->close();
}

}  // namespace
}  // namespace nova
