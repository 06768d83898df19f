// The tone queue and the player that works it off, one sub-tick at a time: the model of a
// PC speaker driven by a periodic timer. The game thread adds entries, whatever moves the
// player on (the audio stream, a clock, virtual time) takes them; each add and each take
// is one step under the lock. What the sound is made of (samples) is left to sound_wave.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace nova {

// The generator divides this tone clock by a whole-number divisor.
inline constexpr std::uint32_t kToneClockHz = 1193182;
// The player's time step, 2048 / 1193182 s, counted in cycles of the tone clock.
inline constexpr std::uint32_t kSubTickClocks = 2048;
inline constexpr std::uint32_t kSubTicksPerTick = 32;
// 33144 Hz: nobody hears it, so the player uses it as silence.
inline constexpr std::uint16_t kSilenceDivisor = 36;
// playMusic returns when the last part has at most this many sub-ticks left.
inline constexpr std::uint32_t kTuneTailSubTicks = 10;

struct ToneEntry {
    std::uint16_t divisor = kSilenceDivisor;
    std::uint32_t soundLength = 1;    // sub-ticks, at least 1
    std::uint16_t silenceLength = 0;  // sub-ticks of silence after the sound
    friend bool operator==(const ToneEntry&, const ToneEntry&) = default;
};

// 32 entries in a ring, oldest first. Not locked: TonePlayer guards it.
class ToneQueue {
public:
    static constexpr int kCapacity = 32;

    bool empty() const { return count_ == 0; }
    bool full() const { return count_ == kCapacity; }
    int size() const { return count_; }
    void push(const ToneEntry& entry);  // only when not full
    ToneEntry pop();                    // only when not empty
    void clear() { head_ = count_ = 0; }
    const ToneEntry& at(int i) const { return entries_[(head_ + i) % kCapacity]; }

private:
    std::array<ToneEntry, kCapacity> entries_{};
    int head_ = 0;
    int count_ = 0;
};

// A copy of everything the player holds, taken in one step (for tests and tools).
struct PlayerState {
    bool playing = false;
    std::uint16_t divisor = 0;  // 0 while the generator is off
    std::uint32_t remaining = 0;
    std::uint16_t pendingSilence = 0;
    std::vector<ToneEntry> queued;
};

class TonePlayer {
public:
    // Game side. add() needs room: the game thread is the only one that adds, so room
    // it has seen stays there.
    bool hasRoom() const;
    void add(const ToneEntry& entry);  // starts an idle player
    void silenceNow();                 // empties the queue and switches the generator off

    bool idle() const;
    // The queue is empty and the part now playing has at most kTuneTailSubTicks left.
    bool tuneNearlyOver() const;

    // Player side: one sub-tick. Returns the divisor the generator is set to afterwards,
    // 0 when it is switched off.
    std::uint16_t subTick();
    // Many sub-ticks at once, as fast as the parts allow (virtual time, a clock that
    // catches up).
    void advance(std::uint64_t subTicks);
    // How far advance() may jump before any wait of the game could end: never past the
    // end of a part, never past the tail that playMusic waits for.
    std::uint64_t safeJump() const;

    PlayerState state() const;

private:
    void start();
    void step();

    mutable std::mutex mutex_;
    ToneQueue queue_;
    bool playing_ = false;
    std::uint16_t divisor_ = 0;
    std::uint32_t remaining_ = 0;
    std::uint16_t pendingSilence_ = 0;
};

}  // namespace nova
