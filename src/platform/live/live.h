// Wing live/: the live runner, the real clock, the waits and signals the live front-ends share.
// The live runner: the game at its real pace on any front-end, played by the person at it
// or watched from a demo, with a recording if one was asked for. Pausing, sound and the
// pace live here once, for the terminal, the window and the page alike.
#pragma once

#include <chrono>
#include <functional>

#include "console/volume.h"
#include "platform/audio/audio_output.h"
#include "platform/demo/demo_file.h"
#include "platform/demo/exit_status.h"
#include "platform/demo/replay_controls.h"
#include "platform/live/front_end.h"

namespace nova {

class Recording;

// What the pause menu lets the person change: told as soon as it changes, so it can be kept.
struct MenuChoices {
    bool mute = false;
    int volumePercent = kFullVolume;
    int pacePercent = 100;
    friend bool operator==(const MenuChoices&, const MenuChoices&) = default;
};

struct LiveOptions {
    Recording* recording = nullptr;      // write the demo of this run here
    bool recordingOnlyKept = false;      // the recording keeps the run: failing, it is told, not lost output
    const DemoScript* replay = nullptr;  // watch this demo instead of reading keys
    bool mute = false;
    AudioOpener openAudio;               // the front-end's sound card (silent when empty)
    int speedKey = 0;                    // 1-9: pressed for the player before the first poll
    int pacePercent = 100;               // real time per pause step, in percent of the standard
    int volumePercent = kFullVolume;     // the sound card's level, in percent of the game's own
    bool holdInstants = true;            // show a picture drawn and wiped at once for a frame
    std::chrono::milliseconds instantHold{kInstantHold};  // for that long
    bool arrowKeysSteer = true;          // in flight, the arrow keys count as 8, 2, 4 and 6
    std::function<void(const MenuChoices&)> menuChanged;  // the menu's changes, to be kept
    // A watched demo's time line, told as the watching starts (once: a jump keeps it).
    std::function<void(const ReplayTimeline&)> timelineKnown;
    // The monotonic clock the front-end's deadlines are on (tests stand in for it).
    std::function<std::chrono::nanoseconds()> realNow;
};

// Opens the front-end, plays until the game ends or the person interrupts it, gives the
// front-end back and reports any problem on standard error. Returns the exit status
// (exit_status.h): played, a limit broken, a problem (the front-end or the recording could
// not start; nothing was written), output lost (the recording failed), or ended by a
// signal. A recording that only keeps the run never stops or fails it: once the game is
// over, one line says the run was not kept. A closed window ends the run as a signal does (the recording cut at the screen
// on show), but as played.
int runLive(FrontEnd& frontEnd, const LiveOptions& options);

}  // namespace nova
