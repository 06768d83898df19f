// What a recording's marks do to a headless replay: a recorded wait changes nothing, and
// a cut ends the run at the pause where the live run was interrupted.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/demo/demo_file.h"
#include "platform/demo/headless.h"

namespace nova {
namespace {

std::string committedDemo(const std::string& name) {
    std::ifstream file(std::string(NOVA_DEMO_DIR) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The trace and the final screen of a headless run, as `--trace` writes them.
std::string headlessOutput(const std::string& demo) {
    auto parsed = parseDemo(demo);
    if (const auto* error = std::get_if<DemoError>(&parsed)) {
        ADD_FAILURE() << "line " << error->line << ": " << error->problem << ": " << error->token;
        return {};
    }
    std::string out;
    runHeadless(std::get<DemoScript>(std::move(parsed)), {.trace = true}, [&](std::string_view text) { out += text; });
    return out;
}

std::vector<std::string> traceLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line) && line != "screen";) lines.push_back(line);
    return lines;
}

// The demo with a wait before every poll token that presses a key, each a different time
// (in place of the waits it records).
std::string withWaits(const std::string& demo, int& waits) {
    std::istringstream lines(demo);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream tokens(line.substr(0, line.find('#')));
        for (std::string token; tokens >> token;) {
            if (token.rfind("WAIT:", 0) == 0) continue;
            if (token[0] != '.' && token[0] != '@') out += "WAIT:" + std::to_string(++waits * 37 % 90000) + " ";
            out += token + " ";
        }
        out += "\n";
    }
    return out;
}

TEST(DemoReplayTest, RecordedWaitsChangeNothing) {
    const char* demos[] = {"game_full.demo", "king_stage1.demo", "title_to_stage.demo"};
    for (const char* name : demos) {
        const std::string demo = committedDemo(name);
        int waits = 0;
        const std::string waited = withWaits(demo, waits);
        EXPECT_GT(waits, 0) << name;
        EXPECT_EQ(headlessOutput(waited), headlessOutput(demo)) << name;
    }
}

// Cut N pauses after its last poll, a replay ends at that pause: the trace is the uncut
// one up to that pause line, then the end, with the screen the pause was called on.
TEST(DemoReplayTest, ACutRecordingEndsAtThePauseItWasCutIn) {
    const std::string demo = committedDemo("king_stage1.demo");  // pauses follow its last poll
    const std::vector<std::string> uncut = traceLines(headlessOutput(demo));
    ASSERT_EQ(traceLines(headlessOutput(demo + "\nCUT:0\n")), uncut);

    std::size_t previousEnd = 0;
    for (int pauses = 1; pauses <= 12; ++pauses) {
        const std::vector<std::string> cut = traceLines(headlessOutput(demo + "\nCUT:" + std::to_string(pauses) + "\n"));
        ASSERT_GE(cut.size(), 2U);
        const std::string& lastPause = cut[cut.size() - 2];
        ASSERT_EQ(lastPause.rfind("pause ", 0), 0U) << pauses;
        EXPECT_EQ(cut.back(), "end keys " + lastPause.substr(lastPause.rfind(' ') + 1)) << pauses;
        ASSERT_LT(cut.size() - 1, uncut.size());
        EXPECT_TRUE(std::equal(cut.begin(), cut.end() - 1, uncut.begin())) << pauses;
        // One more pause of the same stretch each time.
        if (previousEnd > 0) {
            const auto between = std::count_if(uncut.begin() + static_cast<std::ptrdiff_t>(previousEnd),
                                               uncut.begin() + static_cast<std::ptrdiff_t>(cut.size() - 1),
                                               [](const std::string& line) { return line.rfind("pause ", 0) == 0; });
            EXPECT_EQ(between, 1) << pauses;
        }
        previousEnd = cut.size() - 1;
    }
}

}  // namespace
}  // namespace nova
