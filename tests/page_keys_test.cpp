/*
 * Checks how a browser key event becomes either a key press for the game or a control for the
 * front-end. Both functions under test are called with plain values, so no browser is needed and
 * no state carries over between cases. The press tests pass the event's key and code and compare
 * an optional press, while the control test passes the key, the modifiers held and who the keys
 * are for. F1 and Escape have an answer from both functions, so whichever a caller asks first
 * decides what those keys do.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "console/keyboard.h"
#include "platform/page/page_keys.h"

namespace nova {
namespace {

// The cast keeps the byte value the same whether plain char is signed or not.
KeyPress chr(char c) { return KeyPress::character(static_cast<std::uint8_t>(c)); }

struct Case {
    std::string_view key;
    std::string_view code;
    // Empty means the key is not taken and stays with the browser.
    std::optional<KeyPress> press;
};

TEST(PageKeys, BrowserKeysBecomePcKeyPresses) {
    const Case cases[] = {
        // Top-row digits, letters in the case typed, space and punctuation.
        {"8", "Digit8", chr('8')},
        {"y", "KeyY", chr('y')},
        {"N", "KeyN", chr('N')},
        {" ", "Space", chr(' ')},
        {"~", "Backquote", chr('~')},
        {"+", "Equal", chr('+')},
        {"Enter", "Enter", chr(13)},
        {"Escape", "Escape", chr(27)},
        {"Tab", "Tab", chr(9)},
        {"Backspace", "Backspace", chr(8)},
        {"F1", "F1", KeyPress::function(1)},
        {"F10", "F10", KeyPress::function(10)},
        {"F12", "F12", KeyPress::function(12)},
        {"ArrowUp", "ArrowUp", KeyPress::extended(scan::up)},
        {"ArrowDown", "ArrowDown", KeyPress::extended(scan::down)},
        {"ArrowLeft", "ArrowLeft", KeyPress::extended(scan::left)},
        {"ArrowRight", "ArrowRight", KeyPress::extended(scan::right)},
        {"Home", "Home", KeyPress::extended(scan::home)},
        {"End", "End", KeyPress::extended(scan::end)},
        {"PageUp", "PageUp", KeyPress::extended(scan::pageUp)},
        {"PageDown", "PageDown", KeyPress::extended(scan::pageDown)},
        {"Insert", "Insert", KeyPress::extended(scan::insert)},
        {"Delete", "Delete", KeyPress::extended(scan::del)},
    };
    // The empty braces mean that no modifier is held.
    for (const Case& c : cases) EXPECT_EQ(pressFromPageKey(c.key, c.code, {}), c.press) << c.key;
}

// The code names the physical key and stays the same, while the key follows NumLock: Numpad8
// arrives as "8" or as "ArrowUp". Neither is enough alone: a "," from NumpadDecimal, as some
// layouts send it, must still type a full stop.
TEST(PageKeys, TheKeypadTypesDigitsWithNumLockOnAndIsTheCursorKeysWithItOff) {
    const Case cases[] = {
        {"8", "Numpad8", chr('8')},
        {"ArrowUp", "Numpad8", KeyPress::extended(scan::up)},
        {"ArrowDown", "Numpad2", KeyPress::extended(scan::down)},
        {"4", "Numpad4", chr('4')},
        {"ArrowLeft", "Numpad4", KeyPress::extended(scan::left)},
        {"ArrowRight", "Numpad6", KeyPress::extended(scan::right)},
        {"5", "Numpad5", chr('5')},
        {"Clear", "Numpad5", KeyPress::extended(0x4C)},
        {"Home", "Numpad7", KeyPress::extended(scan::home)},
        {"Insert", "Numpad0", KeyPress::extended(scan::insert)},
        {"Enter", "NumpadEnter", chr(13)},
        {"+", "NumpadAdd", chr('+')},
        {"-", "NumpadSubtract", chr('-')},
        {"*", "NumpadMultiply", chr('*')},
        {"/", "NumpadDivide", chr('/')},
        {",", "NumpadDecimal", chr('.')},
        {"Delete", "NumpadDecimal", KeyPress::extended(scan::del)},
    };
    for (const Case& c : cases) EXPECT_EQ(pressFromPageKey(c.key, c.code, {}), c.press) << c.key << " " << c.code;
}

// The near misses pin the edges of the parsing. F0 and F13 lie just outside 1 to 12, "F1x" must
// not pass as F1 on its leading digits, and "é" is one letter but more than one byte in UTF-8.
TEST(PageKeys, KeysThePcLacksAndBrowserShortcutsAreLeftToTheBrowser) {
    const Case cases[] = {
        {"Shift", "ShiftLeft", std::nullopt},
        {"CapsLock", "CapsLock", std::nullopt},
        {"F13", "F13", std::nullopt},
        {"F0", "F0", std::nullopt},
        {"F1x", "F1", std::nullopt},
        {"é", "KeyE", std::nullopt},
        {"Dead", "BracketLeft", std::nullopt},
        {"Unidentified", "", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(pressFromPageKey(c.key, c.code, {}), c.press) << c.key;

    const PageModifiers held[] = {{true, false, false}, {false, true, false}, {false, false, true}};
    // Each modifier is tried alone, so one of them is enough to turn away a key that would
    // otherwise type.
    for (const PageModifiers& modifiers : held) {
        EXPECT_EQ(pressFromPageKey("r", "KeyR", modifiers), std::nullopt);
        EXPECT_EQ(pressFromPageKey("8", "Numpad8", modifiers), std::nullopt);
    }
}

// Ctrl must be the only modifier with P, in either case of the letter, and F1 counts only with
// none held. Escape depends on who is at the keys: it pauses for a player but gives a watcher no
// control.
TEST(PageKeys, PauseCtrlPF1AndThePlayersEscOpenTheMenu) {
    const PageModifiers none{};
    const PageModifiers control{true, false, false};
    struct ControlCase {
        std::string_view key;
        PageModifiers held;
        PageKeysFor keysFor;
        std::optional<Control> control;
    };
    const ControlCase cases[] = {
        {"Pause", none, PageKeysFor::player, Control::pause},
        {"p", control, PageKeysFor::player, Control::pause},
        {"P", control, PageKeysFor::watcher, Control::pause},
        {"F1", none, PageKeysFor::player, Control::pause},
        {"F1", none, PageKeysFor::watcher, Control::pause},
        {"Escape", none, PageKeysFor::player, Control::pause},
        {"Escape", none, PageKeysFor::watcher, std::nullopt},  // stops watching
        {"p", none, PageKeysFor::player, std::nullopt},  // the letter, for the game
        {"p", PageModifiers{true, true, false}, PageKeysFor::player, std::nullopt},
        {"F1", control, PageKeysFor::player, std::nullopt},
        {"F2", none, PageKeysFor::player, std::nullopt},
        {"8", none, PageKeysFor::player, std::nullopt},
    };
    for (const ControlCase& c : cases) EXPECT_EQ(controlFromPageKey(c.key, c.held, c.keysFor), c.control) << c.key;
}

}  // namespace
}  // namespace nova
