// Wing settings/: what a player chooses once and keeps, for the terminal and the window.
// The choices themselves, their bounds and their defaults, which are the game as it plays
// with no settings file; the file they are kept in is settings_file.h.
#pragma once

#include <chrono>

#include "console/volume.h"
#include "platform/demo/runs_folder.h"
#include "platform/live/front_end.h"

namespace nova {

// The pace: the real length of the game's time, in percent of the PC's.
inline constexpr int kStandardPace = 100;
inline constexpr int kSlowestPace = 1000;  // ten times as slow
inline constexpr int kFastestPace = 10;    // ten times as fast

// How long a picture drawn and wiped at once stays: from one display frame to a quarter second.
inline constexpr int kShortestInstantHoldMs = static_cast<int>(kInstantHold.count());
inline constexpr int kLongestInstantHoldMs = 250;

// Far beyond any player's list, yet a bound on what one game's end may have to sort.
inline constexpr int kMostKeptRuns = 100000;

// 0: the largest whole-number scale that fits the desktop.
inline constexpr int kFittingWindowScale = 0;
inline constexpr int kLargestWindowScale = 8;

struct Settings {
    int pacePercent = kStandardPace;
    bool mute = false;
    int volumePercent = kFullVolume;
    bool arrowKeysSteer = true;  // in flight, the arrow keys count as 8, 2, 4 and 6
    int instantHoldMs = kShortestInstantHoldMs;
    int keptRuns = static_cast<int>(kDefaultKeptRuns);
    int windowScale = kFittingWindowScale;
    bool monitorShape = false;  // the window in a PC monitor's 4:3 shape
    bool fullScreen = false;
    friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace nova
