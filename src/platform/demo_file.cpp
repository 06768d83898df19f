/*
 * Reads demo text into a script, hands the script out poll by poll, and writes polls as the same
 * kind of text. parseDemo cuts the text into tokens, and parseToken turns a token into one
 * DemoItem; a run of empty polls such as ".250" stays a single item with a repeat of 250.
 * DemoReader walks the items with index_ and usedOfItem_, while DemoWriter counts empty polls in
 * pendingDots_ until another token or finish writes them out. kNamedKeys serves both directions,
 * so a key is written under the name it is read by.
 */
#include "platform/demo_file.h"

#include <array>
#include <charconv>

namespace nova {

namespace {

struct NamedKey {
    std::string_view name;
    KeyPress press;
};

// The size must match the number of rows: spare entries would have empty names and match the empty
// piece in a malformed token such as "A++B".
const std::array<NamedKey, 31> kNamedKeys = {{
    {"SPACE", KeyPress::character(' ')},
    {"DOT", KeyPress::character('.')},
    {"HASH", KeyPress::character('#')},
    {"AT", KeyPress::character('@')},
    {"PLUS", KeyPress::character('+')},
    {"ENTER", KeyPress::character(13)},
    {"ESC", KeyPress::character(27)},
    {"TAB", KeyPress::character(9)},
    {"BKSP", KeyPress::character(8)},
    {"F1", KeyPress::function(1)},
    {"F2", KeyPress::function(2)},
    {"F3", KeyPress::function(3)},
    {"F4", KeyPress::function(4)},
    {"F5", KeyPress::function(5)},
    {"F6", KeyPress::function(6)},
    {"F7", KeyPress::function(7)},
    {"F8", KeyPress::function(8)},
    {"F9", KeyPress::function(9)},
    {"F10", KeyPress::function(10)},
    {"F11", KeyPress::function(11)},
    {"F12", KeyPress::function(12)},
    {"UP", KeyPress::extended(scan::up)},
    {"DOWN", KeyPress::extended(scan::down)},
    {"LEFT", KeyPress::extended(scan::left)},
    {"RIGHT", KeyPress::extended(scan::right)},
    {"HOME", KeyPress::extended(scan::home)},
    {"END", KeyPress::extended(scan::end)},
    {"PGUP", KeyPress::extended(scan::pageUp)},
    {"PGDN", KeyPress::extended(scan::pageDown)},
    {"INS", KeyPress::extended(scan::insert)},
    {"DEL", KeyPress::extended(scan::del)},
}};

// The four characters left out have a meaning in the text: '.' an empty poll, '#' a comment, '@' a
// time of day, '+' a join. As keys they go by their names in kNamedKeys.
bool isPlainKeyCharacter(char c) { return c >= '!' && c <= '~' && c != '.' && c != '#' && c != '@' && c != '+'; }

std::optional<KeyPress> keyOfName(std::string_view name) {
    if (name.size() == 1 && isPlainKeyCharacter(name[0])) return KeyPress::character(static_cast<std::uint8_t>(name[0]));
    for (const auto& key : kNamedKeys)
        if (key.name == name) return key.press;
    return std::nullopt;
}

std::optional<std::string_view> nameOfKey(const KeyPress& press) {
    // No name can mean two things, a key written as itself or one that cannot be written;
    // pollTokenText tells them apart with the same test.
    if (press.functionKey == 0 && press.code != 0 && isPlainKeyCharacter(static_cast<char>(press.code)))
        return std::nullopt;  // written as itself
    for (const auto& key : kNamedKeys)
        if (key.press == press) return key.name;
    return std::nullopt;
}

template <typename Number>
std::optional<Number> parseDecimal(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    Number value{};
    const auto* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

bool isDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A token as it may be shown in a message: printable ASCII only, and not too long.
std::string printableToken(std::string_view token) {
    std::string shown;
    // The cut is made before the escaping, so 40 counts bytes of the token; escaped, they may take
    // up to 160 characters.
    for (char c : token.substr(0, 40)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0x0F];
        }
    }
    if (token.size() > 40) shown += "...";
    return shown;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Parses one token into `item`; returns the problem when it is malformed.
std::optional<std::string> parseToken(std::string_view token, DemoItem& item) {
    // The token must not be empty. parseDemo sees to that: it starts a token at a character that
    // is neither blank nor '#'.
    if (token[0] == '@') {
        const auto ticks = parseTimeToken(token);
        if (!ticks) return "a time of day must be @ followed by a whole number 0-1573039";
        item.kind = DemoItem::Kind::timeOfDay;
        item.ticks = *ticks;
        return std::nullopt;
    }
    item.kind = DemoItem::Kind::poll;
    if (token[0] == '.' && token.size() > 1) {
        // Read as 64 bits, so that 4294967296 is reported as out of range and not as malformed.
        const auto count = isDigits(token.substr(1)) ? parseDecimal<std::uint64_t>(token.substr(1)) : std::nullopt;
        if (!count) return "a run of empty polls must be . followed by a whole number";
        // Zero must be refused because nextPoll hands out an item at least once, whatever its
        // repeat.
        if (*count < 1 || *count > 0xFFFFFFFFULL) return "a run of empty polls must count 1-4294967295";
        item.repeat = *count;
        return std::nullopt;
    }
    auto presses = parsePollToken(token);
    if (!presses) return "unknown key or malformed join";
    item.presses = std::move(*presses);
    return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> parseTimeToken(std::string_view token) {
    if (token.empty() || token[0] != '@' || !isDigits(token.substr(1))) return std::nullopt;
    const auto ticks = parseDecimal<std::uint64_t>(token.substr(1));
    if (!ticks || *ticks > kMaxTimeOfDayTicks) return std::nullopt;
    return static_cast<std::uint32_t>(*ticks);
}

std::optional<std::vector<KeyPress>> parsePollToken(std::string_view token) {
    std::vector<KeyPress> presses;
    // An empty list is a poll without a key, while no list at all means a malformed token.
    if (token == ".") return presses;
    for (;;) {
        // "A+F1" is cut at the plus into A, then F1, which has no plus left and ends the loop.
        // "A+" leaves an empty name, which no key has, so the token is refused.
        const auto plus = token.find('+');
        const auto press = keyOfName(token.substr(0, plus));
        if (!press) return std::nullopt;
        presses.push_back(*press);
        if (plus == std::string_view::npos) return presses;
        token.remove_prefix(plus + 1);
    }
}

std::string pollTokenText(const std::vector<KeyPress>& presses) {
    std::string token;
    for (const KeyPress& press : presses) {
        std::string name;
        if (const auto named = nameOfKey(press)) {
            name = *named;
        } else if (press.functionKey == 0 && isPlainKeyCharacter(static_cast<char>(press.code))) {
            name = std::string(1, static_cast<char>(press.code));
        } else {
            // A key that has no name and is not a plain character is left out; a poll of nothing
            // but such keys is written as ".".
            continue;
        }
        if (!token.empty()) token += '+';
        token += name;
    }
    return token.empty() ? "." : token;
}

std::variant<DemoScript, DemoError> parseDemo(std::string_view text) {
    DemoScript script;
    int line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Lines are counted only here: the loops below stop in front of a newline and leave it for
        // the next round, so it is not missed or counted twice.
        if (c == '\n') ++line;
        if (isBlank(c)) {
            ++i;
            continue;
        }
        if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && !isBlank(text[i]) && text[i] != '#') ++i;
        const std::string_view token = text.substr(start, i - start);
        DemoItem item;
        if (const auto problem = parseToken(token, item))
            return DemoError{line, printableToken(token), *problem};
        script.items.push_back(std::move(item));
    }
    return script;
}

void DemoReader::takeTimeTokens() {
    // Of several time tokens in a row the last one holds: after "@100 @200" the time is 200. With
    // none ahead, the earlier time stays.
    while (index_ < script_.items.size() && script_.items[index_].kind == DemoItem::Kind::timeOfDay) {
        timeOfDay_ = script_.items[index_].ticks;
        ++index_;
    }
}

std::uint32_t DemoReader::readTimeOfDay() {
    takeTimeTokens();
    return timeOfDay_;
}

const std::vector<KeyPress>* DemoReader::nextPoll() {
    takeTimeTokens();
    if (index_ >= script_.items.size()) return nullptr;
    const DemoItem& item = script_.items[index_];
    // An item with a repeat of 3 is handed out at counts 1, 2 and 3; the third resets the count
    // and moves on. The pointer returned leads into the script's item, so the move does not affect
    // it.
    if (++usedOfItem_ >= item.repeat) {
        usedOfItem_ = 0;
        ++index_;
    }
    return &item.presses;
}

DemoWriter::DemoWriter(std::FILE* file) : file_(file) {
    std::fputs("# NOVA-GATE demo: one token per keyboard poll, @N for each reading of the time of day\n", file_);
}

void DemoWriter::writeToken(std::string_view token) {
    // The separator goes in front of a token, not after it, so a line takes 16 tokens and the
    // newline is written only when a 17th comes.
    if (tokensOnLine_ > 0) std::fputc(tokensOnLine_ >= 16 ? '\n' : ' ', file_);
    if (tokensOnLine_ >= 16) tokensOnLine_ = 0;
    std::fwrite(token.data(), 1, token.size(), file_);
    ++tokensOnLine_;
}

void DemoWriter::flushDots() {
    if (pendingDots_ == 0) return;
    writeToken(pendingDots_ == 1 ? std::string(".") : "." + std::to_string(pendingDots_));
    pendingDots_ = 0;
}

void DemoWriter::timeOfDay(std::uint32_t ticks) {
    // The held empty polls were made before this reading, so they must be written first, or a
    // replay would meet the time too early.
    flushDots();
    writeToken("@" + std::to_string(ticks));
}

void DemoWriter::poll(std::string_view token) {
    if (token == ".") {
        if (++pendingDots_ == 0xFFFFFFFFULL) flushDots();  // the most one ".N" may count
        return;
    }
    flushDots();
    writeToken(token);
    // Flushed at each poll with a key, so the keys pressed so far have left stdio's buffer if the
    // program dies. Empty polls still held back are not covered by this.
    std::fflush(file_);
}

void DemoWriter::finish() {
    // Empty polls at the end of the run are still only counted at this point, and would be lost
    // without this.
    flushDots();
    std::fputc('\n', file_);
    std::fflush(file_);
}

}  // namespace nova
