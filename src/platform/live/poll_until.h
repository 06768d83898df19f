// The front-ends' one way to wait: for descriptors (keys, a display, the signal pipe) or a
// deadline on the monotonic clock, to the nanosecond, in one call to the system.
#pragma once

#include <poll.h>

#include <chrono>
#include <optional>
#include <span>

namespace nova {

// Waits until one of `watched` is ready, a signal arrives, or `until` passes (none: no
// time limit); ppoll's result: above 0 when a descriptor is ready.
int pollUntil(std::span<pollfd> watched, std::optional<std::chrono::nanoseconds> until);

}  // namespace nova
