// Turning the window's key events into presses of the PC keyboard, as the terminal does for
// its key codes: the keys the game knows, the numeric keypad as digits whatever Num Lock
// says, and the few keys that belong to the window itself. Pure functions over SDL's key
// names, so they are tested without a display.
#pragma once

#include <SDL_keyboard.h>

#include <optional>
#include <string_view>
#include <variant>

#include "console/keyboard.h"
#include "platform/live/front_end.h"

namespace nova {

// What the window does itself with a key, outside the game.
enum class WindowAction {
    toggleFullScreen,  // Alt+Enter, as on a PC's full-screen text programs
    toggleMonitorShape,  // Alt+M: the picture in a PC monitor's 4:3 shape, or square pixels
    screenshot,        // Print Screen: the screen as a PNG picture
};

// A key that goes down: a press for the game, a control for the runner, an action of the
// window, or nothing. Printable characters are left to textTyped(), which knows the
// keyboard's layout and Shift.
using WindowKey = std::variant<std::monostate, KeyPress, Control, WindowAction>;

WindowKey keyPressed(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 modifiers);

// Whether the text that may follow this key's going down is already taken care of (the
// keypad, a combination with Ctrl, Alt or the system key) and must not reach the game.
bool textOfKeyIsTaken(SDL_Scancode scancode, Uint16 modifiers);

// The press a piece of typed text stands for: one printable ASCII character, else nothing.
std::optional<KeyPress> textTyped(std::string_view text);

}  // namespace nova
