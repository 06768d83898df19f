// The cast sink: a replay as an asciicast v2 file with the live terminal's frames at the
// times a person watching it at 1x would see them; the file is whole or not there at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/demo/demo_file.h"
#include "platform/demo/headless.h"
#include "platform/demo/replay_controls.h"
#include "platform/export/cast_sink.h"
#include "export_run.h"

namespace nova {
namespace {

using exports::demo;
using exports::Exit;
using exports::readText;
namespace fs = std::filesystem;

struct CastEvent {
    double time = 0;
    std::string data;  // as written in the file, escapes and all
};

struct CastFile {
    std::string header;
    std::vector<CastEvent> events;
};

// Reads the lines of a cast: the header, then events written `[TIME, "o", "DATA"]`.
// A line of any other shape fails the test.
CastFile readCast(const std::string& text) {
    CastFile cast;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start)) {
        const std::string line = text.substr(start, end - start);
        if (start == 0) {
            cast.header = line;
            continue;
        }
        char* afterTime = nullptr;
        CastEvent event;
        event.time = line.size() > 1 ? std::strtod(line.c_str() + 1, &afterTime) : 0;
        const std::string middle = ", \"o\", \"";
        const bool shaped = line.front() == '[' && afterTime != nullptr && line.compare(afterTime - line.c_str(), middle.size(), middle) == 0 &&
                            line.size() >= 2 && line.substr(line.size() - 2) == "\"]";
        EXPECT_TRUE(shaped) << "line " << cast.events.size() + 2 << ": " << line.substr(0, 60);
        if (!shaped) continue;
        const std::size_t dataStart = afterTime - line.c_str() + middle.size();
        event.data = line.substr(dataStart, line.size() - 2 - dataStart);
        cast.events.push_back(event);
    }
    EXPECT_EQ(start, text.size()) << "the last line has no newline";
    return cast;
}

DemoScript demoScript(const std::string& name) {
    auto parsed = parseDemo(readText(demo(name)));
    EXPECT_TRUE(std::holds_alternative<DemoScript>(parsed)) << name;
    return std::holds_alternative<DemoScript>(parsed) ? std::get<DemoScript>(std::move(parsed)) : DemoScript{};
}

class CastSinkTest : public exports::ExportTest {
protected:
    // Replays the demo headless with the cast sink; returns the trace.
    std::string exportCast(const std::string& name, const fs::path& target, bool holdInstants = true) {
        auto opened = CastSink::open(target.string(), castTitle(name), holdInstants);
        if (const auto* problem = std::get_if<std::string>(&opened)) {
            ADD_FAILURE() << *problem;
            return {};
        }
        const auto cast = std::get<std::unique_ptr<CastSink>>(std::move(opened));
        std::string trace;
        HeadlessOptions options{.trace = true};
        options.sinks.push_back(cast.get());
        runHeadless(demoScript(name), options, [&](std::string_view text) { trace += text; });
        EXPECT_EQ(cast->commit(), std::nullopt);
        return trace;
    }
};

TEST_F(CastSinkTest, AValidCastThatLastsAsLongAsTheWatchedReplay) {
    for (const auto& entry : fs::directory_iterator(NOVA_DEMO_DIR)) {
        if (entry.path().extension() != ".demo") continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string trace = exportCast(name, dir / "run.cast");
        // The cast changes nothing of the run.
        const fs::path committed = fs::path(entry.path()).replace_extension(".trace");
        if (fs::exists(committed)) {
            EXPECT_EQ(trace, readText(committed));
        }
        const CastFile cast = readCast(readText(dir / "run.cast"));
        EXPECT_EQ(cast.header, "{\"version\": 2, \"width\": 80, \"height\": 25, \"title\": \"NOVA-GATE - " + name +
                                   "\", \"env\": {\"TERM\": \"xterm-256color\"}}");
        ASSERT_FALSE(cast.events.empty());
        // The terminal is made ready first: no cursor, a clear screen, then the title screen.
        EXPECT_EQ(cast.events.front().time, 0.0);
        EXPECT_EQ(cast.events.front().data.rfind("\\u001b[?25l\\u001b[H\\u001b[2J\\u001b[1;1H", 0), 0u);
        // And given back last: its own colours, the cursor shown, below the screen.
        const std::string terminalEnd = "\\u001b[0m\\u001b[26;1H\\u001b[?25h";
        EXPECT_TRUE(cast.events.back().data.ends_with(terminalEnd)) << cast.events.back().data.substr(0, 80);
        for (std::size_t i = 1; i < cast.events.size(); ++i) {
            ASSERT_GT(cast.events[i].time, cast.events[i - 1].time) << "event " << i;
            EXPECT_FALSE(cast.events[i].data.empty());
        }
        // A picture drawn and wiped at once is held for a display frame; the time comes out
        // of the waits after it, and where none follows before the pace starts afresh it
        // makes the replay longer.
        const double length = std::chrono::duration<double>(replayLength(demoScript(name))).count();
        EXPECT_GE(cast.events.back().time, length - 1e-6);
        exportCast(name, dir / "unheld.cast", false);
        EXPECT_NEAR(readCast(readText(dir / "unheld.cast")).events.back().time, length, 1e-6);
    }
}

