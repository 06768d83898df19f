/*
 * Turns a deadline into the relative timeout ppoll takes, so a caller woken early can pass the
 * same deadline again.
 */
#include "platform/live/poll_until.h"

#include <algorithm>
#include <ctime>

#include "platform/live/real_clock.h"

namespace nova {

int pollUntil(std::span<pollfd> watched, std::optional<std::chrono::nanoseconds> until) {
    timespec timeout{};
    if (until) {
        // A deadline already past becomes zero, so ppoll looks once without waiting; it refuses a
        // negative timeout.
        const auto left = std::max(*until - monotonicNow(), std::chrono::nanoseconds::zero());
        timeout = {static_cast<time_t>(left / std::chrono::seconds(1)), static_cast<long>((left % std::chrono::seconds(1)).count())};
    }
    return ppoll(watched.data(), watched.size(), until ? &timeout : nullptr, nullptr);
}

}  // namespace nova
