/*
 * Puts a run into a link: page address, fragment marker, then the compressed demo as base64url
 * digits. pageAddress picks the page and pageAddressProblem judges it, but shareLink joins the
 * parts unchecked, so the check belongs before it.
 */
#include "platform/export/share_link.h"

#include <algorithm>
#include <cstdint>

#include "platform/demo/printable.h"

namespace nova {

namespace {

constexpr std::string_view kBase64UrlAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr int kBitsPerDigit = 6;
constexpr unsigned kDigitMask = 0x3f;

// "https:", "http:", "file:": letters first, then letters, digits, '+', '-' or '.'.
bool startsWithScheme(std::string_view address) {
    const auto colon = address.find(':');
    if (colon == 0 || colon == std::string_view::npos) return false;
    const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto isSchemeChar = [&](char c) { return isAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; };
    const std::string_view scheme = address.substr(0, colon);
    return isAlpha(scheme.front()) && std::all_of(scheme.begin(), scheme.end(), isSchemeChar);
}

// A space or a control character ends a link where chat apps and terminals find one.
bool breaksTheLink(char c) {
    // As a signed char, a byte above 0x7f would be negative and pass for a control character.
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' || byte == 0x7f;
}

}  // namespace

std::string pageAddress(const std::optional<std::string>& given, const char* fromEnvironment) {
    // A given address wins even when empty; pageAddressProblem then refuses it for having no
    // scheme.
    if (given) return *given;
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') return fromEnvironment;
    return std::string(kDefaultPageAddress);
}

std::optional<std::string> pageAddressProblem(std::string_view page) {
    const std::string named = "the page's address '" + printable(page) + "'";
    if (!startsWithScheme(page)) return named + " has no scheme, such as https:";
    if (std::any_of(page.begin(), page.end(), breaksTheLink)) return named + " has a space or a control character";
    if (page.find('#') != std::string_view::npos) return named + " has a fragment ('#'): the run's goes there";
    return std::nullopt;
}

std::string base64url(std::string_view bytes) {
    std::string digits;
    digits.reserve((bytes.size() * 8 + kBitsPerDigit - 1) / kBitsPerDigit);
    std::uint32_t pending = 0;  // the bits not yet written, the newest lowest
    int pendingBits = 0;
    for (const char c : bytes) {
        // At most 4 bits wait when a byte arrives, so 12 are in use; older ones shift out at the
        // top or are masked off.
        pending = (pending << 8) | static_cast<unsigned char>(c);
        pendingBits += 8;
        while (pendingBits >= kBitsPerDigit) {
            pendingBits -= kBitsPerDigit;
            digits += kBase64UrlAlphabet[(pending >> pendingBits) & kDigitMask];
        }
    }
    // Zeros fill the last digit from the right. "Hi" is 16 bits: two full digits, S and G, then
    // 1001 left over, which becomes 100100 and gives "SGk".
    if (pendingBits > 0) digits += kBase64UrlAlphabet[(pending << (kBitsPerDigit - pendingBits)) & kDigitMask];
    return digits;
}

std::string shareLink(std::string_view page, std::string_view compressedDemo) {
    return std::string(page) + std::string(kRunFragment) + base64url(compressedDemo);
}

}  // namespace nova
