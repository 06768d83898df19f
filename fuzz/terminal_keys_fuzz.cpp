// What the terminal hands over: any batch of key codes must give presses that a demo can
// record and read back, never more presses than codes, and never crash or hang.
//
// Each input byte is a byte as ncurses returns it, except two prefixes that make the next
// byte one of ncurses' own key codes or one of the keypad codes the game defines itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#define NCURSES_NOMACROS
#include <curses.h>

#include "platform/demo/demo_file.h"
#include "platform/terminal/terminal_keys.h"

namespace {

constexpr std::uint8_t kCursesKey = 0xFF;  // then KEY_MIN + the next byte
constexpr std::uint8_t kKeypadKey = 0xFE;  // then one of the extra key definitions
constexpr int kEscape = 27;

void require(bool holds) {
    if (!holds) std::abort();
}

std::vector<int> keyCodes(const std::uint8_t* data, std::size_t size) {
    const auto extra = nova::extraKeyDefinitions();
    std::vector<int> codes;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t byte = data[i];
        if ((byte == kCursesKey || byte == kKeypadKey) && i + 1 < size) {
            const std::uint8_t pick = data[++i];
            codes.push_back(byte == kCursesKey ? KEY_MIN + pick : extra[pick % extra.size()].code);
        } else {
            codes.push_back(byte);
        }
    }
    return codes;
}

// A press the terminal gives is one a recording can write and a replay read back.
void checkRecordable(const nova::KeyPress& press) {
    const std::string token = nova::pollTokenText({press});
    require(token != ".");
    const auto back = nova::parsePollToken(token);
    require(back && *back == std::vector<nova::KeyPress>{press});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<int> codes = keyCodes(data, size);
    const std::vector<nova::KeyPress> presses = nova::pressesFromKeys(codes);
    require(presses.size() <= codes.size());
    for (const nova::KeyPress& press : presses) checkRecordable(press);

    // Without an Esc in the first part no sequence can reach across the cut: the two
    // parts read alone give the same presses as the whole.
    const std::span<const int> all(codes);
    const std::size_t half = codes.size() / 2;
    if (std::find(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(half), kEscape) ==
        codes.begin() + static_cast<std::ptrdiff_t>(half)) {
        std::vector<nova::KeyPress> joined = nova::pressesFromKeys(all.first(half));
        const std::vector<nova::KeyPress> second = nova::pressesFromKeys(all.subspan(half));
        joined.insert(joined.end(), second.begin(), second.end());
        require(joined == presses);
    }
    return 0;
}
