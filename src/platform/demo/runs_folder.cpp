/*
 * Names, claims, lists, trims and describes the demos kept in the runs folder. The file name alone
 * decides a run's place: runFileName writes a UTC stamp and a number within that second, orderOf
 * reads them back, and keptRuns sorts by them. keepNewest, findKeptRun and runsListing all start
 * from keptRuns, so a number from the list leads findKeptRun to the same run as long as the folder
 * has not changed. The listing plays a readable demo twice, once for its length and once for how
 * far it got.
 */
#include "platform/demo/runs_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>

#include "console/run_end.h"
#include "game/game_state.h"
#include "game/phase.h"
#include "loop/phase_loop.h"
#include "platform/demo/demo_load.h"
#include "platform/demo/headless.h"
#include "platform/demo/printable.h"
#include "platform/demo/replay_controls.h"
#include "platform/demo/base_folder.h"

namespace nova {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRunSuffix = ".demo";
constexpr std::size_t kStampLength = 19;  // 2026-12-18T10-04-05
constexpr int kMostInOneSecond = 1000;     // games started in the same second, far beyond any player

// UTC keeps the names in order when the local clock is shifted for summer time or the player
// changes time zone.
std::string stampOf(std::chrono::system_clock::time_point start) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(start);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H-%M-%S", &utc);
    return text;
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Where a run stands among the others: its start, then its place in that second.
struct RunOrder {
    // Compared as text, which gives the order of time because the fields have fixed widths and run
    // from year to second. sameSecond is compared as a number instead: as text, "-10" would come
    // before "-2".
    std::string stamp;
    int sameSecond = 1;
    // Spelled out: the page's C++ library has no <=> for strings.
    friend bool operator>(const RunOrder& a, const RunOrder& b) {
        return std::tie(a.stamp, a.sameSecond) > std::tie(b.stamp, b.sameSecond);
    }
};

// A run's name read back; nothing for a file not named as a run.
std::optional<RunOrder> orderOf(std::string_view name) {
    // The length check comes first because the cuts below rely on it: 19 characters of stamp and 5
    // of suffix make 24 the shortest name accepted.
    if (name.size() < kStampLength + kRunSuffix.size() || !name.ends_with(kRunSuffix)) return std::nullopt;
    name.remove_suffix(kRunSuffix.size());
    RunOrder order{std::string(name.substr(0, kStampLength))};
    for (std::size_t i = 0; i < kStampLength; ++i) {
        // A 0 in the pattern stands for any digit, and the other characters must match as they
        // are. Only the shape is checked, not whether the date exists.
        const char expected = "0000-00-00T00-00-00"[i];
        if (expected == '0' ? !allDigits(name.substr(i, 1)) : name[i] != expected) return std::nullopt;
    }
    const std::string_view rest = name.substr(kStampLength);
    if (rest.empty()) return order;
    if (rest[0] != '-' || !allDigits(rest.substr(1))) return std::nullopt;
    const auto [end, error] = std::from_chars(rest.data() + 1, rest.data() + rest.size(), order.sameSecond);
    // runFileName leaves the number out for the first run of a second, so "-1" is not a name it
    // writes and is refused, as is a number too large for an int.
    if (error != std::errc{} || end != rest.data() + rest.size() || order.sameSecond < 2) return std::nullopt;
    return order;
}

// "2026-12-18 10:04:05" from a run's name.
std::string startedText(std::string_view name) {
    std::string text(name.substr(0, kStampLength));
    // The name must already have passed orderOf: these positions hold the T and the two dashes of
    // the time.
    text[10] = ' ';
    text[13] = ':';
    text[16] = ':';
    return text;
}

}  // namespace

std::string lengthText(std::chrono::nanoseconds length) {
    const auto total = std::chrono::duration_cast<std::chrono::seconds>(length).count();
    char text[32];
    // From an hour up, the minutes are what is left after the hours: 3909 s is 65 minutes, 65 % 60
    // = 5, so the text is 1:05:09.
    if (total >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(total / 3600),
                      static_cast<long long>(total / 60 % 60), static_cast<long long>(total % 60));
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(total / 60), static_cast<long long>(total % 60));
    }
    return text;
}

