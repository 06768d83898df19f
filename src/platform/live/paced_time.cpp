/*
 * Carries the game's time over a change of its rate, and ends the sound's waits on their exact
 * deadlines unless the pace restarts under them.
 */
#include "platform/live/paced_time.h"

#include <utility>

namespace nova {

void PacedTime::setSpeed(ReplaySpeed speed, std::chrono::nanoseconds realNow) {
    // Reckoned at the old rate from the old anchors, so it comes before they are replaced;
    // otherwise the game's time would jump.
    anchorGame_ = game(realNow);
    anchorReal_ = realNow;
    speed_ = speed;
}

void PacedTime::setPace(int pacePercent, std::chrono::nanoseconds realNow) {
    anchorGame_ = game(realNow);
    anchorReal_ = realNow;
    pacePercent_ = pacePercent;
}

bool PacedTime::atRealRate() const { return pacePercent_ == kPercent && speed_.times == speed_.per; }

void SoundClock::sleepUntil(std::chrono::nanoseconds deadline) {
    restarted_ = false;
    run_.sleepUntil(deadline);
    reached_ = restarted_ ? run_.now() : deadline;
}

std::optional<std::chrono::nanoseconds> SoundClock::takeDueEnd() { return std::exchange(reached_, std::nullopt); }

void SoundClock::restarted() {
    restarted_ = true;
    if (reached_) reached_ = run_.now();
}

}  // namespace nova
