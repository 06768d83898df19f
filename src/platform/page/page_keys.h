// Turning the browser's key events into presses of the PC keyboard, as the terminal does
// for its key codes: the keys the game knows, the numeric keypad as a PC's (digits with
// Num Lock on, the arrows and the other cursor keys with it off), the menu key, and
// nothing else. A pure function over the event's `key` and `code` texts,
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

// Whether the keys go to a game played or to the viewer of a watched demo.
enum class PageKeysFor { player, watcher };

// The control a key event stands for: the pause key, which opens the menu (Pause, Ctrl+P as
// in the terminal, F1, and Esc while playing: the game only ever took Esc and F1 as any
// key, while a watcher's Esc stops watching). Asked before pressFromPageKey.
std::optional<Control> controlFromPageKey(std::string_view key, PageModifiers held, PageKeysFor keysFor);

}  // namespace nova
