// The game's logo and motto, as the title screen and the stage screen's panel show them.
#pragma once

#include <array>
#include <string_view>

#include "console/cp437.h"

namespace nova {

class Console;

inline constexpr std::array<std::string_view, 3> kLogo = {
    " ▄  ▄ ▄▄▄ ▄ ▄ ▄▄▄   ▄▄▄ ▄▄▄ ▄▄▄ ▄▄▄ "_cp,
    " █▀▄█ █ █ █ █ █▄█ ▄ █ ▄ █▄█  █  █▄  "_cp,
    " █  █ █▄█ ▀▄▀ █ █   █▄█ █ █  █  █▄▄ "_cp,
};

inline constexpr std::string_view kMotto = "   A SPACESHIP WITH BRAVE SOLDIERS  ";

// The logo in its three colours on rows 4-6 and the motto under it, from `column`.
void drawLogoAndMotto(Console& console, int column);

}  // namespace nova
