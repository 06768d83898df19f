#include "platform/page/page_pad.h"

#include <utility>

namespace nova {

namespace {

// The standard layout's buttons: the faces by place, the shoulders, the triggers, Back and
// Start, then the d-pad (10 and 11 are the sticks' clicks).
constexpr std::pair<std::size_t, PadButton> kStandardButtons[] = {
    {0, PadButton::a},
    {1, PadButton::b},
    {2, PadButton::x},
    {3, PadButton::y},
    {4, PadButton::leftShoulder},
    {5, PadButton::rightShoulder},
    {6, PadButton::leftTrigger},
    {7, PadButton::rightTrigger},
    {8, PadButton::back},
    {9, PadButton::start},
    {12, PadButton::up},
    {13, PadButton::down},
    {14, PadButton::left},
    {15, PadButton::right},
};

}  // namespace

// A button is held as a trigger is: past half its travel (a button's value is all or nothing).
PadState padStateFromBrowser(const BrowserPad& pad) {
    PadState state;
    for (const auto& [index, button] : kStandardButtons) {
        state.held[static_cast<std::size_t>(button)] = pad.buttons[index] > kTriggerHeld;
    }
    state.stickX = pad.stick[0];
    state.stickY = pad.stick[1];
    return state;
}

}  // namespace nova
