// The service on the audio stream's time base, with the stream played by the test: the
// game's requests, its waits and what comes out of the speaker, in one piece.
#include <gtest/gtest.h>

#include <vector>

#include "console/console.h"
#include "console/pacing.h"
#include "console/sound.h"
#include "sound_measure.h"

namespace nova {
namespace {

using std::chrono::nanoseconds;

constexpr int kRate = 48000;

// Stands in for the audio device: time passes only as samples are made.
class ScriptedStream : public Clock {
public:
    explicit ScriptedStream(Sound& sound) : wave_(sound.player(), kRate) { sound.runOnAudioStream(*this); }
    std::uint32_t timeOfDayTicks() override { return 0; }
    void sleepUntil(nanoseconds deadline) override {
        ++sleeps;
        play(deadline - now());
    }
    int sleeps = 0;
    nanoseconds now() override { return nanoseconds(static_cast<std::int64_t>(samples_.size()) * 1'000'000'000 / kRate); }
    void play(nanoseconds span) {
        std::vector<float> block(static_cast<std::size_t>(span.count() * kRate / 1'000'000'000));
        wave_.render(block);
        samples_.insert(samples_.end(), block.begin(), block.end());
    }
    void playOut() {
        while (!wave_.quiet()) play(std::chrono::milliseconds{10});
    }
    const std::vector<float>& samples() const { return samples_; }

private:
    SquareWave wave_;
    std::vector<float> samples_;
};

TEST(SoundStreamTest, TonesQueuedBeforeATuneSoundFirst) {
    Console console;
    Sound sound(console);
    ScriptedStream stream(sound);

    sound.tone(100, 1);
    sound.tone(400, 1);
    sound.playMusic("T100 O3 EEDCD");
    // It came back when the last note had at most 10 sub-ticks of sound left.
    const double returned = static_cast<double>(stream.samples().size());
    const double lastNoteEnds = measure::subTickSamples(1 + 32 + 32 + 4 * 349 + 306, kRate);
    EXPECT_LE(returned, lastNoteEnds);
    EXPECT_GE(returned, lastNoteEnds - measure::subTickSamples(kTuneTailSubTicks + 2, kRate));
    EXPECT_GE(stream.sleeps, static_cast<int>(returned / kRate * 50));  // looked at least every 20 ms
    sound.drain();
    stream.playOut();

    // The two tones run straight into the first note; the other notes stand apart.
    const auto heard = measure::heardTones(stream.samples(), 600);
    ASSERT_EQ(heard.size(), 5u);
    EXPECT_NEAR(heard[0].length(), measure::subTickSamples(32 + 32 + 306, kRate), 2.0);
    const std::pair<double, std::uint16_t> parts[] = {{32, 11931}, {32, 2982}, {306, 1807}};
    double start = heard[0].start;
    for (const auto& [subTicks, divisor] : parts) {
        const double length = measure::subTickSamples(static_cast<std::uint64_t>(subTicks), kRate);
        const double period = measure::periodBetween(stream.samples(), static_cast<std::size_t>(start + 200),
                                                      static_cast<std::size_t>(start + length - 200));
        EXPECT_NEAR(measure::cents(period, measure::periodSamples(divisor, kRate)), 0.0, 0.2) << divisor;
        start += length;
    }
    const std::uint16_t notes[] = {1807, 2008, 2259, 2008};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(measure::cents(heard[i + 1].period, measure::periodSamples(notes[i], kRate)), 0.0, 0.2) << i;
    }
}

TEST(SoundStreamTest, DrainWaitsUntilTheLastBeepHasPlayed) {
    Console console;
    Sound sound(console);
    ScriptedStream stream(sound);
    sound.beep();
    sound.drain();
    EXPECT_TRUE(sound.player().idle());
    EXPECT_GE(static_cast<double>(stream.samples().size()), measure::subTickSamples(1 + 144, kRate));
    stream.playOut();
    const auto heard = measure::heardTones(stream.samples());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(heard[0].length(), measure::subTickSamples(144, kRate), 2.0);
}

}  // namespace
}  // namespace nova
