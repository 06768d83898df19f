// The sixteen colours of the PC text screen by name, and a foreground that may blink.
// The console turns them into a cell's attribute byte; how a front-end shows them is
// its own affair (the palette is in platform/pc_display.h).
#pragma once

namespace nova {

// In the PC's own order, so a colour's value is its number on the screen.
enum class PcColour : int {
    black,
    blue,
    green,
    cyan,
    red,
    magenta,
    brown,
    lightGrey,
    darkGrey,
    lightBlue,
    lightGreen,
    lightCyan,
    lightRed,
    lightMagenta,
    yellow,
    white,
};

// A foreground colour and whether its cells blink.
struct Foreground {
    PcColour colour;
    bool blink = false;

    // Not explicit: any colour is a steady foreground.
    constexpr Foreground(PcColour colour_, bool blink_ = false) : colour(colour_), blink(blink_) {}
    // The number the screen takes: the colour, plus 16 when blinking.
    constexpr int number() const { return static_cast<int>(colour) + (blink ? 16 : 0); }
};

constexpr Foreground blinking(PcColour colour) { return Foreground(colour, true); }

constexpr int colourNumber(PcColour colour) { return static_cast<int>(colour); }

}  // namespace nova
