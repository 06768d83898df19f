#include "platform/window/window_keys.h"

#include <array>

namespace nova {
namespace {

// The keypad by its place on the keyboard: the game is played on the keypad's digits, and
// with Num Lock off SDL names the keypad's 8 "Up", as the browser does.
struct KeypadKey {
    SDL_Scancode scancode;
    char character;
};
constexpr std::array<KeypadKey, 16> kKeypad = {{
    {SDL_SCANCODE_KP_0, '0'}, {SDL_SCANCODE_KP_1, '1'}, {SDL_SCANCODE_KP_2, '2'}, {SDL_SCANCODE_KP_3, '3'},
    {SDL_SCANCODE_KP_4, '4'}, {SDL_SCANCODE_KP_5, '5'}, {SDL_SCANCODE_KP_6, '6'}, {SDL_SCANCODE_KP_7, '7'},
    {SDL_SCANCODE_KP_8, '8'}, {SDL_SCANCODE_KP_9, '9'}, {SDL_SCANCODE_KP_ENTER, '\r'},
    {SDL_SCANCODE_KP_PLUS, '+'}, {SDL_SCANCODE_KP_MINUS, '-'}, {SDL_SCANCODE_KP_MULTIPLY, '*'},
    {SDL_SCANCODE_KP_DIVIDE, '/'}, {SDL_SCANCODE_KP_PERIOD, '.'},
}};

// Keys without text that the game reads.
struct NamedKey {
    SDL_Keycode keycode;
    KeyPress press;
};
const std::array<NamedKey, 13> kNamedKeys = {{
    {SDLK_RETURN, KeyPress::character('\r')},
    {SDLK_TAB, KeyPress::character('\t')},
    {SDLK_BACKSPACE, KeyPress::character(8)},
    {SDLK_UP, KeyPress::extended(scan::up)},
    {SDLK_DOWN, KeyPress::extended(scan::down)},
    {SDLK_LEFT, KeyPress::extended(scan::left)},
    {SDLK_RIGHT, KeyPress::extended(scan::right)},
    {SDLK_HOME, KeyPress::extended(scan::home)},
    {SDLK_END, KeyPress::extended(scan::end)},
    {SDLK_PAGEUP, KeyPress::extended(scan::pageUp)},
    {SDLK_PAGEDOWN, KeyPress::extended(scan::pageDown)},
    {SDLK_INSERT, KeyPress::extended(scan::insert)},
    {SDLK_DELETE, KeyPress::extended(scan::del)},
}};

constexpr std::array<SDL_Keycode, 12> kFunctionKeys = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4,  SDLK_F5,  SDLK_F6,
                                                       SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12};

constexpr SDL_Keymod kSystemModifiers = static_cast<SDL_Keymod>(KMOD_CTRL | KMOD_LALT | KMOD_GUI);

bool held(Uint16 modifiers, SDL_Keymod which) { return (modifiers & which) != 0; }

const KeypadKey* keypadKey(SDL_Scancode scancode) {
    for (const KeypadKey& pad : kKeypad)
        if (pad.scancode == scancode) return &pad;
    return nullptr;
}

}  // namespace

WindowKey keyPressed(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 modifiers) {
    const bool alt = held(modifiers, KMOD_ALT), control = held(modifiers, KMOD_CTRL);
    if (alt && (keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER)) return WindowAction::toggleFullScreen;
    if (alt && !control && keycode == SDLK_m) return WindowAction::toggleMonitorShape;
    if (keycode == SDLK_PRINTSCREEN) return WindowAction::screenshot;
    // The pause key, and Ctrl-P as in the terminal; Esc and F1, which people try first, as
    // well (the game reads them only as any key at all).
    if (keycode == SDLK_PAUSE || (control && !alt && keycode == SDLK_p)) return Control::pause;
    if (!held(modifiers, kSystemModifiers) && (keycode == SDLK_ESCAPE || keycode == SDLK_F1)) return Control::pause;
    // Other combinations belong to the desktop (Alt+Tab, Ctrl+Alt+F1); AltGr still types.
    if (held(modifiers, kSystemModifiers)) return std::monostate{};
    if (const KeypadKey* pad = keypadKey(scancode)) return KeyPress::character(static_cast<std::uint8_t>(pad->character));
    for (const NamedKey& named : kNamedKeys)
        if (named.keycode == keycode) return named.press;
    for (std::size_t i = 0; i < kFunctionKeys.size(); ++i)
        if (kFunctionKeys[i] == keycode) return KeyPress::function(static_cast<int>(i) + 1);
    return std::monostate{};
}

bool textOfKeyIsTaken(SDL_Scancode scancode, Uint16 modifiers) {
    return keypadKey(scancode) != nullptr || held(modifiers, kSystemModifiers);
}

std::optional<KeyPress> textTyped(std::string_view text) {
    if (text.size() != 1 || text.front() < ' ' || text.front() > '~') return std::nullopt;
    return KeyPress::character(static_cast<std::uint8_t>(text.front()));
}

}  // namespace nova