namespace {

// One line of the list, its columns aligned.
std::string listLine(const std::string& number, const std::string& started, const std::string& length,
                     const std::string& reached) {
    char line[128];
    // `reached` is added after the formatting, so a long problem text is not cut to the buffer's
    // size.
    std::snprintf(line, sizeof line, "%4s  %-19s  %7s  ", number.c_str(), started.c_str(), length.c_str());
    return line + reached + "\n";
}

// The phases a player reaches within a stage, in the order the game reaches them (Upgrade
// HQ opens stage 2), and what the list calls each. The screens between games are left out,
// and so is the crash, which happens within a phase.
struct ReachedPhase {
    Phase phase;
    const char* name;
};
// The order of the rows is the ranking, since progressAt uses a row's index as the progress.
// Moving a row changes which phase counts as further; rows that share a name still rank apart.
constexpr ReachedPhase kReachedPhases[] = {
    {Phase::upgradeHq, "Upgrade HQ"},
    {Phase::stageScreen, "stage screen"},
    {Phase::meteorField, "meteor field"},
    {Phase::kingBattle1, "king battle"},
    {Phase::kingBattle2, "king battle"},
    {Phase::kingDestroyed, "capture"},
    {Phase::capture, "capture"},
    {Phase::generalsBattle, "General's battle"},
};

// Where a run stands in the game: its stage, then the phase's place in kReachedPhases.
struct Progress {
    // The defaulted comparison goes by the order of the members, so the stage must stay first:
    // Upgrade HQ in stage 2 (2, 0) is further than the General's battle in stage 1 (1, 7).
    int stage = 0;
    std::size_t phase = 0;
    friend auto operator<=>(const Progress&, const Progress&) = default;
};

std::optional<Progress> progressAt(Phase phase, const GameState& game) {
    for (std::size_t i = 0; i < std::size(kReachedPhases); ++i) {
        if (kReachedPhases[i].phase == phase) return Progress{game.stage, i};
    }
    return std::nullopt;
}

}  // namespace

std::variant<fs::path, std::string> runsFolder() {
    if (const auto data = baseFolder("XDG_DATA_HOME", ".local/share")) return *data / "nova-gate" / "runs";
    return std::string("no runs folder: neither XDG_DATA_HOME nor HOME is set");
}

std::string runFileName(std::chrono::system_clock::time_point start, int sameSecond) {
    std::string name = stampOf(start);
    if (sameSecond > 1) name += "-" + std::to_string(sameSecond);
    return name + std::string(kRunSuffix);
}

std::variant<fs::path, std::string> claimRunFile(const fs::path& folder, std::chrono::system_clock::time_point start) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return "cannot make '" + printable(folder.string()) + "': " + error.message();
    for (int sameSecond = 1; sameSecond <= kMostInOneSecond; ++sameSecond) {
        fs::path run = folder / runFileName(start, sameSecond);
        // O_EXCL makes the check and the creation one step, so two games started in the same
        // second cannot get the same file. The empty file left behind holds the name until the
        // demo is written.
        const int fd = ::open(run.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return run;
        }
        // Only a taken name is worth another number; any other error, such as a missing
        // permission, ends the search with its reason.
        if (errno != EEXIST) return "cannot write in '" + printable(folder.string()) + "': " + std::strerror(errno);
    }
    return "too many runs started in one second in '" + printable(folder.string()) + "'";
}

std::vector<fs::path> keptRuns(const fs::path& folder) {
    std::vector<std::pair<RunOrder, fs::path>> found;
    std::error_code error;
    // A folder that is missing or cannot be read gives no entries, and an error on the way ends
    // the loop with the runs found so far.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (const auto order = orderOf(entry->path().filename().string())) found.emplace_back(*order, entry->path());
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<fs::path> runs;
    for (auto& run : found) runs.push_back(std::move(run.second));
    return runs;
}

