// Turning the browser's key events into presses of the PC keyboard, as the terminal does
// for its key codes: the keys the game knows, the numeric keypad as digits whatever Num
// Lock says, the pause control, and nothing else. A pure function over the event's `key` and `code` texts,
// so it is tested without a browser.
#pragma once

#include <optional>
#include <string_view>

#include "console/keyboard.h"
#include "platform/live/front_end.h"

namespace nova {

// The modifier keys held during a key event.
struct PageModifiers {
    bool control = false;
    bool alt = false;
    bool meta = false;
};

// The press a key event stands for, or nothing when the game has no such key (the page
// then leaves the event to the browser). `key` and `code` are KeyboardEvent.key and
// KeyboardEvent.code.
std::optional<KeyPress> pressFromPageKey(std::string_view key, std::string_view code, PageModifiers held);

// The control a key event stands for: the pause key (Pause, or Ctrl+P as in the terminal).
// Asked before pressFromPageKey.
std::optional<Control> controlFromPageKey(std::string_view key, PageModifiers held);

}  // namespace nova
