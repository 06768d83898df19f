// A run in a link: the page's address with the whole demo in its fragment, "#run=" and
// the demo's bytes compressed in the zlib format and written in base64url without
// padding, which the page reads back with the browser's DecompressionStream("deflate").
// Nothing is fetched to watch it, and the fragment never reaches a server.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nova {

// The page a link opens when neither --base nor the environment names one: where the
// README's local server serves it, so a link works as made on the machine that built it.
inline constexpr std::string_view kDefaultPageAddress = "http://127.0.0.1:8000/";
// The environment's choice of the page, for a player who serves it somewhere of their own.
inline constexpr const char* kPageAddressVariable = "NOVA_GATE_PAGE";
// What the page looks for at the start of the fragment.
inline constexpr std::string_view kRunFragment = "#run=";

// The page a link opens: `given` (--base), else `fromEnvironment` unless unset or empty,
// else the default.
std::string pageAddress(const std::optional<std::string>& given, const char* fromEnvironment);

// Why a link cannot be made on `page`, if it cannot: it needs a scheme to be a link at
// all, and nothing that would end it early or take the fragment's place.
std::optional<std::string> pageAddressProblem(std::string_view page);

// `bytes` in base64url (the alphabet safe in an address: '-' and '_' for '+' and '/'),
// without the padding '='.
std::string base64url(std::string_view bytes);

// The link to `page` holding `compressedDemo` (the zlib format).
std::string shareLink(std::string_view page, std::string_view compressedDemo);

}  // namespace nova
