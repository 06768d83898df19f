/*
 * Converts between POSIX timespecs and the nanoseconds and day ticks the game counts in.
 */
#include "platform/live/real_clock.h"

#include <ctime>

#include "console/time_of_day.h"

namespace nova {

std::chrono::nanoseconds monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

std::uint32_t realTimeOfDayTicks() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // At 01:02:03.5 this is 3600 + 120 + 3.5 = 3723.5 seconds.
    const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(now.tv_nsec) / 1e9;
    const auto ticks = static_cast<std::uint32_t>(seconds * kTimeOfDayTicksPerSecond);
    return ticks > kMaxTimeOfDayTicks ? kMaxTimeOfDayTicks : ticks;
}

void sleepUntilMonotonic(std::chrono::nanoseconds deadline) {
    const timespec at{static_cast<time_t>(deadline / std::chrono::seconds(1)),
                      static_cast<long>((deadline % std::chrono::seconds(1)).count())};
    // The deadline is absolute, so sleeping again after a signal does not lengthen the wait; the
    // clock test ends the loop should the call keep failing.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0 && monotonicNow() < deadline) {
    }
}

void RealClock::sleepUntil(std::chrono::nanoseconds deadline) { sleepUntilMonotonic(deadline); }

}  // namespace nova
