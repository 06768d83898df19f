// How a run ends from outside the game's rules: a demo's keys are used up, a console or
// sound limit is broken, or the player interrupts the program. The services raise RunEnd;
// only the top-level runner catches it, so the phases stay plain sequential code.
#pragma once

namespace nova {

enum class EndReason { keys, quit, error, interrupted };

struct RunEnd {
    EndReason reason;
    int signal = 0;  // the signal that interrupted the run, if any
};

}  // namespace nova
