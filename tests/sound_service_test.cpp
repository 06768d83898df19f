// The sound service as the game uses it: the queue entries of tone and beep, the queue
// and the player's steps, waits on a full queue and on tunes, and the limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/pacing.h"
#include "console/run_end.h"
#include "console/run_observer.h"
#include "console/sound.h"

namespace nova {
namespace {

using std::chrono::nanoseconds;

// The tests send requests to a Sound and read its player's state to check what was queued, how it
// plays out and when a request waits. The fixture connects a Recorder, so the order and text of
// the reports can be checked too. Without runOnClock(), time is virtual: it moves when a test
// advances it or when the service has to wait. With a FakeClock, the same waits become sleeps that
// the clock records. A ToneEntry holds a divisor, a sound length and a silence length, with 32
// sub-ticks to a tick.
struct Recorder : RunObserver {
    std::vector<std::string> events;
    void toneRequested(int frequency, double ticks) override {
        events.push_back("tone " + std::to_string(frequency) + " " + std::to_string(ticks));
    }
    void beeped() override { events.push_back("beep"); }
    void musicPlayed(std::string_view music) override { events.push_back("music " + std::string(music)); }
};

// The time of one sub-tick, rounded up, so that passing it moves the player one step.
constexpr nanoseconds kSubTick{1716419};

// A clock that moves only when the sound service sleeps.
struct FakeClock : Clock {
    nanoseconds time{1'000'000'000};
    std::vector<nanoseconds> sleeps;  // the length of each sleep
    std::uint32_t timeOfDayTicks() override { return 0; }
    nanoseconds now() override { return time; }
    void sleepUntil(nanoseconds deadline) override {
        // The span is noted before the time moves, so a deadline already past would show up as
        // zero or less. The time itself never runs backwards.
        sleeps.push_back(deadline - time);
        time = std::max(time, deadline);
    }
};

class SoundTest : public ::testing::Test {
protected:
    // The body runs after all members are built, so recorder exists here although it is declared
    // after sound.
    SoundTest() { sound.setObserver(&recorder); }
    PlayerState state() const { return sound.player().state(); }

    // Must stay above sound, which is constructed with it.
    Console console;
    Sound sound{console};
    Recorder recorder;
};

struct ToneCase {
    int frequency;
    double ticks;
    ToneEntry entry;
};

TEST(SoundEntryTest, ToneDivisorAndSubTicks) {
    // The divisor is cut, not rounded: 1900 Hz comes to 627.99 and gives 627. The duration is
    // multiplied by 32 and rounded to the nearest whole number, with halves going to the even one,
    // so 1.5 and 2.5 both give 2 and 3.5 gives 4. Whatever would round to 0, such as 0.001 ticks,
    // becomes 1. The longest duration gives 2 to the power 31, which still fits the unsigned
    // field.
    const ToneCase cases[] = {
        {1000, 1, {1193, 32, 0}},  {260, 1, {4589, 32, 0}},      {100, 2, {11931, 64, 0}},
        {2000, 2, {596, 64, 0}},   {1900, 2, {627, 64, 0}},      {37, 1, {32248, 32, 0}},
        {32767, 1, {36, 32, 0}},   {1000, 0.5, {1193, 16, 0}},   {1000, 1.0 / 64, {1193, 1, 0}},
        {1000, 1.5 / 32, {1193, 2, 0}}, {1000, 2.5 / 32, {1193, 2, 0}}, {1000, 3.5 / 32, {1193, 4, 0}},
        {1000, 0.001, {1193, 1, 0}}, {1000, 67108864, {1193, 2147483648u, 0}},
        // The first step of the rising sweep: one tick of silence.
        {1, 1, {36, 32, 0}},
    };
    for (const ToneCase& c : cases) {
        EXPECT_EQ(toneEntry(c.frequency, c.ticks), c.entry) << c.frequency << " Hz, " << c.ticks << " ticks";
    }
}

// 144 sub-ticks are four and a half ticks.
TEST(SoundEntryTest, Beep) { EXPECT_EQ(beepEntry(), (ToneEntry{1492, 144, 0})); }

TEST(SoundEntryTest, SubTicksInTime) {
    // Only whole sub-ticks count, so one nanosecond decides between 0 and 1. The long spans would
    // show a rate that is slightly off, and a negative span counts as nothing.
    const std::pair<nanoseconds, std::uint64_t> cases[] = {
        {nanoseconds{0}, 0},
        {nanoseconds{1716418}, 0},
        {kSubTick, 1},
        {std::chrono::seconds{1}, 582},
        {std::chrono::seconds{60}, 34956},
        {std::chrono::hours{1}, 2097390},
        {std::chrono::seconds{1'000'000}, 582608398},
        {nanoseconds{-5}, 0},
    };
    for (const auto& [span, subTicks] : cases) EXPECT_EQ(subTicksIn(span), subTicks) << span.count();
}

// The request is not taken from the queue at once: the player first plays its one sub-tick of
// silence. Step counts in the tests below therefore begin with an extra 1.
TEST_F(SoundTest, RequestStartsAnIdlePlayerWithOneSubTickOfSilence) {
    EXPECT_FALSE(state().playing);
    sound.tone(1000, 1);
    const PlayerState s = state();
    EXPECT_TRUE(s.playing);
    EXPECT_EQ(s.divisor, kSilenceDivisor);
    EXPECT_EQ(s.remaining, 1u);
    EXPECT_EQ(s.queued, (std::vector<ToneEntry>{{1193, 32, 0}}));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"tone 1000 1.000000"}));
}

