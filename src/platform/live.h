// The live front-end: the game in the player's terminal at its real pace, recording a
// demo or watching one.
#pragma once

#include <cstdio>

#include "platform/demo_file.h"

namespace nova {

struct LiveOptions {
    std::FILE* recordTo = nullptr;         // write the demo of this run here (opened for appending)
    const DemoScript* replay = nullptr;    // watch this demo instead of reading keys
    bool mute = false;
};

// Plays until the game ends or the player interrupts it; returns the exit status.
// The terminal must be usable (see Terminal::unavailableReason); status 2 when it
// cannot be taken over, and then nothing was written.
int runLive(const LiveOptions& options);

// Clock ticks since local midnight, from the real clock.
std::uint32_t realTimeOfDayTicks();

}  // namespace nova
