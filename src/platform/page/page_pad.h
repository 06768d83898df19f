// The page's gamepad, as the browser gives it: the buttons and axes of a pad with the
// standard layout (Gamepad.mapping "standard"), turned into the state every front-end's
// pads are read from (platform/live/pad_keys.h). A pure function, so it is tested
// without a browser.
#pragma once

#include <array>
#include <cstddef>

#include "platform/live/pad_keys.h"

namespace nova {

// Buttons 0-16 of the standard layout (16 is the guide button, which the game leaves alone).
inline constexpr std::size_t kBrowserPadButtons = 17;

// Gamepad.buttons[i].value (0 or 1 for a button, its travel for a trigger) and the left
// stick, Gamepad.axes[0] and [1].
struct BrowserPad {
    std::array<double, kBrowserPadButtons> buttons{};
    std::array<double, 2> stick{};
};

PadState padStateFromBrowser(const BrowserPad& pad);

}  // namespace nova
