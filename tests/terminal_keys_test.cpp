#include <gtest/gtest.h>

#include <string_view>

#include "console/keyboard.h"
#include "platform/terminal/terminal_keys.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace nova {
namespace {

KeyPress chr(char c) { return KeyPress::character(static_cast<std::uint8_t>(c)); }

// The code ncurses would return for one of our extra sequences.
int codeOf(std::string_view sequence) {
    for (const KeyDefinition& key : extraKeyDefinitions())
        if (key.sequence == sequence) return key.code;
    ADD_FAILURE() << "no definition for the sequence";
    return ERR;
}

TEST(TerminalKeys, KeysBecomePcKeyPresses) {
    struct Case {
        std::vector<int> keys;
        std::vector<KeyPress> presses;
    };
    const Case cases[] = {
        {{'8', ' ', 'y', 'N', '~'}, {chr('8'), chr(' '), chr('y'), chr('N'), chr('~')}},
        {{'\r', '\n', KEY_ENTER, '\t'}, {chr(13), chr(13), chr(13), chr(9)}},
        {{KEY_BACKSPACE, 127, 8}, {chr(8), chr(8), chr(8)}},
        {{KEY_F(1), KEY_F(10), KEY_F(12)}, {KeyPress::function(1), KeyPress::function(10), KeyPress::function(12)}},
        {{KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT},
         {KeyPress::extended(scan::up), KeyPress::extended(scan::down), KeyPress::extended(scan::left),
          KeyPress::extended(scan::right)}},
        {{KEY_HOME, KEY_END, KEY_PPAGE, KEY_NPAGE, KEY_IC, KEY_DC},
         {KeyPress::extended(scan::home), KeyPress::extended(scan::end), KeyPress::extended(scan::pageUp),
          KeyPress::extended(scan::pageDown), KeyPress::extended(scan::insert), KeyPress::extended(scan::del)}},
        // The keypad's corners and centre as ncurses names them.
        {{KEY_A1, KEY_A3, KEY_B2, KEY_C1, KEY_C3}, {chr('7'), chr('9'), chr('5'), chr('1'), chr('3')}},
        // Dropped: control characters, bytes of non-ASCII characters, keys the PC lacks.
        {{1, 3, 26, 0xC3, 0xA9, KEY_F(13), KEY_MOUSE, KEY_MAX + 7}, {}},
        // Esc alone, at the end of a batch or before another key or Esc.
        {{27}, {chr(27)}},
        {{27, KEY_UP, 27, 27}, {chr(27), KeyPress::extended(scan::up), chr(27), chr(27)}},
        // Alt combinations and sequences ncurses did not know are dropped whole.
        {{27, 'x', '5'}, {chr('5')}},
        {{27, '[', '1', ';', '5', 'A', '8'}, {chr('8')}},
        {{27, '[', '2', '0', '0', '~', 27, 'O', 'P', 'a'}, {chr('a')}},
    };
    for (const Case& c : cases) EXPECT_EQ(pressesFromKeys(c.keys), c.presses) << "first key " << c.keys.front();
}

TEST(TerminalKeys, KeypadApplicationSequencesTypeWhatTheKeysShow) {
    struct Case {
        std::string_view sequence;
        KeyPress press;
    };
    const Case cases[] = {
        {"\033Op", chr('0')}, {"\033Oq", chr('1')}, {"\033Ou", chr('5')}, {"\033Ox", chr('8')},
        {"\033Oy", chr('9')}, {"\033OM", chr(13)},  {"\033Ok", chr('+')}, {"\033Om", chr('-')},
        {"\033Oj", chr('*')}, {"\033Oo", chr('/')}, {"\033On", chr('.')},
        {"\033[1~", KeyPress::extended(scan::home)}, {"\033[H", KeyPress::extended(scan::home)},
        {"\033[4~", KeyPress::extended(scan::end)},  {"\033OF", KeyPress::extended(scan::end)},
    };
    for (const Case& c : cases) {
        const int code = codeOf(c.sequence);
        EXPECT_EQ(pressesFromKeys(std::span(&code, 1)), std::vector<KeyPress>{c.press}) << c.sequence.substr(1);
    }
}

}  // namespace
}  // namespace nova
