// Gamepads: one table of what each button types on each screen, for every front-end that
// reads a pad (the window through SDL's game controllers, the page through the browser's
// gamepads). A front-end turns its pad's state into abstract button presses (PadReader:
// the stick's dead zone and a held direction's repeat), Start into the pause control, and
// hands the rest on; the live runner types each press as the key the screen on show reads
// (padKeys), so a recording holds those keys and never a button. padCard() lists the same
// table for the pause menu's key card.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

#include "console/keyboard.h"
#include "game/phase.h"
#include "platform/live/front_end.h"

namespace nova {

// "A", "LB", "Up", ... as a key card shows the button.
std::string_view padButtonName(PadButton button);
// Up, down, left or right: the d-pad's and the stick's.
bool isDirection(PadButton button);

// The control a button is wherever it is pressed: Start, the pause menu.
std::optional<Control> padControl(PadButton button);

// The key `button` types on the screens of `phase`, or nothing where it has none.
std::optional<KeyPress> padKey(Phase phase, PadButton button);

// The keys the presses type, in order, on the screens of `phase`.
std::vector<KeyPress> padKeys(Phase phase, const std::vector<PadButton>& presses);

// One line of a key card: the button, the key it types ("8", "space", "Y"; empty for a
// control) and what that does on this screen.
struct PadCardLine {
    PadButton button;
    std::string_view key;
    std::string_view label;
};

// What each button does on the screens of `phase`, Start's pause menu last.
std::vector<PadCardLine> padCard(Phase phase);

// A pad as a front-end reads it: the buttons held, and the left stick from -1 to 1
// (right and down positive, as SDL and the browser give it).
struct PadState {
    std::array<bool, kPadButtonCount> held{};
    double stickX = 0;
    double stickY = 0;
};

// Where the stick counts as pushed: short of it, a worn stick's drift steers nothing.
inline constexpr double kStickDeadZone = 0.4;
// A trigger counts as held past this share of its travel.
inline constexpr double kTriggerHeld = 0.5;
// A held direction repeats as a held key does on a PC: after a delay, then steadily.
inline constexpr std::chrono::milliseconds kRepeatDelay{500};
inline constexpr std::chrono::milliseconds kRepeatInterval{33};  // about 30 a second

// The direction the stick is pushed in (the longer of its two leanings), or nothing
// within the dead zone.
std::optional<PadButton> stickDirection(double x, double y);

// Turns one pad's state, looked at from time to time, into presses: each button that goes
// down, once; and the direction pressed last, while it is held (on the d-pad or the stick),
// again after kRepeatDelay and then every kRepeatInterval. The other buttons do not repeat:
// a held thunder or answer does its thing once.
class PadReader {
public:
    std::vector<PadButton> look(const PadState& state, std::chrono::nanoseconds now);
    // When the next repeat is due, for a front-end that sleeps until then.
    std::optional<std::chrono::nanoseconds> nextRepeat() const;

private:
    std::array<bool, kPadButtonCount> held_{};
    std::optional<PadButton> repeating_;
    std::chrono::nanoseconds repeatAt_{};
};

// A front-end's presses into its input: Start as the pause control, the rest as they are.
void addPadPresses(const std::vector<PadButton>& presses, FrontEndInput& input);

}  // namespace nova
