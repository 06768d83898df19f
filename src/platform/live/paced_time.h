// The live run's times: the game's against the real clock (PacedTime), and the sound's,
// which keeps to the game's pace (SoundClock).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "console/pacing.h"
#include "platform/demo/replay_controls.h"

namespace nova {

// The game's time against the real clock: equal at the standard pace, stretched or shrunk
// by --pace and by a watcher's speed, and run on at once where a watcher skips ahead.
class PacedTime {
public:
    // The game's time starts as the real clock's `realNow`.
    PacedTime(int pacePercent, std::chrono::nanoseconds realNow)
        : pacePercent_(pacePercent), anchorReal_(realNow), anchorGame_(realNow) {}

    // The game's time at the real time `real`.
    std::chrono::nanoseconds game(std::chrono::nanoseconds real) const {
        return anchorGame_ + (real - anchorReal_) * kPercent * speed_.times / (pacePercent_ * speed_.per);
    }
    // A span of real time as the game's.
    std::chrono::nanoseconds gameSpan(std::chrono::nanoseconds real) const {
        return real * kPercent * speed_.times / (pacePercent_ * speed_.per);
    }
    // The real time at which the game's time reaches `game`.
    std::chrono::nanoseconds real(std::chrono::nanoseconds game) const {
        return anchorReal_ + (game - anchorGame_) * pacePercent_ * speed_.per / (kPercent * speed_.times);
    }

    // A watcher's speed, from `realNow` on: the game's time goes on from where it stands.
    void setSpeed(ReplaySpeed speed, std::chrono::nanoseconds realNow);
    // A new pace (the pause menu's), from `realNow` on, as a speed is.
    void setPace(int pacePercent, std::chrono::nanoseconds realNow);
    // The game's time runs on by `span` with no real time passing (a watcher skips it).
    void skip(std::chrono::nanoseconds span) { anchorGame_ += span; }
    // The game's time runs as the real one: at the standard pace and a watcher's 1x. The
    // sound is heard only then, as a sound card plays at its own rate.
    bool atRealRate() const;

private:
    static constexpr std::int64_t kPercent = 100;
    std::int64_t pacePercent_;
    ReplaySpeed speed_;
    std::chrono::nanoseconds anchorReal_;
    std::chrono::nanoseconds anchorGame_;
};

// The sound's clock: the game's time as its pace has it, the time of the run's cast and
// WAV file. It stands where the pace stands while the game draws (a picture held for a
// frame included) and moves on only at the deadlines of the sound's waits, which are slept
// to as the pace's are: lateness before a wait is made up in it, a late wake-up does not
// move the deadline on, and the pace goes on from where the wait was due to end.
class SoundClock final : public Clock {
public:
    SoundClock(Clock& run, Pacing& pacing) : run_(run), pacing_(pacing) {}
    std::uint32_t timeOfDayTicks() override { return run_.timeOfDayTicks(); }
    std::chrono::nanoseconds now() override { return reached_.value_or(pacing_.paceNow()); }
    void sleepUntil(std::chrono::nanoseconds deadline) override;
    // Where the wait just ended was due to end, if it slept.
    std::optional<std::chrono::nanoseconds> takeDueEnd();
    // The pace started afresh (after a stop), maybe in the middle of a wait: nothing before
    // is made up, not even by the wait.
    void restarted();

private:
    Clock& run_;
    Pacing& pacing_;
    std::optional<std::chrono::nanoseconds> reached_;  // in a wait: the deadline its last sleep reached
    bool restarted_ = false;
};

}  // namespace nova
