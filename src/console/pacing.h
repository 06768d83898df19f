// Randomness and pacing: the generator seeded from the time of day, the one rounding
// rule of the game (halves to even), and pause(m), the game's only timing.
// A pause step lasts kPauseStep of real time; pauses sleep until absolute deadlines
// that run on from one pause to the next, so drawing time does not add up into drift.
#pragma once

#include <chrono>
#include <cstdint>

namespace nova {

class RunObserver;

// The outside world's time as the game sees it.
class Clock {
public:
    virtual ~Clock() = default;
    // The time of day in timer ticks (see console/time_of_day.h).
    virtual std::uint32_t timeOfDayTicks() = 0;
    virtual std::chrono::nanoseconds now() = 0;  // monotonic
    virtual void sleepUntil(std::chrono::nanoseconds deadline) = 0;
};

// Nearest whole number, exact halves to the even neighbour: round(2.5) = 2.
std::int64_t roundHalfEven(double value);

// The time of day as the game reads it: ticks x kSecondsPerTimeOfDayTick, formed in double precision
// and rounded once to single precision; its bit pattern seeds the generator.
std::uint32_t timeOfDaySeed(std::uint32_t ticks);

class Random {
public:
    void seed(std::uint32_t state) { state_ = state; }
    std::uint32_t state() const { return state_; }
    // Advances the generator; 0 <= r < 1, a multiple of 2^-31.
    double next();

private:
    std::uint32_t state_ = 0;
};

inline constexpr std::chrono::nanoseconds kPauseStep = std::chrono::microseconds(5);

class Pacing {
public:
    // A pause found late by up to this much (a loaded machine, a slow frame) keeps its
    // deadline, and the pauses after it are shortened until the game is back on its pace.
    // Later than that, the process was stopped or the machine cannot keep the chosen
    // speed: the pace starts afresh from now instead of rushing through what was lost.
    static constexpr std::chrono::nanoseconds kCatchUpLimit = std::chrono::seconds(1);

    explicit Pacing(Clock& clock) : clock_(clock) {}
    void setObserver(RunObserver* observer) { observer_ = observer; }

    void seedFromClock();
    double nextRandom() { return random_.next(); }
    std::uint32_t randomState() const { return random_.state(); }

    // Waits floor(units x speedUnit) steps; none when that is below 1.
    void pause(int units, int speedUnit);
    // After a stop nobody scheduled (a wait for a key, a stop of the process) the pace
    // starts afresh from this moment: what is drawn before the next pause comes out of it.
    void restart() { startFrom(clock_.now()); }
    // After a wait the run scheduled itself (a tune, a screen held as long as its player
    // looked at it) the pace goes on from where that wait was due to end, so lateness
    // before it and at its wake-up is made up as a late pause's is.
    void goOnFrom(std::chrono::nanoseconds deadline) {
        deadline_ = deadline;
        hasDeadline_ = true;
    }
    // Time the run takes on purpose beside the game's (a picture held for a frame): the
    // pauses after it make it up however much it comes to, as they make up lateness
    // within kCatchUpLimit. It runs from where the game stands in its pace, or from the
    // end of the span owed before it when that is later (pictures held one after another),
    // so a late wake-up between two spans is made up in the second. Returns its due end.
    std::chrono::nanoseconds owe(std::chrono::nanoseconds span);

    static std::int64_t pauseSteps(int units, int speedUnit);

    // Where the game stands in its pace, had nothing been late: the deadline of its last
    // pause (or where it last went on), while its next pause would keep to that; else
    // (before the first pause, or too late to catch up) now. Where a wait the run
    // schedules itself is counted from.
    std::chrono::nanoseconds paceNow();

private:
    void startFrom(std::chrono::nanoseconds now) {
        deadline_ = now;
        hasDeadline_ = true;
        owedUntil_ = now;
    }
    std::chrono::nanoseconds latenessNotOwed(std::chrono::nanoseconds now);

    Clock& clock_;
    RunObserver* observer_ = nullptr;
    Random random_;
    bool hasDeadline_ = false;
    std::chrono::nanoseconds deadline_{0};
    std::chrono::nanoseconds owedUntil_{0};  // where the last span owed is due to end
};

}  // namespace nova
