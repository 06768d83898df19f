// The one junction between the game and the world: every phase reaches the screen,
// the keys, the sound, the clock and the pacing through these references, so the same
// phase code runs in a terminal, in a headless replay and in a unit test.
#pragma once

#include "console/console.h"
#include "console/keyboard.h"
#include "console/pacing.h"
#include "console/sound.h"

namespace nova {

struct Services {
    Console& console;
    Keyboard& keyboard;
    Sound& sound;
    Clock& clock;
    Pacing& pacing;
};

}  // namespace nova