// The blink flips on the PC's rhythm, 267 ms a half period, while a screen waits.
TEST_F(CastSinkTest, BlinkingCellsFlipOnThePcsRhythm) {
    exportCast("meteor_minute.demo", dir / "run.cast");
    const CastFile cast = readCast(readText(dir / "run.cast"));
    int flips = 0;
    for (const CastEvent& event : cast.events) {
        const auto microseconds = std::llround(event.time * 1e6);
        if (microseconds > 0 && microseconds % 267'000 == 0) ++flips;
    }
    EXPECT_GE(flips, 10);
}

struct EscapeCase {
    std::string bytes;
    std::string json;
};

TEST(JsonEscaped, EscapesQuotesBackslashesAndControlsOnly) {
    const EscapeCase cases[] = {
        {"plain text", "plain text"},
        {"\"quoted\"", "\\\"quoted\\\""},
        {"back\\slash", "back\\\\slash"},
        {"\x1b[0m", "\\u001b[0m"},
        {std::string("nul\0end", 7), "nul\\u0000end"},
        {"tab\tnew\nline\x7f", "tab\\u0009new\\u000aline\\u007f"},
        {"\xe2\x96\x88 block", "\xe2\x96\x88 block"},
    };
    for (const EscapeCase& c : cases) EXPECT_EQ(jsonEscaped(c.bytes), c.json) << c.json;
}

TEST(AsciicastText, OutputInOneMicrosecondIsOneEvent) {
    AsciicastText cast("t");
    cast.output(std::chrono::nanoseconds(0), "a");
    cast.output(std::chrono::nanoseconds(999), "b");
    cast.output(std::chrono::microseconds(1'500'001), "c");
    cast.output(std::chrono::nanoseconds(1'500'001'500), "d");
    EXPECT_EQ(cast.text(),
              "{\"version\": 2, \"width\": 80, \"height\": 25, \"title\": \"t\", \"env\": {\"TERM\": \"xterm-256color\"}}\n"
              "[0.000000, \"o\", \"ab\"]\n"
              "[1.500001, \"o\", \"cd\"]\n");
}

using CastExportTest = CastSinkTest;

TEST_F(CastExportTest, WithoutHeadlessNothingButTheFile) {
    const Exit exit = run("--replay " + demo("game_over_meteor.demo") + " --export-cast=" + (dir / "run.cast").string());
    EXPECT_EQ(exit.status, 0);
    EXPECT_EQ(exit.err, "");
    EXPECT_EQ(readText(dir / "out"), "");
    EXPECT_GT(readCast(readText(dir / "run.cast")).events.size(), 100u);
    EXPECT_EQ(filesLeft(), std::vector<std::string>{"run.cast"});
}

TEST_F(CastExportTest, FailuresSayWhyInOneLineAndLeaveNoFileBehind) {
    const std::string target = (dir / "run.cast").string();
    const std::string meteor = "--replay " + demo("game_over_meteor.demo");
    expectFailuresLeaveNoFile({
        {meteor + " --export-cast " + (dir / "none" / "run.cast").string(), "", "none/run.cast"},
        {meteor + " --export-cast " + dir.string(), "", "directory"},
        {meteor + " --export-cast /dev/full", "", "not a regular file"},
        // A file size limit stands in for a full disk; the signal it sends is ignored.
        {meteor + " --export-cast " + target, "ulimit -f 8; trap '' XFSZ; ", "failed"},
        {"--replay " + (dir / "bad.demo").string() + " --export-cast " + target, "", "line 1"},
        {"--export-cast " + target, "", "--replay"},
        {meteor + " --export-cast", "", "--export-cast"},
        {meteor + " --export-cast a.cast --export-cast " + target, "", "twice"},
        {meteor + " --export-cast a.cast --export-wav b.wav", "", "separate runs"},
    }, target);
}

}  // namespace
}  // namespace nova
