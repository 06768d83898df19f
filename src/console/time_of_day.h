// The PC's time of day as the game reads it: timer ticks since local midnight, 18.2064819336
// of them a second, so a day's readings run 0-1573039. The clocks that give the reading live
// in the platform layer; a demo file records each reading.
#pragma once

#include <cstdint>

namespace nova {

inline constexpr double kTimeOfDayTicksPerSecond = 18.2064819336;  // the PC's timer: 1193182 Hz / 65536
inline constexpr std::uint32_t kMaxTimeOfDayTicks = 1573039;

// The seconds per tick the game's timer reading multiplies by; not exactly the inverse
// of the rate above, and the seed depends on every digit.
inline constexpr double kSecondsPerTimeOfDayTick = 0.0549254932;

}  // namespace nova
