/*
 * Supplies the escape sequences that ncurses should recognise in addition to its own, and turns
 * the codes it then returns into key presses. The two halves meet in the private keypad codes: the
 * table hands them out and pressFor takes them back. A batch is walked once from oldest to newest,
 * with unrecognised escape sequences skipped and each remaining code mapped to at most one press.
 * No state is kept between batches.
 */
#include "platform/terminal/terminal_keys.h"

#include <array>
#include <optional>

#define NCURSES_NOMACROS
#include <curses.h>

namespace nova {

namespace {

constexpr int kEscape = 27;

// Keypad keys come back as codes of our own, far above those ncurses hands out.
constexpr int kKeypadKeyBase = 0x3000;
constexpr int keypadKey(char character) { return kKeypadKeyBase + character; }

// Home and End map to ncurses' own codes, so extendedKey treats them like the keys the terminal
// description names.
constexpr std::array<KeyDefinition, 24> kExtraKeys = {{
    {"\033Op", keypadKey('0')}, {"\033Oq", keypadKey('1')}, {"\033Or", keypadKey('2')}, {"\033Os", keypadKey('3')},
    {"\033Ot", keypadKey('4')}, {"\033Ou", keypadKey('5')}, {"\033Ov", keypadKey('6')}, {"\033Ow", keypadKey('7')},
    {"\033Ox", keypadKey('8')}, {"\033Oy", keypadKey('9')}, {"\033OM", keypadKey('\r')}, {"\033Ok", keypadKey('+')},
    {"\033Om", keypadKey('-')}, {"\033Oj", keypadKey('*')}, {"\033Oo", keypadKey('/')}, {"\033On", keypadKey('.')},
    {"\033[1~", KEY_HOME}, {"\033[H", KEY_HOME}, {"\033OH", KEY_HOME}, {"\033[7~", KEY_HOME},
    {"\033[4~", KEY_END}, {"\033[F", KEY_END}, {"\033OF", KEY_END}, {"\033[8~", KEY_END},
}};

std::optional<KeyPress> extendedKey(int key) {
    switch (key) {
        case KEY_UP: return KeyPress::extended(scan::up);
        case KEY_DOWN: return KeyPress::extended(scan::down);
        case KEY_LEFT: return KeyPress::extended(scan::left);
        case KEY_RIGHT: return KeyPress::extended(scan::right);
        case KEY_HOME: return KeyPress::extended(scan::home);
        case KEY_END: return KeyPress::extended(scan::end);
        case KEY_PPAGE: return KeyPress::extended(scan::pageUp);
        case KEY_NPAGE: return KeyPress::extended(scan::pageDown);
        case KEY_IC: return KeyPress::extended(scan::insert);
        case KEY_DC: return KeyPress::extended(scan::del);
        default: return std::nullopt;
    }
}

// ncurses' names for the keypad's corners and centre.
std::optional<char> keypadDigit(int key) {
    switch (key) {
        case KEY_A1: return '7';
        case KEY_A3: return '9';
        case KEY_B2: return '5';
        case KEY_C1: return '1';
        case KEY_C3: return '3';
        default: return std::nullopt;
    }
}

std::optional<KeyPress> pressFor(int key) {
    // Removing the base leaves the plain character: ESC O w comes back as 0x3037, becomes 0x37 and
    // ends as '7' in the printable range below. Keypad Enter becomes '\r' and joins the main Enter
    // key.
    if (key >= kKeypadKeyBase && key < kKeypadKeyBase + 128) key -= kKeypadKeyBase;
    if (const auto digit = keypadDigit(key)) return KeyPress::character(static_cast<std::uint8_t>(*digit));
    if (key >= KEY_F(1) && key <= KEY_F(12)) return KeyPress::function(key - KEY_F0);
    switch (key) {
        case '\r':
        case '\n':
        case KEY_ENTER: return KeyPress::character(13);
        case '\t': return KeyPress::character(9);
        // Terminals differ in which of these codes Backspace sends.
        case 8:
        case 127:
        case KEY_BACKSPACE: return KeyPress::character(8);
        case kEscape: return KeyPress::character(kEscape);
        default: break;
    }
    // Bytes from 128 to 255 match nothing here or in extendedKey, so they give no press.
    if (key >= 32 && key <= 126) return KeyPress::character(static_cast<std::uint8_t>(key));
    return extendedKey(key);
}

bool isByte(int key) { return key >= 0 && key <= 255; }

// Skips the rest of a sequence that started with ESC and `introducer`: a CSI runs through
// parameter and intermediate bytes to a final byte, an SS3 has one byte after the O.
std::size_t skipSequence(std::span<const int> keys, std::size_t at, int introducer) {
    if (introducer == '[') {
        while (at < keys.size() && keys[at] >= 0x20 && keys[at] <= 0x3F) ++at;
        // For ESC [ 1 ; 5 A the loop passes "1;5" and this takes the A. A code outside the final
        // range stays in the batch and is read as a key of its own.
        if (at < keys.size() && keys[at] >= 0x40 && keys[at] <= 0x7E) ++at;
    } else if (introducer == 'O') {
        if (at < keys.size() && keys[at] >= 0x40 && keys[at] <= 0x7E) ++at;
    }
    return at;
}

}  // namespace

std::span<const KeyDefinition> extraKeyDefinitions() { return kExtraKeys; }

std::vector<KeyPress> pressesFromKeys(std::span<const int> keys) {
    std::vector<KeyPress> presses;
    std::size_t at = 0;
    while (at < keys.size()) {
        const int key = keys[at++];
        // With ESC ESC [ A, the first ESC is a press and the second starts the skipped sequence.
        // The size check must precede the look at the next key.
        const bool startsSequence = key == kEscape && at < keys.size() && isByte(keys[at]) && keys[at] != kEscape;
        if (startsSequence) {
            const int introducer = keys[at++];
            at = skipSequence(keys, at, introducer);
            continue;
        }
        if (const auto press = pressFor(key)) presses.push_back(*press);
    }
    return presses;
}

}  // namespace nova
