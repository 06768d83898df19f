// Facts of the PC's text display that every front-end shares: the 16 colours of the VGA
// text palette and the hardware blink rhythm. The terminal, the window and the page all
// show the console by these, so they blink together and agree on every colour.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

namespace nova {

struct Rgb {
    int red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The standard VGA text palette, in PC colour order.
inline constexpr std::array<Rgb, 16> kVgaPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// Blinking cells show their glyph for one half period and a blank for the next, on the
// monotonic clock, at the PC's rate of about two blinks a second.
inline constexpr std::chrono::nanoseconds kBlinkHalfPeriod = std::chrono::milliseconds(267);

inline bool blinkShowsGlyph(std::chrono::nanoseconds now) { return (now / kBlinkHalfPeriod) % 2 == 0; }

inline std::chrono::nanoseconds nextBlinkFlip(std::chrono::nanoseconds now) {
    return (now / kBlinkHalfPeriod + 1) * kBlinkHalfPeriod;
}

}  // namespace nova
