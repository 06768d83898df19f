/*
 * Turns demo text into a script, hands the script out poll by poll, and writes such text while a
 * game runs. buildScript() cuts the text into tokens for a ScriptBuilder, and parseDemo() does
 * this twice: once to check and count, once to fill vectors reserved to that size. DemoReader
 * moves one cursor through the items for all its methods, so the order of calls decides which time
 * of day and which wait are seen. DemoWriter gathers tokens in held_ and passes them on in
 * handOver(), which gives up for good at the first failure. The key table and the WAIT: and CUT:
 * prefixes serve both directions.
 */
#include "platform/demo/demo_file.h"

#include <stdio_ext.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/demo/printable.h"

namespace nova {

namespace {

struct NamedKey {
    std::string_view name;
    KeyPress press;
};

// The first five names spell characters that mean something in the text itself: a blank parts
// tokens, '.' is an empty poll, '#' starts a comment, '@' a time of day, and '+' joins presses.
// The table is searched in both directions, so names and presses must both stay unique for a
// recording to read back the same.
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

// Printable ASCII without the blank and the four syntax characters. Bytes above '~' fail whether
// char is signed (negative) or not.
bool isPlainKeyCharacter(char c) { return c >= '!' && c <= '~' && c != '.' && c != '#' && c != '@' && c != '+'; }

// Names match exactly, capitals included. An empty name finds nothing, which is what makes "A+" or
// "A++B" malformed.
std::optional<KeyPress> keyOfName(std::string_view name) {
    if (name.size() == 1 && isPlainKeyCharacter(name[0])) return KeyPress::character(static_cast<std::uint8_t>(name[0]));
    for (const auto& key : kNamedKeys)
        if (key.name == name) return key.press;
    return std::nullopt;
}

// Nothing has two meanings here: the press is written as its own character, or no token can name
// it. pollTokenText() repeats the character test to tell them apart.
std::optional<std::string_view> nameOfKey(const KeyPress& press) {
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
    // "12x" stops short of the end and a value too large for Number sets the error; neither counts
    // as a number.
    if (error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

bool isDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A token as it may be shown in a message: escaped, and not too long.
std::string printableToken(std::string_view token) {
    constexpr std::size_t kShownBytes = 40;
    return printable(token.substr(0, kShownBytes)) + (token.size() > kShownBytes ? "..." : "");
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// LF, CRLF and a CR alone each end a line: the CR of a CRLF is not counted.
bool endsLine(std::string_view text, std::size_t i) {
    return text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
}

// Calls `press` for each press of a poll token in order; false when the token is malformed.
template <typename Press>
bool forEachPress(std::string_view token, Press&& press) {
    if (token == ".") return true;
    for (;;) {
        const auto plus = token.find('+');
        const auto key = keyOfName(token.substr(0, plus));
        if (!key) return false;
        // Presses are passed on before the rest of the token is checked: "A+?x" delivers A and
        // then fails. A caller must discard what it got when the result is false.
        press(*key);
        if (plus == std::string_view::npos) return true;
        token.remove_prefix(plus + 1);
    }
}

constexpr std::uint32_t kMaxRepeat = 0xFFFFFFFF;
constexpr std::string_view kWaitPrefix = "WAIT:";
constexpr std::string_view kCutPrefix = "CUT:";

// The whole number after `prefix` in `token`, when it is one and at most `most`.
std::optional<std::uint32_t> numberAfter(std::string_view token, std::string_view prefix, std::uint32_t most) {
    // The digit test refuses signs and an empty rest. Parsing in 64 bits lets a value such as
    // 4294967296 be read and then refused against `most`, not cut down to 32 bits.
    if (!token.starts_with(prefix) || !isDigits(token.substr(prefix.size()))) return std::nullopt;
    const auto number = parseDecimal<std::uint64_t>(token.substr(prefix.size()));
    if (!number || *number > most) return std::nullopt;
    return static_cast<std::uint32_t>(*number);
}

// Turns tokens into items, merging a run of identical poll tokens into one. The first
// pass only counts (no script), so the second can reserve exactly what the script needs:
// a vector left to grow would need up to three times that while it moves.
class ScriptBuilder {
public:
    // A null script makes this the counting pass: the same checks and merging, with nothing
    // stored.
    explicit ScriptBuilder(DemoScript* script) : script_(script) {}

    // The error, if the token is malformed or stands where it may not.
    std::optional<DemoError> take(std::string_view token, int line) {
        if (cut_) return DemoError{line, printableToken(token), "nothing may follow the cut token"};
        const bool wait = token.starts_with(kWaitPrefix);
        // Only time-of-day tokens may stand between a wait and its poll: "WAIT:5 @100 A" is
        // accepted, "WAIT:5 WAIT:6 A" is not. The error names the earlier wait and its line.
        if (!pendingWait_.empty() && (wait || token.starts_with(kCutPrefix))) return danglingWait();
        if (wait) {
            // This and lastPoll_ are views, so the parsed text must outlive the builder.
            pendingWait_ = token;
            pendingWaitLine_ = line;
        }
        if (const auto problem = takeToken(token)) return DemoError{line, printableToken(token), *problem};
        return std::nullopt;
    }

    // The error, if the text ends where it may not.
    std::optional<DemoError> finish() const {
        if (!pendingWait_.empty()) return danglingWait();
        return std::nullopt;
    }

    std::size_t items = 0;
    std::size_t presses = 0;

private:
    std::optional<std::string> takeToken(std::string_view token) {
        // Reading the first character relies on buildScript() passing no empty token.
        if (token[0] == '@') {
            const auto ticks = parseTimeToken(token);
            if (!ticks) return "a time of day must be @ followed by a whole number 0-1573039";
            add({DemoItem::Kind::timeOfDay, 0, *ticks});
            return std::nullopt;
        }
        if (token.starts_with(kWaitPrefix)) {
            const auto milliseconds = numberAfter(token, kWaitPrefix, kMaxWaitMilliseconds);
            if (!milliseconds) return "a wait must be WAIT: followed by a whole number 0-86400000";
            add({DemoItem::Kind::wait, 0, *milliseconds});
            return std::nullopt;
        }
        if (token.starts_with(kCutPrefix)) {
            const auto pauses = numberAfter(token, kCutPrefix, kMaxRepeat);
            if (!pauses) return "a cut must be CUT: followed by a whole number 0-4294967295";
            cut_ = true;
            if (script_ != nullptr) script_->cutAfterPauses = *pauses;
            return std::nullopt;
        }
        if (token[0] == '.' && token.size() > 1) {
            const auto count = isDigits(token.substr(1)) ? parseDecimal<std::uint64_t>(token.substr(1)) : std::nullopt;
            if (!count) return "a run of empty polls must be . followed by a whole number";
            if (*count < 1 || *count > kMaxRepeat) return "a run of empty polls must count 1-4294967295";
            // Passing "." for any count lets neighbouring runs merge: ". .3" becomes one item with
            // number 4.
            return takePoll(".", static_cast<std::uint32_t>(*count));
        }
        return takePoll(token, 1);
    }

    std::optional<std::string> takePoll(std::string_view token, std::uint32_t repeat) {
        pendingWait_ = {};
        // Written as a subtraction so that the sum cannot overflow. A run that would pass the
        // maximum starts a new item instead.
        if (lastPoll_ == token && repeat <= kMaxRepeat - lastRepeat_) {
            lastRepeat_ += repeat;
            // The last item is sure to be this poll, since add() forgets lastPoll_ whenever
            // another kind is appended.
            if (script_ != nullptr) script_->items.back().number = lastRepeat_;
            return std::nullopt;
        }
        std::size_t count = 0;
        const bool wellFormed = forEachPress(token, [&](KeyPress press) {
            ++count;
            if (script_ != nullptr) script_->presses.push_back(press);
        });
        if (!wellFormed) return "unknown key or malformed join";
        // The count must fit the 16 bits of DemoItem::presses, so this comes before the cast
        // below.
        if (count > kMaxPressesPerPoll) return "a poll may join at most 65535 presses";
        // Presses are stored once per item, however often it repeats: "A+B A+B" makes one item,
        // two presses and number 2.
        presses += count;
        // add() clears lastPoll_, so it has to run before the new token is remembered.
        add({DemoItem::Kind::poll, static_cast<std::uint16_t>(count), repeat});
        lastPoll_ = token;
        lastRepeat_ = repeat;
        return std::nullopt;
    }

    void add(DemoItem item) {
        ++items;
        if (script_ != nullptr) script_->items.push_back(item);
        // A time or a wait between two equal polls thus keeps them apart: "A @5 A" gives three
        // items, and the reading stays in its place.
        lastPoll_ = {};
    }

    DemoError danglingWait() const {
        return {pendingWaitLine_, printableToken(pendingWait_), "a wait must stand before a poll token"};
    }

    DemoScript* script_;
    std::string_view lastPoll_;  // the token of the last item when it is a poll ("." for any empty one)
    std::uint32_t lastRepeat_ = 0;
    std::string_view pendingWait_;  // a wait token still waiting for its poll token
    int pendingWaitLine_ = 0;
    bool cut_ = false;
};

// Gives each token of the text to the builder, in order; the first malformed one is the error.
std::optional<DemoError> buildScript(std::string_view text, ScriptBuilder& builder) {
    int line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        // The token and comment loops below both stop in front of a line end, so each one is
        // counted here, once.
        if (endsLine(text, i)) ++line;
        if (isBlank(text[i])) {
            ++i;
            continue;
        }
        if (text[i] == '#') {
            while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
            continue;
        }
        // At least one character is taken, as blanks and '#' were dealt with above. A '#' also
        // ends a token: "A#note" gives A.
        const std::size_t start = i;
        while (i < text.size() && !isBlank(text[i]) && text[i] != '#') ++i;
        if (auto error = builder.take(text.substr(start, i - start), line)) return error;
    }
    return builder.finish();
}

}  // namespace

std::optional<std::uint32_t> parseTimeToken(std::string_view token) {
    return numberAfter(token, "@", kMaxTimeOfDayTicks);
}

std::optional<std::vector<KeyPress>> parsePollToken(std::string_view token) {
    std::vector<KeyPress> presses;
    if (!forEachPress(token, [&](KeyPress press) { presses.push_back(press); })) return std::nullopt;
    return presses;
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
            // A press without a name is dropped; if none is left, the poll is written as an empty
            // one.
            continue;
        }
        if (!token.empty()) token += '+';
        token += name;
    }
    return token.empty() ? "." : token;
}

std::variant<DemoScript, DemoError> parseDemo(std::string_view text) {
    ScriptBuilder counter(nullptr);
    if (auto error = buildScript(text, counter)) return *std::move(error);
    DemoScript script;
    // The counts are exact because merging in the builder does not depend on having a script.
    script.items.reserve(counter.items);
    script.presses.reserve(counter.presses);
    ScriptBuilder filler(&script);
    buildScript(text, filler);  // the text is known to be well formed
    return script;
}

// The script is kept by reference and must outlive the reader. pollsEnd_ leaves out readings after
// the last poll, so that pauseEndsRun() need not wait for them to be taken.
DemoReader::DemoReader(const DemoScript& script) : script_(script) {
    pollsEnd_ = script.items.size();
    while (pollsEnd_ > 0 && script.items[pollsEnd_ - 1].kind != DemoItem::Kind::poll) --pollsEnd_;
}

// Stops at the next poll, so calling it again before nextPoll() changes nothing. Of several
// readings in a row the last one holds: "@1 @2 A" gives 2. At the end of the script the last time
// stays in force.
void DemoReader::takeTokensBeforePoll() {
    for (; index_ < script_.items.size(); ++index_) {
        const DemoItem& item = script_.items[index_];
        if (item.kind == DemoItem::Kind::poll) return;
        if (item.kind == DemoItem::Kind::timeOfDay) timeOfDay_ = item.number;
        if (item.kind == DemoItem::Kind::wait) wait_ = item.number;
    }
}

std::uint32_t DemoReader::readTimeOfDay() {
    takeTokensBeforePoll();
    return timeOfDay_;
}

// Only looks: the wait stays until nextPoll() clears it. In "WAIT:50 A A" it belongs to the first
// A alone, although both share one item.
std::optional<std::uint32_t> DemoReader::waitBeforeNextPoll() {
    takeTokensBeforePoll();
    return wait_;
}

// The result points into presses_, which the next call overwrites.
const std::vector<KeyPress>* DemoReader::nextPoll() {
    takeTokensBeforePoll();
    if (index_ >= script_.items.size()) return nullptr;
    const DemoItem& item = script_.items[index_];
    const auto first = script_.presses.begin() + static_cast<std::ptrdiff_t>(firstPress_);
    presses_.assign(first, first + item.presses);
    // The cursor moves on only when the item's repeats are used up. With "A+B A+B C", firstPress_
    // is 0 for two polls and then 2 for C.
    if (++usedOfItem_ >= item.number) {
        usedOfItem_ = 0;
        firstPress_ += item.presses;
        ++index_;
    }
    wait_.reset();
    pausesSincePoll_ = 0;
    return &presses_;
}

// The pause is counted before the comparison, so CUT:1 matches the first pause after the last
// poll. A last item with repeats left keeps index_ below pollsEnd_, and the run goes on.
bool DemoReader::pauseEndsRun() {
    ++pausesSincePoll_;
    return script_.cutAfterPauses && pausesSincePoll_ == *script_.cutAfterPauses && index_ >= pollsEnd_;
}

namespace {

constexpr std::size_t kHeldBytes = 4096;  // written out at least this often
constexpr int kTokensPerLine = 16;

}  // namespace

DemoWriter::DemoWriter(std::FILE* file) : file_(file), wholeLength_(::ftello(file)) {
    // The heading is a comment to the parser. It ends its own line, so the first token needs no
    // separator.
    held_ = "# NOVA-GATE demo: one token per keyboard poll, @N for each reading of the time of day\n";
    handOver();
}

void DemoWriter::handOver() {
    if (failure_) {
        // Emptied even after a failure, or held_ would grow for the rest of the run.
        held_.clear();
        return;
    }
    errno = 0;
    // Without the flush, a full disk might show only at some later write, and wholeLength_ could
    // count bytes the system never took.
    const bool written = std::fwrite(held_.data(), 1, held_.size(), file_) == held_.size() && std::fflush(file_) == 0;
    held_.clear();
    if (written) {
        wholeLength_ = ::ftello(file_);  // -1 where the file has no length: a pipe, a device
        return;
    }
    // The reason is taken first, before the calls below can change errno.
    failure_ = std::strerror(errno != 0 ? errno : EIO);
    // The system may have taken part of a token, and stdio would try the rest again when
    // the file is closed: drop it, and cut the file back to its last whole token.
    ::__fpurge(file_);
    // wholeLength_ is where the last successful handover ended; a negative one means there is no
    // length to cut back to.
    if (wholeLength_ >= 0) static_cast<void>(::ftruncate(::fileno(file_), static_cast<off_t>(wholeLength_)));
}

void DemoWriter::writeToken(std::string_view token) {
    // The separator goes in front of a token, so what is handed over ends with the token itself.
    // The seventeenth token starts a new line.
    if (tokensOnLine_ > 0) held_ += tokensOnLine_ >= kTokensPerLine ? '\n' : ' ';
    if (tokensOnLine_ >= kTokensPerLine) tokensOnLine_ = 0;
    held_ += token;
    ++tokensOnLine_;
    // Long stretches without a press are written out here; poll() hands over at each press.
    if (held_.size() >= kHeldBytes) handOver();
}

void DemoWriter::flushDots() {
    if (pendingDots_ == 0) return;
    writeToken(pendingDots_ == 1 ? std::string(".") : "." + std::to_string(pendingDots_));
    pendingDots_ = 0;
}

// Empty polls counted so far came before this reading. Written after it, they would see the new
// time too early in a replay. A pending wait stays back, to stand beside its poll.
void DemoWriter::timeOfDay(std::uint32_t ticks) {
    flushDots();
    writeToken("@" + std::to_string(ticks));
}

// The cap keeps the number within what the parser accepts. A second call before the next poll
// replaces the first, so two waits are not written in a row.
void DemoWriter::wait(std::uint32_t milliseconds) {
    pendingWait_ = std::min(milliseconds, kMaxWaitMilliseconds);
}

void DemoWriter::poll(std::string_view token) {
    if (pendingWait_) {
        // The held dots are polls from before the wait, so they go first.
        flushDots();
        writeToken(std::string(kWaitPrefix) + std::to_string(*pendingWait_));
        pendingWait_.reset();
    }
    if (token == ".") {
        if (++pendingDots_ == 0xFFFFFFFFULL) flushDots();  // the most one ".N" may count
        return;
    }
    flushDots();
    writeToken(token);
    // A press is passed on at once, while empty polls are only counted until another token or the
    // end writes them.
    handOver();
}

// The wait has to go because the parser refuses one with no poll after it.
void DemoWriter::finish() {
    pendingWait_.reset();  // its poll never came
    flushDots();
    held_ += '\n';
    handOver();
}

void DemoWriter::finishCut(std::uint32_t pausesSinceLastPoll) {
    pendingWait_.reset();
    flushDots();
    writeToken(std::string(kCutPrefix) + std::to_string(pausesSinceLastPoll));
    // finish() finds no wait or dots left, so CUT stays the last token, as the parser demands.
    finish();
}

}  // namespace nova
