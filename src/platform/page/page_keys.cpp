#include "platform/page/page_keys.h"

#include <array>
#include <charconv>

namespace nova {
namespace {

struct NamedKey {
    std::string_view name;
    KeyPress press;
};

// Keys the browser names in KeyboardEvent.key that the game reads.
const std::array<NamedKey, 14> kNamedKeys = {{
    {"Enter", KeyPress::character(13)},
    {"Escape", KeyPress::character(27)},
    {"Tab", KeyPress::character(9)},
    {"Backspace", KeyPress::character(8)},
    {"ArrowUp", KeyPress::extended(scan::up)},
    {"ArrowDown", KeyPress::extended(scan::down)},
    {"ArrowLeft", KeyPress::extended(scan::left)},
    {"ArrowRight", KeyPress::extended(scan::right)},
    {"Home", KeyPress::extended(scan::home)},
    {"End", KeyPress::extended(scan::end)},
    {"PageUp", KeyPress::extended(scan::pageUp)},
    {"PageDown", KeyPress::extended(scan::pageDown)},
    {"Insert", KeyPress::extended(scan::insert)},
    {"Delete", KeyPress::extended(scan::del)},
}};

// The keypad by its place on the keyboard (KeyboardEvent.code), whatever the layout calls
// its keys (a comma for the decimal point): with Num Lock on they type these characters.
// With it off the browser names them as the cursor keys ("ArrowUp" for the 8), and they
// are those keys, as on a PC.
struct KeypadKey {
    std::string_view code;
    char character;
};
constexpr std::array<KeypadKey, 16> kKeypad = {{
    {"Numpad0", '0'}, {"Numpad1", '1'}, {"Numpad2", '2'}, {"Numpad3", '3'},
    {"Numpad4", '4'}, {"Numpad5", '5'}, {"Numpad6", '6'}, {"Numpad7", '7'},
    {"Numpad8", '8'}, {"Numpad9", '9'}, {"NumpadEnter", '\r'}, {"NumpadAdd", '+'},
    {"NumpadSubtract", '-'}, {"NumpadMultiply", '*'}, {"NumpadDivide", '/'}, {"NumpadDecimal", '.'},
}};

// The keypad's 5 with Num Lock off: a key of its own on a PC, with no character.
constexpr std::string_view kKeypadCentreCode = "Numpad5";
constexpr std::string_view kKeypadCentreKey = "Clear";
constexpr std::uint8_t kKeypadCentreScan = 0x4C;

constexpr int kFunctionKeys = 12;

std::optional<KeyPress> functionKey(std::string_view key) {
    if (key.size() < 2 || key.front() != 'F') return std::nullopt;
    int number = 0;
    const auto digits = key.substr(1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    if (number < 1 || number > kFunctionKeys) return std::nullopt;
    return KeyPress::function(number);
}

bool isPrintableAscii(std::string_view key) { return key.size() == 1 && key.front() >= ' ' && key.front() <= '~'; }

}  // namespace

std::optional<KeyPress> pressFromPageKey(std::string_view key, std::string_view code, PageModifiers held) {
    // Combinations with Ctrl, Alt or the system key belong to the browser (reload, tabs,
    // copy); the game has no use for them.
    if (held.control || held.alt || held.meta) return std::nullopt;
    for (const NamedKey& named : kNamedKeys)
        if (named.name == key) return named.press;
    if (code == kKeypadCentreCode && key == kKeypadCentreKey) return KeyPress::extended(kKeypadCentreScan);
    for (const KeypadKey& pad : kKeypad)
        if (pad.code == code) return KeyPress::character(static_cast<std::uint8_t>(pad.character));
    if (isPrintableAscii(key)) return KeyPress::character(static_cast<std::uint8_t>(key.front()));
    return functionKey(key);
}

std::optional<Control> controlFromPageKey(std::string_view key, PageModifiers held, PageKeysFor keysFor) {
    const bool noModifier = !held.control && !held.alt && !held.meta;
    const bool controlP = held.control && !held.alt && !held.meta && (key == "p" || key == "P");
    const bool menuKey = noModifier && (key == "F1" || (key == "Escape" && keysFor == PageKeysFor::player));
    if (key == "Pause" || controlP || menuKey) return Control::pause;
    return std::nullopt;
}

}  // namespace nova
