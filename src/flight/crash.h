// The crash sequence: runs after every hit, by a meteor or by a bomb, wherever it came
// from. It draws the crash picture over the ship, queues three tones, clears the screen,
// takes a life and puts the flight back to a fresh start. What the stage screen and the
// game-over screen show afterwards is theirs.
#pragma once

#include <array>
#include <string_view>

#include "console/cp437.h"
#include "game/phase.h"

namespace nova {

// Three rows from (shipRow - 1, shipCol - 2); each row ends in a blank.
inline constexpr std::array<std::string_view, 3> kCrashPicture = {
    "▄▄▄ ▄▄▄ ▄▄▄ ▄▄ ▄▄ "_cp,
    "█▄▀ █ █ █ █ █ █ █ "_cp,
    "█▄█ █▄█ █▄█ █   █ "_cp,
};

Phase runCrash(GameState& game, Services& services);

}  // namespace nova