// Each row: the player's state after that many sub-ticks of crash tones and a beep.
TEST_F(SoundTest, PlayerStepsThroughEntriesWithoutGaps) {
    sound.tone(1000, 1);
    sound.tone(260, 1);
    sound.beep();
    struct Row {
        std::uint64_t after;
        bool playing;
        std::uint16_t divisor;
        std::uint32_t remaining;
    };
    // The changes fall at 1, then 1 + 32 = 33, then 33 + 32 = 65, and the end at 65 + 144 = 209.
    // The step that uses up an entry also loads the next one, so remaining is never seen at 0
    // while playing.
    const Row rows[] = {
        {0, true, 36, 1},     {1, true, 1193, 32},  {32, true, 1193, 1},   {33, true, 4589, 32},
        {65, true, 1492, 144}, {208, true, 1492, 1}, {209, false, 0, 0},
    };
    std::uint64_t done = 0;
    for (const Row& row : rows) {
        // Rows hold totals but advance() takes a difference, and the numbers are unsigned, so the
        // rows must stay in rising order.
        sound.player().advance(row.after - done);
        done = row.after;
        const PlayerState s = state();
        EXPECT_EQ(s.playing, row.playing) << "after " << row.after;
        EXPECT_EQ(s.divisor, row.divisor) << "after " << row.after;
        EXPECT_EQ(s.remaining, row.remaining) << "after " << row.after;
    }
}

TEST_F(SoundTest, NoteSilenceFollowsItsSound) {
    sound.player().add(noteEntry(1807, 349));
    // After the starting step the sound fills steps 1 to 306, and the silence of 43 fills 307 to
    // 349. The player is idle at 350.
    const std::pair<std::uint64_t, std::uint16_t> rows[] = {{1, 1807}, {306, 1807}, {307, 36}, {349, 36}, {350, 0}};
    std::uint64_t done = 0;
    for (const auto& [after, divisor] : rows) {
        sound.player().advance(after - done);
        done = after;
        EXPECT_EQ(state().divisor, divisor) << "after " << after;
    }
}

TEST_F(SoundTest, PassTimeMovesThePlayerInVirtualTime) {
    sound.tone(1000, 1);
    sound.passTime(nanoseconds{0});
    EXPECT_EQ(state().remaining, 1u);
    sound.passTime(kSubTick);
    EXPECT_EQ(state().divisor, 1193);
    EXPECT_EQ(state().remaining, 32u);
    // A second in a thousand pieces is as long as a second: nothing is lost to rounding.
    sound.tone(100, 100);
    // One millisecond is shorter than a sub-tick, so dropping the remainder of each piece would
    // leave the player standing still.
    for (int i = 0; i < 1000; ++i) sound.passTime(std::chrono::milliseconds{1});
    EXPECT_EQ(state().divisor, 11931);
    // The second holds 582 sub-ticks. The first 32 finish the 1000 Hz tone, and the other 550 come
    // off the 3200 of this one.
    EXPECT_EQ(state().remaining, 3200u - (582 - 32));
}

TEST_F(SoundTest, ZeroDurationSilencesAtOnce) {
    sound.tone(1000, 1);
    sound.tone(500, 1);
    sound.passTime(kSubTick);
    // A duration of exactly 0 ends the current sound and empties the queue, unlike a tiny one,
    // which still plays for a sub-tick. The request is reported all the same.
    sound.tone(700, 0);
    const PlayerState s = state();
    EXPECT_FALSE(s.playing);
    EXPECT_EQ(s.divisor, 0);
    EXPECT_TRUE(s.queued.empty());
    EXPECT_EQ(recorder.events.back(), "tone 700 0.000000");
}

