// The sound service: tone, beep and music strings, as the game asks for them. Requests
// are checked against the service's limits, reported to the observer and queued for the
// player (sound_player.h); tunes and a full queue make the game wait for the player.
//
// What moves the player on is chosen by the wiring:
// - virtual time (the default; headless runs and tests): passTime() and the waits run
//   the player forward at once, nothing ever sleeps;
// - a real-time clock (muted, or no audio device): the player catches up with the clock
//   whenever the game looks at it;
// - an audio stream (platform/audio_output.h): the stream calls player().subTick() as its
//   samples are made, so what is heard and what the game waits for never drift apart.
// On both real-time bases a wait sleeps through the run's one Clock, the same one pacing
// uses, so a front-end keeps its screen alive and an interrupt is seen during a tune too.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

#include "console/music_string.h"
#include "console/sound_player.h"

namespace nova {

class Clock;
class Console;
class RunObserver;

// Sub-ticks that fit into a time span (rounded down), exactly for any span.
std::uint64_t subTicksIn(std::chrono::nanoseconds span);

// The queue entries of the requests, within the limits.
ToneEntry toneEntry(int frequency, double durationTicks);
ToneEntry beepEntry();

class Sound {
public:
    // How long a real-time wait may sleep before it looks at the player again: on an
    // audio stream another thread moves the player on.
    static constexpr std::chrono::milliseconds kWaitLookInterval{10};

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
    void runOnClock(Clock& clock);
    // Whoever calls this drives player().subTick() in real time from now on; waits sleep
    // on `clock`.
    void runOnAudioStream(Clock& clock);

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
    Clock* clock_ = nullptr;  // the real-time bases' clock
    std::chrono::nanoseconds virtualNow_{0};  // virtual time passed so far
    std::chrono::nanoseconds clockStart_{0};  // where the clock's sub-ticks count from
    std::uint64_t subTicksRun_ = 0;           // sub-ticks of the time base given to the player
    std::function<void()> waitEndedHook_;
};

}  // namespace nova
