// The browser's standard gamepad as the pad state the front-ends read presses from.
#include <gtest/gtest.h>

#include <optional>

#include "platform/page/page_pad.h"

namespace nova {
namespace {

using B = PadButton;

bool held(const PadState& state, PadButton button) { return state.held[static_cast<std::size_t>(button)]; }

TEST(PagePad, StandardButtonsAreThePadsButtons) {
    const struct {
        std::size_t index;
        double value;
        std::optional<PadButton> held;
    } cases[] = {
        {0, 1, B::a},
        {3, 1, B::y},
        {5, 1, B::rightShoulder},
        {6, 0.6, B::leftTrigger},
        {7, 0.4, std::nullopt},  // a trigger short of half its travel
        {8, 1, B::back},
        {9, 1, B::start},
        {12, 1, B::up},
        {15, 1, B::right},
        {10, 1, std::nullopt},  // a stick's click
        {16, 1, std::nullopt},  // the guide button
    };
    for (const auto& c : cases) {
        BrowserPad pad;
        pad.buttons[c.index] = c.value;
        const PadState state = padStateFromBrowser(pad);
        for (std::size_t i = 0; i < kPadButtonCount; ++i) {
            const auto button = static_cast<PadButton>(i);
            EXPECT_EQ(held(state, button), c.held == button) << "button " << c.index << ", value " << c.value;
        }
    }
}

TEST(PagePad, TheLeftStickIsPassedOn) {
    BrowserPad pad;
    pad.stick = {-0.75, 0.25};
    const PadState state = padStateFromBrowser(pad);
    EXPECT_EQ(state.stickX, -0.75);
    EXPECT_EQ(state.stickY, 0.25);
}

}  // namespace
}  // namespace nova
