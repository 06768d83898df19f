// The sound service: tone, beep and music strings, as the game asks for them. Requests
// are checked against the service's limits, reported to the observer and queued for the
// player (sound_player.h); tunes and a full queue make the game wait for the player.
//
// What moves the player on is chosen by the wiring:
// - virtual time (the default; headless runs and tests): passTime() and the waits run
//   the player forward at once, nothing ever sleeps;
// - a real-time clock (muted, or no audio device): the player catches up with the clock
//   whenever the game looks at it;
// - an audio stream (platform/sdl_audio.h): the stream calls player().subTick() as its
//   samples are made, so what is heard and what the game waits for never drift apart.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

#include "console/music_string.h"
#include "console/sound_player.h"

namespace nova {

class Console;
class RunObserver;

// Sub-ticks that fit into a time span (rounded down), exactly for any span.
std::uint64_t subTicksIn(std::chrono::nanoseconds span);

// The queue entries of the requests, within the limits.
ToneEntry toneEntry(int frequency, double durationTicks);
ToneEntry beepEntry();

// Real time for the clock-driven player; tests may stand in for it.
struct RealTime {
    std::function<std::chrono::nanoseconds()> now;        // monotonic
    std::function<void(std::chrono::nanoseconds)> sleep;  // gives the processor away

    static RealTime steady();
};

class Sound {
public:
    // How long a real-time wait may go without calling the wait hook.
    static constexpr std::chrono::milliseconds kWaitHookInterval{10};

    explicit Sound(Console& console) : console_(console) {}
    void setObserver(RunObserver* observer) { observer_ = observer; }

    void tone(int frequency, double durationTicks);
    void beep();
    void playMusic(std::string_view music);
    // At the end of the program: waits until every queued sound has played.
    void drain();

    // Virtual time: the player moves on by `elapsed`. Ignored on the other time bases.
    void passTime(std::chrono::nanoseconds elapsed);
    void runOnVirtualTime();
    void runOnClock(RealTime realTime = RealTime::steady());
    // Whoever calls this drives player().subTick() in real time from now on.
    void runOnAudioStream(RealTime realTime = RealTime::steady());

    // Called at the start of every real-time wait and then at least every
    // kWaitHookInterval while it lasts: the live wiring presents the screen there and
    // may end the run (RunEnd) when the player interrupts it.
    void setWaitHook(std::function<void()> hook) { waitHook_ = std::move(hook); }
    // Called after every wait that was not over at once (on any time base), so pacing
    // can measure its next pause from now.
    void setWaitEndedHook(std::function<void()> hook) { waitEndedHook_ = std::move(hook); }

    TonePlayer& player() { return player_; }
    const TonePlayer& player() const { return player_; }
    const MusicState& musicState() const { return music_; }

private:
    enum class TimeBase { virtualTime, clock, audioStream };
    using Condition = bool (TonePlayer::*)() const;

    void queue(const ToneEntry& entry);
    void waitFor(Condition done);
    void runForwardUntil(Condition done);
    void waitInRealTime(Condition done);
    void catchUpWithClock();
    void runPlayerTo(std::chrono::nanoseconds sinceStart);

    Console& console_;  // a request outside the limits ends the run through it
    RunObserver* observer_ = nullptr;
    TonePlayer player_;
    MusicState music_;

    TimeBase timeBase_ = TimeBase::virtualTime;
    RealTime realTime_;
    std::chrono::nanoseconds virtualNow_{0};  // virtual time passed so far
    std::chrono::nanoseconds clockStart_{0};  // where the clock's sub-ticks count from
    std::uint64_t subTicksRun_ = 0;           // sub-ticks of the time base given to the player
    std::function<void()> waitHook_;
    std::function<void()> waitEndedHook_;
};

}  // namespace nova
