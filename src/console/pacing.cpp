#include "console/pacing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "console/run_observer.h"
#include "console/time_of_day.h"

namespace nova {

std::int64_t roundHalfEven(double value) {
    double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    return static_cast<std::int64_t>(whole);
}

std::uint32_t timeOfDaySeed(std::uint32_t ticks) {
    const double seconds = static_cast<double>(ticks) * kSecondsPerTimeOfDayTick;
    const auto single = static_cast<float>(seconds);
    // The float's bit pattern, copied rather than bit_cast: some standard libraries the
    // game is built with (the WebAssembly one among them) do not have std::bit_cast yet.
    static_assert(sizeof single == sizeof(std::uint32_t));
    std::uint32_t bits = 0;
    std::memcpy(&bits, &single, sizeof bits);
    return bits;
}

double Random::next() {
    state_ = 134775813U * state_ + 1U;
    return static_cast<double>(state_ >> 1) / 2147483648.0;
}

void Pacing::seedFromClock() {
    random_.seed(timeOfDaySeed(clock_.timeOfDayTicks()));
    if (observer_ != nullptr) observer_->seeded(random_.state());
}

std::int64_t Pacing::pauseSteps(int units, int speedUnit) {
    const std::int64_t steps = static_cast<std::int64_t>(units) * speedUnit;
    return steps < 1 ? 0 : steps;
}

void Pacing::pause(int units, int speedUnit) {
    if (observer_ != nullptr) observer_->paused(units);
    const std::int64_t steps = pauseSteps(units, speedUnit);
    if (steps == 0) return;
    const auto now = clock_.now();
    if (!hasDeadline_ || latenessNotOwed(now) > kCatchUpLimit) startFrom(now);
    deadline_ += steps * kPauseStep;
    clock_.sleepUntil(deadline_);
}

std::chrono::nanoseconds Pacing::paceNow() {
    const auto now = clock_.now();
    if (!hasDeadline_ || latenessNotOwed(now) > kCatchUpLimit) return now;
    return std::min(deadline_, now);
}

std::chrono::nanoseconds Pacing::owe(std::chrono::nanoseconds span) {
    owedUntil_ = std::max(owedUntil_, paceNow()) + span;
    return owedUntil_;
}

// How late a pause is found past its deadline and the end of the time owed, whichever
// comes later.
std::chrono::nanoseconds Pacing::latenessNotOwed(std::chrono::nanoseconds now) {
    return now - std::max(deadline_, owedUntil_);
}

}  // namespace nova
