// The stage screen: playfield frame, status panel, and the stage banners when a stage
// starts fresh. Shared pictures (the logo) live here too, as the title screen uses them.
#pragma once

#include <array>
#include <string_view>

#include "console/cp437.h"
#include "game/phase.h"

namespace nova {

class Console;

inline constexpr std::array<std::string_view, 3> kLogo = {
    " ▄  ▄ ▄▄▄ ▄ ▄ ▄▄▄   ▄▄▄ ▄▄▄ ▄▄▄ ▄▄▄ "_cp,
    " █▀▄█ █ █ █ █ █▄█ ▄ █ ▄ █▄█  █  █▄  "_cp,
    " █  █ █▄█ ▀▄▀ █ █   █▄█ █ █  █  █▄▄ "_cp,
};
// The playfield frame: its top and bottom bar, and a row of its interior.
inline constexpr std::string_view kFrameBar = "████████████████████████████"_cp;
inline constexpr std::string_view kFrameSide = "█                          █"_cp;

inline constexpr std::string_view kMotto = "   A SPACESHIP WITH BRAVE SOLDIERS  ";

// The logo in its three colours, rows 4-6 from `column`.
void drawLogo(Console& console, int column);

Phase runStageScreen(GameState& game, Services& services);

}  // namespace nova