TEST_F(SoundTest, FullQueueWaitsUntilThePlayerTakesAnEntry) {
    int waits = 0;
    sound.setWaitEndedHook([&] { ++waits; });
    // The player is still in its starting silence, so none of these entries has been taken and the
    // queue fills exactly. Each has its own frequency, which shows later which one left.
    for (int i = 0; i < ToneQueue::kCapacity; ++i) sound.tone(100 + i, 1);
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(state().queued.size(), 32u);
    EXPECT_EQ(state().remaining, 1u);

    // There is no room for this one, so it waits for a single sub-tick: the silence ends, the
    // player loads the 100 Hz entry, and the new tone takes the free place at the back.
    sound.tone(2000, 1);
    EXPECT_EQ(waits, 1);
    const PlayerState s = state();
    EXPECT_EQ(s.divisor, 11931);  // the oldest, 100 Hz, was taken to make room
    EXPECT_EQ(s.remaining, 32u);
    ASSERT_EQ(s.queued.size(), 32u);
    EXPECT_EQ(s.queued.back().divisor, 596);
}

TEST_F(SoundTest, PlayMusicReturnsNearTheEndOfItsTune) {
    sound.playMusic("T100 O3 EEDCD");
    const PlayerState s = state();
    EXPECT_TRUE(s.queued.empty());
    EXPECT_EQ(s.divisor, 2008);  // the last D, with its silence still to come
    // playMusic() returns while the last note still sounds, so a caller that needs the tune
    // finished must call drain() as well.
    EXPECT_EQ(s.remaining, kTuneTailSubTicks);
    EXPECT_EQ(s.pendingSilence, 43);
    sound.drain();
    EXPECT_FALSE(state().playing);
}

TEST_F(SoundTest, MusicStateLastsFromTuneToTune) {
    sound.playMusic("T100 O3 EEDCD");
    sound.playMusic(" T180 C7D3E7 F7G7");
    // Tempo and whole note come from the second tune, the octave from the first. The lengths 7 and
    // 3 belonged to single notes, so the last field is still 4.
    EXPECT_EQ(sound.musicState(), (MusicState{180, 776, 3, 4}));
    sound.playMusic("T100 O3 EEDCD");
    sound.playMusic("dde CDE GAB");
    EXPECT_EQ(sound.musicState(), (MusicState{100, 1398, 3, 4}));
    EXPECT_EQ(recorder.events.back(), "music dde CDE GAB");
}

// A clock-driven run keeps the same time as virtual time, and its waits sleep on the
// run's clock in short spans, so a front-end behind it stays alive.
TEST_F(SoundTest, ClockDrivenWaitsSleepOnTheRunsClock) {
    FakeClock clock;
    sound.runOnClock(clock);
    int ended = 0;
    sound.setWaitEndedHook([&] { ++ended; });

    const nanoseconds start = clock.time;
    sound.playMusic("T100 O3 EEDCD");
    // Started on the next sub-tick, 4 notes of 349 and the last note's sound but 10.
    const std::uint64_t expected = 1 + 4 * 349 + 306 - kTuneTailSubTicks;
    // The expected count is 1 + 1396 + 306 - 10 = 1693. Returning early is an error, but up to two
    // sub-ticks more are allowed, since a sleep may end past the exact boundary.
    const std::uint64_t waited = subTicksIn(clock.time - start);
    EXPECT_GE(waited, expected);
    EXPECT_LE(waited, expected + 2);
    // The hook runs once for the whole wait, however many sleeps it took; the drain below makes
    // the second.
    EXPECT_EQ(ended, 1);
    ASSERT_GE(clock.sleeps.size(), 100u);  // a 3.3 s tune, in spans of at most 10 ms
    for (const nanoseconds sleep : clock.sleeps) {
        // This clock moves only by sleeping, so a sleep of zero would bring the wait no nearer to
        // its end.
        EXPECT_GT(sleep, nanoseconds::zero());
        EXPECT_LE(sleep, std::chrono::milliseconds{10});
    }

    sound.drain();
    EXPECT_FALSE(state().playing);
    EXPECT_EQ(ended, 2);
}

