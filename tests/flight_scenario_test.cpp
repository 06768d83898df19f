// Whole games from the title screen, replayed headless from the committed demos.
#include <gtest/gtest.h>

#include <sstream>

#include "support.h"

namespace nova {
namespace {

// Holds what one demo run leaves behind, split from a single text output: the run goes through the
// parser and the headless runner, and its text is cut at the "screen" line into events and rows.
// The reason starts as error, so a demo that fails to parse also fails the reason check of its
// test.
struct Replay {
    EndReason reason = EndReason::error;
    std::vector<std::string> events;  // the trace without the meteor passes' pauses and hashes
    std::vector<std::string> screen;  // the final screen's 25 rows
};

Replay replayDemo(const std::string& name) {
    auto parsed = parseDemo(test::demoText(name));
    Replay replay;
    if (!std::holds_alternative<DemoScript>(parsed)) {
        ADD_FAILURE() << "demo " << name << " does not parse";
        return replay;
    }
    // The chunks are joined before splitting, so nothing depends on where a chunk ends.
    std::string out;
    replay.reason = runHeadless(std::get<DemoScript>(std::move(parsed)), {true, false},
                                [&](std::string_view chunk) { out += chunk; });
    std::istringstream lines(out);
    std::string line;
    // The loop condition consumes the "screen" line itself, so the next getline yields row 1.
    // Without such a line the screen stays empty.
    while (std::getline(lines, line) && line != "screen") {
        // The trailing blank keeps longer pauses whose number merely begins with 1, such as "pause
        // 10".
        if (line.starts_with("pause 1 ")) continue;
        // Drops the last word, so a pause of 5 units followed by its hash becomes "pause 5", and
        // the end line keeps just its reason.
        if (line.starts_with("pause") || line.starts_with("end")) line = line.substr(0, line.rfind(' '));
        replay.events.push_back(line);
    }
    for (int row = 0; row < Console::kRows && std::getline(lines, line); ++row) replay.screen.push_back(line);
    return replay;
}

// Rows count from 1, so row must be at least 1. A screen with fewer rows gives false instead of an
// out-of-range read.
bool shows(const Replay& replay, int row, std::string_view text) {
    return replay.screen.size() >= static_cast<std::size_t>(row) &&
           replay.screen[static_cast<std::size_t>(row - 1)].find(text) != std::string::npos;
}

const std::vector<std::string> kStartAndThreeCrashes = {
    "seed 425bb3b4", "seed 425bb3b4", "pause 5",    "pause 5",  // title, new game, stage-1 banners
    "tone 1000 1",   "tone 260 1",    "tone 100 2",              // no banners after a crash
    "tone 1000 1",   "tone 260 1",    "tone 100 2",
    "tone 1000 1",   "tone 260 1",    "tone 100 2",
};

TEST(FlightScenarioTest, WaitingShipIsHitThreeTimesAndTheGameEndsOnNo) {
    const Replay replay = replayDemo("flight_waiting_ship.demo");
    EXPECT_EQ(replay.reason, EndReason::quit);
    std::vector<std::string> expected = kStartAndThreeCrashes;
    // Answering no adds a beep and then the quit ending; a yes has no beep, as the next test
    // shows.
    expected.insert(expected.end(), {"beep", "end quit"});
    EXPECT_EQ(replay.events, expected);
    EXPECT_TRUE(shows(replay, 5, " ████ ████ ██ ██ ███    █████ █ █ ███ ████  "));
    EXPECT_TRUE(shows(replay, 15, "         CONTINUE (Y/N)"));
}

TEST(FlightScenarioTest, ContinueStartsStageOneAgainWithItsBanners) {
    const Replay replay = replayDemo("flight_continue.demo");
    // The demo runs out of keys during the new game, so the reason is keys, not quit.
    EXPECT_EQ(replay.reason, EndReason::keys);
    std::vector<std::string> expected = kStartAndThreeCrashes;
    expected.insert(expected.end(), {"seed 425bb3b4", "pause 5", "pause 5", "end keys"});
    EXPECT_EQ(replay.events, expected);
    EXPECT_TRUE(shows(replay, 2, " STAGE :  1 "));
    EXPECT_TRUE(shows(replay, 9, "SPACE LIFE:      THUNDER:  3 "));
    EXPECT_TRUE(shows(replay, 10, " ▄░▄ ▄░▄ ▄░▄ "));
    EXPECT_TRUE(shows(replay, 18, "█            ▄░▄           █"));
}

}  // namespace
}  // namespace nova
