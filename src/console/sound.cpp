#include "console/sound.h"

#include <algorithm>

#include "console/console.h"
#include "console/pacing.h"
#include "console/run_observer.h"

namespace nova {
namespace {

constexpr int kLowestFrequency = 37;
constexpr int kHighestFrequency = 32767;
constexpr double kLongestDuration = 67108864.0;  // ticks
// The rising sweep of the duel starts at 1 Hz: a clock tick of silence, not an error.
constexpr int kSweepStart = 1;

constexpr std::uint16_t kBeepDivisor = 1492;
constexpr std::uint32_t kBeepLength = 144;

// The shortest sleep of a real-time wait: one sub-tick, the player's smallest step.
constexpr std::chrono::nanoseconds kSubTickSpan{std::uint64_t{kSubTickClocks} * 1'000'000'000 / kToneClockHz};

bool frequencyInLimits(int frequency) {
    return frequency == kSweepStart || (frequency >= kLowestFrequency && frequency <= kHighestFrequency);
}

bool durationInLimits(double ticks) { return ticks >= 0.0 && ticks <= kLongestDuration; }

}  // namespace

std::uint64_t subTicksIn(std::chrono::nanoseconds span) {
    // One sub-tick is 2048e9 / 1193182 ns: split the span so the product cannot overflow.
    constexpr std::uint64_t kClocksNs = std::uint64_t{kSubTickClocks} * 1'000'000'000;
    const auto ns = static_cast<std::uint64_t>(std::max<std::int64_t>(span.count(), 0));
    return ns / kClocksNs * kToneClockHz + ns % kClocksNs * kToneClockHz / kClocksNs;
}

ToneEntry toneEntry(int frequency, double durationTicks) {
    if (frequency == kSweepStart) return ToneEntry{kSilenceDivisor, kSubTicksPerTick, 0};
    const auto divisor = static_cast<std::uint16_t>(kToneClockHz / static_cast<std::uint32_t>(frequency));
    const std::int64_t length = roundHalfEven(durationTicks * kSubTicksPerTick);
    return ToneEntry{divisor, static_cast<std::uint32_t>(std::max<std::int64_t>(length, 1)), 0};
}

ToneEntry beepEntry() { return ToneEntry{kBeepDivisor, kBeepLength, 0}; }

void Sound::tone(int frequency, double durationTicks) {
    if (observer_ != nullptr) observer_->toneRequested(frequency, durationTicks);
    if (!frequencyInLimits(frequency)) console_.failLimit(LimitError::toneFrequency);
    if (!durationInLimits(durationTicks)) console_.failLimit(LimitError::toneDuration);
    catchUpWithClock();
    if (durationTicks == 0.0) {
        player_.silenceNow();
        return;
    }
    queue(toneEntry(frequency, durationTicks));
}

void Sound::beep() {
    if (observer_ != nullptr) observer_->beeped();
    catchUpWithClock();
    queue(beepEntry());
}

void Sound::playMusic(std::string_view music) {
    if (observer_ != nullptr) observer_->musicPlayed(music);
    const std::optional<MusicTune> tune = readMusic(music, music_);
    if (!tune) console_.failLimit(LimitError::musicString);
    music_ = tune->after;
    catchUpWithClock();
    for (const ToneEntry& note : tune->notes) queue(note);
    waitFor(&TonePlayer::tuneNearlyOver);
}

void Sound::drain() {
    catchUpWithClock();
    waitFor(&TonePlayer::idle);
}

void Sound::queue(const ToneEntry& entry) {
    waitFor(&TonePlayer::hasRoom);
    player_.add(entry);
}

void Sound::waitFor(Condition done) {
    if ((player_.*done)()) return;
    if (timeBase_ == TimeBase::virtualTime) {
        runForwardUntil(done);
    } else {
        waitInRealTime(done);
    }
    if (waitEndedHook_) waitEndedHook_();
}

// Virtual time never waits: the player runs ahead until the wait is over.
void Sound::runForwardUntil(Condition done) {
    while (!(player_.*done)()) player_.advance(player_.safeJump());
}

void Sound::waitInRealTime(Condition done) {
    for (;;) {
        catchUpWithClock();
        if ((player_.*done)()) return;
        // Asleep until the player could first be done, so a tune costs few wake-ups.
        const auto earliest = kSubTickSpan * static_cast<std::int64_t>(std::max<std::uint64_t>(player_.safeJump(), 1));
        clock_->sleepUntil(clock_->now() + std::min<std::chrono::nanoseconds>(earliest, kWaitLookInterval));
    }
}

void Sound::passTime(std::chrono::nanoseconds elapsed) {
    if (timeBase_ != TimeBase::virtualTime) return;
    virtualNow_ += elapsed;
    runPlayerTo(virtualNow_);
}

// The clock-driven player is moved on lazily: nobody can tell it from one that runs in
// the background, since only the game looks at it.
void Sound::catchUpWithClock() {
    if (timeBase_ != TimeBase::clock) return;
    runPlayerTo(clock_->now() - clockStart_);
}

// Sub-ticks are counted from the start of the time base, so none is lost to rounding.
void Sound::runPlayerTo(std::chrono::nanoseconds sinceStart) {
    const std::uint64_t due = subTicksIn(sinceStart);
    if (due <= subTicksRun_) return;
    player_.advance(due - subTicksRun_);
    subTicksRun_ = due;
}

void Sound::runOnVirtualTime() {
    timeBase_ = TimeBase::virtualTime;
    virtualNow_ = std::chrono::nanoseconds{0};
    subTicksRun_ = 0;
}

void Sound::runOnClock(Clock& clock) {
    clock_ = &clock;
    timeBase_ = TimeBase::clock;
    clockStart_ = clock_->now();
    subTicksRun_ = 0;
}

void Sound::runOnAudioStream(Clock& clock) {
    clock_ = &clock;
    timeBase_ = TimeBase::audioStream;
}

}  // namespace nova
