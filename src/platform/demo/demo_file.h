// Wing demo/: demo files, loading, recording, output files, the headless runner, replay controls.
// Demo files: the presses found by each keyboard poll and every reading of the time of
// day, as text. Parsing is strict, as players share these files: anything unexpected is
// a clear error with its line and token. Recording writes tokens that read back through
// the same parser, so what is played live and what a replay sees cannot drift apart.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/keyboard.h"
#include "console/time_of_day.h"

namespace nova {

// One entry of a script in 8 bytes, and a run of identical polls is one entry, so a
// script never needs more than a few times the size of its text.
struct DemoItem {
    enum class Kind : std::uint8_t { timeOfDay, poll, wait };
    Kind kind = Kind::poll;
    std::uint16_t presses = 0;  // poll: how many; they stand in DemoScript::presses, item after item
    std::uint32_t number = 1;   // timeOfDay: the ticks; poll: how many polls in a row find these
                                // presses; wait: milliseconds
};

struct DemoScript {
    std::vector<DemoItem> items;
    std::vector<KeyPress> presses;  // the presses of every poll item, in order, oldest first
    // A recording of a run that was interrupted: the pauses the game had started since
    // its last poll when it was cut (CUT:N).
    std::optional<std::uint32_t> cutAfterPauses;
};

// The most presses one poll token may join (far beyond the key queue's 15).
inline constexpr std::size_t kMaxPressesPerPoll = 0xFFFF;
// The longest wait a demo records (a day); a longer one is written as this.
inline constexpr std::uint32_t kMaxWaitMilliseconds = 86'400'000;

struct DemoError {
    int line = 0;
    std::string token;  // printable, shortened
    std::string problem;
};

// Needs at most 6 bytes of memory per byte of text (8 per item, 3 per press); repeated
// polls cost nothing more. Lines end with LF, CRLF or a CR alone.
std::variant<DemoScript, DemoError> parseDemo(std::string_view text);

// One poll token ("." or presses joined by "+") as presses; nothing when malformed.
std::optional<std::vector<KeyPress>> parsePollToken(std::string_view token);

// "@N" as a time of day; nothing when malformed or out of range.
std::optional<std::uint32_t> parseTimeToken(std::string_view token);

// The poll token for these presses; presses no token can name are left out.
std::string pollTokenText(const std::vector<KeyPress>& presses);

// Reads a demo script in order, as the polls and the time-of-day readings ask for it.
class DemoReader {
public:
    explicit DemoReader(const DemoScript& script);

    // The time of day after taking every "@N" that stands next.
    std::uint32_t readTimeOfDay();
    // The presses of the next poll token, or nothing when the script is used up.
    const std::vector<KeyPress>* nextPoll();
    // The time the player made the game wait (WAIT:MS, in milliseconds) before the next
    // poll token, if the recording says.
    std::optional<std::uint32_t> waitBeforeNextPoll();
    // To be called at every pause the game starts: true when the recording was cut at
    // this pause (every poll token is used, and this is the Nth pause since the last one
    // of a CUT:N), where the replay ends to show the screen seen when the run was cut.
    bool pauseEndsRun();

private:
    void takeTokensBeforePoll();

    const DemoScript& script_;
    std::size_t pollsEnd_ = 0;  // the index after the last poll item
    std::uint64_t pausesSincePoll_ = 0;
    std::optional<std::uint32_t> wait_;  // before the next poll
    std::size_t index_ = 0;
    std::uint32_t usedOfItem_ = 0;
    std::size_t firstPress_ = 0;  // of the item at index_
    std::uint32_t timeOfDay_ = 0;
    std::vector<KeyPress> presses_;  // of the last poll
};

// Writes a demo as the game runs; runs of empty polls are written as ".N". Every write is
// checked: the file is handed whole tokens only and flushed at every press, so a file cut
// by a failure (a full disk) still ends with a whole token and replays as far as it goes.
class DemoWriter {
public:
    explicit DemoWriter(std::FILE* file);
    void timeOfDay(std::uint32_t ticks);
    void poll(std::string_view token);
    // How long the game waited for the player before the next poll, whose press ended the
    // wait. Written just before that poll's token; dropped if the run ends first.
    void wait(std::uint32_t milliseconds);
    // Writes what is held back and flushes; the file stays open for the caller to close.
    void finish();
    // Ends an interrupted run the same way, with a cut token (CUT:N) saying how many pauses
    // the game had started since its last poll, so a replay stops at the screen then seen.
    void finishCut(std::uint32_t pausesSinceLastPoll);

    // The system's reason for the first write that failed ("No space left on device"),
    // nothing while all went well. After a failure nothing more is written, and the file
    // is cut back to the last token written whole, where the system allows it.
    const std::optional<std::string>& failure() const { return failure_; }

private:
    void writeToken(std::string_view token);
    void flushDots();
    void handOver();

    std::FILE* file_;
    std::string held_;  // whole tokens not yet handed to the file
    std::uint64_t pendingDots_ = 0;
    std::optional<std::uint32_t> pendingWait_;
    int tokensOnLine_ = 0;
    long long wholeLength_;  // the file's length after the last write that succeeded
    std::optional<std::string> failure_;
};

}  // namespace nova
