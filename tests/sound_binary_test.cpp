// The real program watching a demo in a terminal, its sound card replaced by SDL's disk
// driver: the recording must hold the crash tones of the demo, at their pitch and length.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/sound.h"
#include "sound_measure.h"

namespace nova {
namespace {

// The device takes the rate the game asks for.
constexpr int kRate = 48000;

// Runs only where the live front-end plays through the sound card.
TEST(SoundBinaryTest, ReplayIsHeardThroughTheSoundCard) {
    const auto recording = std::filesystem::temp_directory_path() / ("nova-binary-" + std::to_string(::getpid()) + ".raw");
    // `script` gives the program the terminal it needs.
    const std::string command = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + recording.string() +
                                "' TERM=xterm script -qfec \"stty rows 30 cols 100; '" NOVA_BINARY "' --replay '" NOVA_DEMO_DIR
                                "/flight_continue.demo'\" /dev/null >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::vector<float> samples = measure::readRecording(recording);
    std::filesystem::remove(recording);
    // Three crashes, each 1000 Hz and 260 Hz for a tick and 100 Hz for two, back to back.
    // A crash that comes while the one before still sounds is queued behind it, so the
    // crashes may run together into one sound. One that comes just after is a sound of its
    // own: the ruler splits at any silence longer than the tones' own edges (64 samples),
    // as a loaded machine can leave a few milliseconds between two crashes.
    const double crashLength = measure::subTickSamples(128, kRate);
    const std::pair<std::uint64_t, std::uint16_t> parts[] = {{32, 1193}, {32, 4589}, {64, 11931}};
    int crashes = 0;
    for (const measure::HeardTone& sound : measure::heardTones(samples, 64)) {
        const double count = std::round(sound.length() / crashLength);
        // The ruler reads crashes that run together up to 2.5 samples short (the 100 Hz
        // wave of the second ends in another phase); a slow machine makes them run together.
        EXPECT_NEAR(sound.length(), count * crashLength, 3.0);
        double start = sound.start;
        for (int crash = 0; crash < static_cast<int>(count); ++crash, ++crashes) {
            for (const auto& [subTicks, divisor] : parts) {
                const double length = measure::subTickSamples(subTicks, kRate);
                const double period = measure::periodBetween(samples, static_cast<std::size_t>(start + 200),
                                                             static_cast<std::size_t>(start + length - 200));
                EXPECT_NEAR(measure::cents(period, measure::periodSamples(divisor, kRate)), 0.0, 0.2) << divisor;
                start += length;
            }
        }
    }
    EXPECT_EQ(crashes, 3);
    EXPECT_EQ(samples.back(), 0.0f);
}

}  // namespace
}  // namespace nova
