#include "console/sound_player.h"

#include <algorithm>

namespace nova {

void ToneQueue::push(const ToneEntry& entry) {
    entries_[(head_ + count_) % kCapacity] = entry;
    ++count_;
}

ToneEntry ToneQueue::pop() {
    const ToneEntry entry = entries_[head_];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    return entry;
}

bool TonePlayer::hasRoom() const {
    std::lock_guard lock(mutex_);
    return !queue_.full();
}

void TonePlayer::add(const ToneEntry& entry) {
    std::lock_guard lock(mutex_);
    queue_.push(entry);
    if (!playing_) start();
}

// A started player sounds silence for one sub-tick, so the first entry begins on the
// next sub-tick, whenever that comes.
void TonePlayer::start() {
    playing_ = true;
    divisor_ = kSilenceDivisor;
    remaining_ = 1;
    pendingSilence_ = 0;
}

// A tone of no duration stops everything: a player left idle with entries waiting
// would never be started again, so the waiting entries go too.
void TonePlayer::silenceNow() {
    std::lock_guard lock(mutex_);
    queue_.clear();
    playing_ = false;
    divisor_ = 0;
    remaining_ = 0;
    pendingSilence_ = 0;
}

bool TonePlayer::idle() const {
    std::lock_guard lock(mutex_);
    return !playing_;
}

bool TonePlayer::tuneNearlyOver() const {
    std::lock_guard lock(mutex_);
    return queue_.empty() && (!playing_ || remaining_ <= kTuneTailSubTicks);
}

std::uint16_t TonePlayer::subTick() {
    std::lock_guard lock(mutex_);
    if (playing_) step();
    return divisor_;
}

void TonePlayer::step() {
    if (--remaining_ > 0) return;
    if (pendingSilence_ > 0) {
        remaining_ = pendingSilence_;
        pendingSilence_ = 0;
        divisor_ = kSilenceDivisor;
        return;
    }
    if (queue_.empty()) {
        playing_ = false;
        divisor_ = 0;
        return;
    }
    const ToneEntry entry = queue_.pop();
    divisor_ = std::max(entry.divisor, kSilenceDivisor);
    remaining_ = entry.soundLength;
    pendingSilence_ = entry.silenceLength;
}

void TonePlayer::advance(std::uint64_t subTicks) {
    std::lock_guard lock(mutex_);
    while (subTicks > 0 && playing_) {
        // Inside a part only the count goes down: skip to its last sub-tick at once.
        if (remaining_ > 1) {
            const std::uint64_t skip = std::min<std::uint64_t>(subTicks, remaining_ - 1);
            remaining_ -= static_cast<std::uint32_t>(skip);
            subTicks -= skip;
            continue;
        }
        step();
        --subTicks;
    }
}

std::uint64_t TonePlayer::safeJump() const {
    std::lock_guard lock(mutex_);
    return remaining_ > kTuneTailSubTicks + 1 ? remaining_ - kTuneTailSubTicks : 1;
}

PlayerState TonePlayer::state() const {
    std::lock_guard lock(mutex_);
    PlayerState state{playing_, divisor_, remaining_, pendingSilence_, {}};
    for (int i = 0; i < queue_.size(); ++i) state.queued.push_back(queue_.at(i));
    return state;
}

}  // namespace nova