// The live runner's clock ends the run from inside a sleep when the player interrupts it.
TEST_F(SoundTest, AnInterruptDuringAWaitEndsTheRun) {
    struct InterruptedClock : FakeClock {
        void sleepUntil(nanoseconds) override { throw RunEnd{EndReason::interrupted, 2}; }
    } clock;
    sound.runOnClock(clock);
    // A single beep finds room in the queue and does not sleep, so the exception has to come from
    // drain(), which must let it pass through.
    sound.beep();
    EXPECT_THROW(sound.drain(), RunEnd);
}

TEST_F(SoundTest, VirtualTimeDrainsLongTonesAtOnce) {
    // This is the longest tone allowed, more than 42 days of sound. Without a clock, the wait must
    // pass without real sleeping.
    sound.tone(1000, 67108864);
    sound.drain();
    EXPECT_FALSE(state().playing);
}

struct LimitCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table capture nothing and are handed the
    // Sound of their own row.
    void (*request)(Sound&);
    LimitError error;
};

// Columns count from 1, and the text is always the full width of the screen.
std::string rowText(const Console& console, int row) {
    std::string text;
    for (int column = 1; column <= Console::kColumns; ++column) text += static_cast<char>(console.cell(row, column).glyph);
    return text;
}

TEST(SoundLimitTest, RequestsOutsideTheLimitsEndTheRun) {
    // Frequencies from 37 to 32767 are allowed, and 1 besides as silence, which is why 0 and 2 are
    // here but 1 is not. "CDE#" goes wrong only at its last character, yet its three good notes
    // must not be queued either.
    const LimitCase cases[] = {
        {"tone 36 Hz", [](Sound& s) { s.tone(36, 1); }, LimitError::toneFrequency},
        {"tone 0 Hz", [](Sound& s) { s.tone(0, 1); }, LimitError::toneFrequency},
        {"tone 2 Hz", [](Sound& s) { s.tone(2, 1); }, LimitError::toneFrequency},
        {"tone -1000 Hz", [](Sound& s) { s.tone(-1000, 1); }, LimitError::toneFrequency},
        {"tone 32768 Hz", [](Sound& s) { s.tone(32768, 1); }, LimitError::toneFrequency},
        {"tone -1 tick", [](Sound& s) { s.tone(1000, -1); }, LimitError::toneDuration},
        {"tone too long", [](Sound& s) { s.tone(1000, 67108864.5); }, LimitError::toneDuration},
        {"music X", [](Sound& s) { s.playMusic("X"); }, LimitError::musicString},
        {"music O7", [](Sound& s) { s.playMusic("O7"); }, LimitError::musicString},
        {"music T31", [](Sound& s) { s.playMusic("T31"); }, LimitError::musicString},
        {"music C65", [](Sound& s) { s.playMusic("C65"); }, LimitError::musicString},
        {"music with a bad end", [](Sound& s) { s.playMusic("CDE#"); }, LimitError::musicString},
    };
    for (const LimitCase& c : cases) {
        // Everything is new for each row, so the count of events and the idle player below speak
        // for that one request.
        Console console;
        Sound sound(console);
        Recorder recorder;
        sound.setObserver(&recorder);
        try {
            c.request(sound);
            // Reached only if the request returns normally, since a refused one leaves by throwing
            // RunEnd.
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const RunEnd& end) {
            EXPECT_EQ(end.reason, EndReason::error) << c.name;
        }
        const std::string shown = "Error" + numberText(5) + " at pgm-ctr:" + numberText(static_cast<int>(c.error));
        // Only the start of the row is compared, because rowText() returns the rest of the line
        // too.
        EXPECT_EQ(rowText(console, 2).substr(0, shown.size()), shown) << c.name;
        EXPECT_EQ(recorder.events.size(), 1u) << c.name << ": the request is reported before it fails";
        EXPECT_FALSE(sound.player().state().playing) << c.name << ": nothing of it is queued";
    }
}

TEST_F(SoundTest, RequestsAtTheLimitsAreAccepted) {
    sound.tone(37, 1);
    sound.tone(32767, 0.001);
    sound.tone(1, 1);
    // Both ends of each range appear in one string: octaves 0 and 6, lengths 64 and 1, tempos 32
    // and 255.
    sound.playMusic("O0 C64 O6 B1 T32 T255 c 8");
    sound.drain();
    // A music string is one report, however many notes it holds.
    EXPECT_EQ(recorder.events.size(), 4u);
}

}  // namespace
}  // namespace nova
