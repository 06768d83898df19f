// The real clock: the monotonic time that pauses sleep against, and the time of day that
// seeds the game's chance. Both are plain POSIX calls, so every front-end shares them.
#pragma once

#include <chrono>
#include <cstdint>

#include "console/pacing.h"

namespace nova {

// Nanoseconds on the monotonic clock.
std::chrono::nanoseconds monotonicNow();

// Sleeps until `deadline` on the monotonic clock, signals or not.
void sleepUntilMonotonic(std::chrono::nanoseconds deadline);

// Clock ticks since local midnight, from the real clock.
std::uint32_t realTimeOfDayTicks();

// The real clock as the game's Clock, for runs with nobody to show anything to (the sound
// card's checks, the benches): sleeps plainly until each deadline.
class RealClock : public Clock {
public:
    std::uint32_t timeOfDayTicks() override { return realTimeOfDayTicks(); }
    std::chrono::nanoseconds now() override { return monotonicNow(); }
    void sleepUntil(std::chrono::nanoseconds deadline) override;
};

}  // namespace nova