void keepNewest(const fs::path& folder, std::size_t count) {
    const auto runs = keptRuns(folder);
    std::error_code ignored;  // a run that cannot go now goes after a later game
    // The list is newest first, so the entries from `count` on are the oldest. A count of 0
    // removes all the runs, and one as large as the list removes none.
    for (std::size_t i = count; i < runs.size(); ++i) fs::remove(runs[i], ignored);
}

void forgetEmptyRun(const fs::path& run) {
    std::error_code error;
    // Only a size of zero read without an error allows the removal, so a run with any content
    // stays.
    if (fs::file_size(run, error) == 0 && !error) fs::remove(run, error);
}

// A file whose name is all digits must be given with a folder, as "./12", to be taken as a file.
bool namesKeptRun(std::string_view argument) { return argument == "last" || allDigits(argument); }

std::variant<fs::path, std::string> findKeptRun(const fs::path& folder, std::string_view which) {
    const auto runs = keptRuns(folder);
    if (which == "last") {
        if (runs.empty()) return "no run is kept yet in '" + printable(folder.string()) + "'";
        return runs.front();
    }
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(which.data(), which.data() + which.size(), number);
    // The whole text must be a number from 1 to the size of the list; with 3 runs kept, both 0 and
    // 4 are refused.
    if (error != std::errc{} || end != which.data() + which.size() || number == 0 || number > runs.size())
        return "there is no run " + printable(which) + " (nova-gate --runs lists " + std::to_string(runs.size()) + ")";
    return runs[number - 1];
}

std::variant<fs::path, std::string> replayFileFor(const std::string& argument) {
    if (!namesKeptRun(argument)) return fs::path(argument);
    auto folder = runsFolder();
    if (auto* problem = std::get_if<std::string>(&folder)) return std::move(*problem);
    return findKeptRun(std::get<fs::path>(folder), argument);
}

// Plays the demo through the game's own phase loop and watches which phases come up. The results
// are declared outside the try because a demo usually ends by throwing RunEnd in the middle of a
// phase, and what was reached until then must survive.
std::string howFarItGot(const DemoScript& script) {
    HeadlessRig rig(script);
    GameState game;
    std::optional<Progress> furthest;
    bool won = false;
    bool lost = false;
    try {
        for (Phase phase = Phase::title; phase != Phase::end; phase = runPhase(phase, game, rig.services())) {
            // Noted before runPhase runs the phase, so a phase counts as reached even if the demo
            // ends in it. A later game in the same run cannot lower the mark: after stage 2, a new
            // game in stage 1 leaves it as it is.
            if (const auto progress = progressAt(phase, game)) furthest = std::max(furthest.value_or(*progress), *progress);
            won = won || phase == Phase::victory;
            lost = lost || phase == Phase::gameOver;
        }
    } catch (const RunEnd&) {  // the demo ran out, or was cut
    }
    if (!furthest) return std::string(kOnlyTheTitle);
    const std::string text = "stage " + std::to_string(furthest->stage) + ", " + kReachedPhases[furthest->phase].name;
    // A run may hold several games; one victory outweighs any defeat.
    return won ? text + ": won" : lost ? text + ": lost" : text;
}

std::string runsListing(const fs::path& folder) {
    const auto runs = keptRuns(folder);
    if (runs.empty()) return "No runs kept yet in " + printable(folder.string()) + "\n";
    std::string text = "Runs kept in " + printable(folder.string()) + ", newest first (nova-gate --replay N):\n" +
                       listLine("N", "STARTED (UTC)", "LENGTH", "REACHED");
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        const std::string started = startedText(runs[i].filename().string());
        auto read = loadDemoFile(runs[i].string());
        if (const auto* problem = std::get_if<std::string>(&read)) {
            // An unreadable run keeps its line and its number, so the numbers after it still match
            // findKeptRun.
            text += listLine(number, started, "-", "cannot be read: " + *problem);
            continue;
        }
        const auto& script = std::get<DemoScript>(read);
        text += listLine(number, started, lengthText(replayLength(script)), howFarItGot(script));
    }
    return text;
}

}  // namespace nova
