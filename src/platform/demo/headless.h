// The headless front-end: the game driven by a demo script with no terminal, no audio
// device and no real waiting. Used by `--replay FILE --headless`, by the tests and by
// the benchmarks alike.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/pacing.h"
#include "console/run_end.h"
#include "console/run_observer.h"
#include "console/services.h"
#include "console/sound.h"
#include "platform/demo/demo_file.h"
#include "platform/demo/replay_controls.h"

namespace nova {

// Time that passes only when the game waits: at its pauses, and for the sound player
// where a sink renders the sound (see HeadlessRig::playSoundThrough). Every sleep is told
// to the listeners, one whose deadline has already passed too (as a span of 0): a live
// front-end shows the screen at each.
class VirtualClock : public Clock {
public:
    using Listener = std::function<void(std::chrono::nanoseconds span)>;

    explicit VirtualClock(DemoReader& reader) : reader_(reader) {}
    std::uint32_t timeOfDayTicks() override { return reader_.readTimeOfDay(); }
    std::chrono::nanoseconds now() override { return now_; }
    void sleepUntil(std::chrono::nanoseconds deadline) override;
    // Lets `span` pass and tells every listener, in the order they came.
    void pass(std::chrono::nanoseconds span);
    void listen(Listener listener) { listeners_.push_back(std::move(listener)); }

private:
    DemoReader& reader_;
    std::chrono::nanoseconds now_{0};
    std::vector<Listener> listeners_;
};

// Each poll takes the next poll token; none left ends the run. The live and the headless
// runner both read demos through it; a live replay looks at its front-end before each poll.
class DemoKeySource : public KeySource {
public:
    explicit DemoKeySource(DemoReader& reader) : reader_(reader) {}
    void deliverPresses(Keyboard& keyboard) override;
    void waitBetweenPolls() override {
        if (betweenPolls) betweenPolls();
    }
    std::function<void()> beforePoll;
    std::function<void()> betweenPolls;  // between the empty polls of a wait for a key
    // Told the number of every poll that takes a token (from 1), before its presses arrive.
    std::function<void(std::uint64_t)> onPoll;

private:
    DemoReader& reader_;
    std::uint64_t polls_ = 0;
};

// Passes on what the pacing reports, and ends the run at the pause where the demo's
// recording was cut (CUT:N), so that a replay stops at the screen seen then.
class CutPauseWatch : public RunObserver {
public:
    explicit CutPauseWatch(DemoReader& reader) : reader_(reader) {}
    RunObserver* next = nullptr;

    void seeded(std::uint32_t state) override;
    void paused(int units) override;
    void toneRequested(int frequency, double ticks) override;
    void beeped() override;
    void musicPlayed(std::string_view music) override;

private:
    DemoReader& reader_;
};

// A complete set of services with virtual time, fed by a demo script.
class HeadlessRig {
public:
    explicit HeadlessRig(DemoScript script);
    HeadlessRig(const HeadlessRig&) = delete;
    HeadlessRig& operator=(const HeadlessRig&) = delete;

    Services& services() { return services_; }
    Console& console() { return console_; }
    VirtualClock& clock() { return clock_; }
    const DemoScript& script() const { return script_; }
    DemoReader& reader() { return reader_; }
    DemoKeySource& keys() { return keys_; }
    void setObserver(RunObserver* observer);
    void setPollWatcher(std::function<void(std::uint64_t)> watcher) { keys_.onPoll = std::move(watcher); }

    // Hands the sound to a stream that renders it as virtual time passes (the WAV sink's
    // `render` is told of every span). The game's waits for the player then take virtual
    // time, as they take real time in a live run, and the pace starts afresh after them.
    void playSoundThrough(VirtualClock::Listener render);
    // Holds each wait for the player as a watched replay does (WaitHolds: the recorded
    // time, or a second where the demo records none), letting virtual time pass.
    void holdWaitsAsWatched();
    // The run's time as a person watching the replay at 1x spends it: the pauses at the
    // standard pace, the sound's waits as the live player waits for them (on the clock),
    // and the holds of holdWaitsAsWatched. For what shows the screen, not the sound.
    void runAsWatched();

    // Plays the whole game from the title screen until the demo or the game ends, then
    // lets the queued sound play out. Returns how the run ended.
    EndReason play();

private:
    DemoScript script_;
    DemoReader reader_{script_};
    Console console_;
    Keyboard keyboard_{console_};
    Sound sound_{console_};
    VirtualClock clock_{reader_};
    Pacing pacing_{clock_};
    DemoKeySource keys_{reader_};
    CutPauseWatch cutPause_{reader_};
    std::optional<WaitHolds> holds_;
    Services services_{console_, keyboard_, sound_, clock_, pacing_};
};

// A sink of the headless run beyond the trace (a WAV file, say): hooked up to the rig
// before the game starts, told when the run has ended and its sound has drained.
class HeadlessSink {
public:
    virtual ~HeadlessSink() = default;
    virtual void started(HeadlessRig& rig) = 0;
    virtual void ended(HeadlessRig& rig) = 0;
};

// A sink that writes a file, which reaches its target's place only when the run is done.
class FileSink : public HeadlessSink {
public:
    // Completes the file and puts it in the target's place; the one-line problem when
    // anything on the way failed.
    virtual std::optional<std::string> commit() = 0;
};

struct HeadlessOptions {
    bool trace = false;
    bool dump = false;
    std::vector<HeadlessSink*> sinks = {};
};

using TextSink = std::function<void(std::string_view)>;

// Plays the whole game from the title screen on `script`, writing the trace, the dumps
// and the final screen to `out`. Returns how the run ended.
EndReason runHeadless(DemoScript script, HeadlessOptions options, const TextSink& out);

// The screen as it stands when the game makes poll number `poll` of a replay of `script`:
// the poll that takes the script's poll-th poll token (".5" counts five). The run stops
// there. No screen when the run ends before that poll; `pollsMade` says how far it came.
struct ScreenAtPoll {
    std::optional<Console> screen;
    std::uint64_t pollsMade = 0;
};
ScreenAtPoll screenAtPoll(DemoScript script, std::uint64_t poll);

// The screen as the dump shows it: "screen", 25 rows of glyphs, "attributes", 25 rows.
std::string screenDump(const Console& console);

std::string_view endReasonName(EndReason reason);

}  // namespace nova
