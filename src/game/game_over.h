// The game-over screen: the GAME OVER picture and the continue question. "Y" runs the
// continue step and leaves to the new-game set-up (the title screen is not shown again,
// so the speed stays); "N" beeps and ends the program. Draining the beep and keeping the
// picture on the terminal is the front-end's part.
#pragma once

#include <array>
#include <string_view>

#include "console/cp437.h"
#include "game/phase.h"

namespace nova {

// Rows 5-10 from column 10, yellow letters on a green block.
inline constexpr std::array<std::string_view, 6> kGameOverPicture = {
    " ████ ████ ██ ██ ███    █████ █ █ ███ ████  "_cp,
    " █    █  █ █ █ █ █      █   █ █ █ █   █   █ "_cp,
    " █    ████ █   █ ███    █   █ █ █ ███ ████  "_cp,
    " █ ██ █  █ █   █ █      █   █ █ █ █   █   █ "_cp,
    " █  █ █  █ █   █ █      █   █ █ █ █   █   █ "_cp,
    " ████ █  █ █   █ ███    █████  █  ███ █   █ "_cp,
};

Phase runGameOver(GameState& game, Services& services);

}  // namespace nova
