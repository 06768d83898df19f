/*
 * Turns code page 437 bytes into UTF-8 by looking them up in a table encoded once from
 * kCp437ToUnicode; the string version joins the single-code results.
 */
#include "console/cp437.h"

namespace nova {

namespace {

// UTF-8 of every code, built once.
struct Utf8Table {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<std::uint8_t, 256> lengths{};

    Utf8Table() {
        for (std::size_t code = 0; code < 256; ++code) {
            const char32_t point = kCp437ToUnicode[code];
            auto& out = bytes[code];
            if (point < 0x80) {
                out[0] = static_cast<char>(point);
                lengths[code] = 1;
            } else if (point < 0x800) {
                out[0] = static_cast<char>(0xC0 | (point >> 6));
                out[1] = static_cast<char>(0x80 | (point & 0x3F));
                lengths[code] = 2;
            } else {
                // Three bytes reach up to 0xFFFF: point 0x2588 becomes E2 96 88.
                out[0] = static_cast<char>(0xE0 | (point >> 12));
                out[1] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
                out[2] = static_cast<char>(0x80 | (point & 0x3F));
                lengths[code] = 3;
            }
        }
    }
};

const Utf8Table& utf8Table() {
    // Built on the first call, then shared by every later one.
    static const Utf8Table table;
    return table;
}

}  // namespace

std::string_view cp437ToUtf8(std::uint8_t code) {
    const auto& table = utf8Table();
    // The view points into the static table, so it outlives the call; its length, not a
    // terminator, marks the end.
    return {table.bytes[code].data(), table.lengths[code]};
}

std::string cp437StringToUtf8(std::string_view bytes) {
    std::string out;
    // No code takes more than three bytes, so the appends never reallocate.
    out.reserve(bytes.size() * 3);
    for (char c : bytes) out += cp437ToUtf8(static_cast<std::uint8_t>(c));
    return out;
}

}  // namespace nova
