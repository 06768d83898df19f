// Turning what ncurses reads from the terminal into presses of the PC keyboard: the keys
// the game knows, the numeric keypad in either of its terminal modes, and nothing else.
// Pure functions over ncurses key codes, so they can be tested without a terminal.
#pragma once

#include <span>
#include <vector>

#include "console/keyboard.h"

namespace nova {

// Key sequences given to ncurses besides those the terminal description names: the keypad
// in application mode (ESC O p = 0 ... ESC O y = 9, ESC O M = Enter, + - * / .), which many
// descriptions leave out, and the Home and End that terminals send whatever TERM claims.
struct KeyDefinition {
    const char* sequence;
    int code;  // what wgetch returns for it
};
std::span<const KeyDefinition> extraKeyDefinitions();

// The presses in a batch of ncurses key codes (wgetch results), oldest first. Alt
// combinations and escape sequences ncurses did not recognise arrive as ESC and the
// characters that followed it; they are dropped whole. ESC at the end of the batch, or
// before another key, is the Esc key.
std::vector<KeyPress> pressesFromKeys(std::span<const int> keys);

}  // namespace nova
