// The window's keys: what each key going down means, and which typed text reaches the game.
#include <gtest/gtest.h>

#include "platform/window/window_keys.h"

namespace nova {
namespace {

// One row of the table: a key going down as SDL reports it, and the one result expected for it.
struct KeyCase {
    const char* what;
    // The scancode names the key's position on the keyboard, the keycode what the current layout
    // puts there; keyPressed gets both.
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    Uint16 modifiers;
    // std::monostate stands for a press that yields nothing here, either because its text will
    // follow or because it isn't the game's.
    WindowKey meant;
};

// Several keys appear twice with different modifiers, since these change the meaning: Enter alone
// is '\r', with Alt it toggles full screen.
TEST(WindowKeysTest, KeysGoingDown) {
    const KeyCase cases[] = {
        {"keypad 8 with Num Lock off steers up as a digit", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, KeyPress::character('8')},
        {"keypad 5 with Num Lock on", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NUM, KeyPress::character('5')},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, KeyPress::character('\r')},
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, KeyPress::character('\r')},
        {"Esc opens the pause menu", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, Control::pause},
        {"the up arrow is an extended key", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, KeyPress::extended(scan::up)},
        {"F1 opens the pause menu", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, Control::pause},
        {"F2", SDL_SCANCODE_F2, SDLK_F2, KMOD_NONE, KeyPress::function(2)},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, KeyPress::function(12)},
        {"a letter is left to its text", SDL_SCANCODE_Y, SDLK_y, KMOD_NONE, std::monostate{}},
        {"a top-row digit is left to its text", SDL_SCANCODE_8, SDLK_8, KMOD_NONE, std::monostate{}},
        {"Ctrl-P pauses", SDL_SCANCODE_P, SDLK_p, KMOD_LCTRL, Control::pause},
        {"the Pause key pauses", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE, Control::pause},
        {"Alt+Enter is full screen", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, WindowAction::toggleFullScreen},
        {"Alt+M is the monitor's shape", SDL_SCANCODE_M, SDLK_m, KMOD_LALT, WindowAction::toggleMonitorShape},
        {"Print Screen takes a picture", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_NONE, WindowAction::screenshot},
        {"Alt+F4 belongs to the desktop", SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT, std::monostate{}},
        {"Ctrl+keypad 8 belongs to the desktop", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_RCTRL, std::monostate{}},
        {"a modifier alone is nothing", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, std::monostate{}},
    };
    // EXPECT_EQ doesn't stop the test, so one run reports each row that fails, named by its text.
    for (const KeyCase& key : cases) EXPECT_EQ(keyPressed(key.scancode, key.keycode, key.modifiers), key.meant) << key.what;
}

TEST(WindowKeysTest, TypedTextReachesTheGameOnceAndOnlyAsAscii) {
    EXPECT_EQ(textTyped("Y"), KeyPress::character('Y'));
    EXPECT_EQ(textTyped(" "), KeyPress::character(' '));
    EXPECT_EQ(textTyped("+"), KeyPress::character('+'));
    // One character but two bytes in UTF-8, both outside ASCII.
    EXPECT_EQ(textTyped("\xC3\xA9"), std::nullopt);  // é: the game's keyboard has no such key
    // Text of two characters is refused whole; the first isn't taken on its own.
    EXPECT_EQ(textTyped("ab"), std::nullopt);
    // The keypad's digits arrive as key presses already; their text would press them twice.
    EXPECT_TRUE(textOfKeyIsTaken(SDL_SCANCODE_KP_8, KMOD_NUM));
    EXPECT_TRUE(textOfKeyIsTaken(SDL_SCANCODE_N, KMOD_LALT));
    // The counterpart of the top-row digit above: its press yields std::monostate, so dropping its
    // text too would lose the 8.
    EXPECT_FALSE(textOfKeyIsTaken(SDL_SCANCODE_8, KMOD_NONE));
    // On a US layout this types the '+' accepted above, so Shift mustn't hold text back.
    EXPECT_FALSE(textOfKeyIsTaken(SDL_SCANCODE_EQUALS, KMOD_LSHIFT));
    // Left and right Alt are separate modifier bits; testing for either would swallow characters
    // such as the German layout's AltGr+Q, '@'.
    EXPECT_FALSE(textOfKeyIsTaken(SDL_SCANCODE_Q, KMOD_RALT));  // AltGr types on many layouts
}

}  // namespace
}  // namespace nova
