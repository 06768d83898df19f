/*
 * Checks the demo text format in both directions: parseDemo turns text into a DemoScript or a
 * DemoError, DemoReader plays a script back as polls, time readings, waits and pauses, and
 * DemoWriter produces text that parseDemo must accept again. Reader and writer calls depend on
 * their order, because a reading, wait or cut belongs to the poll it stands beside. Several tests
 * take the script with std::get, so a parse error there throws instead of failing an expectation.
 * The writer tests also cover a stream that stops taking bytes, partly in a forked child with a
 * file size limit.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/demo/demo_file.h"
#include "support.h"

namespace nova {
namespace {

// Every poll the reader hands out, written back as its token.
std::vector<std::string> pollTokens(const DemoScript& script) {
    // nextPoll passes over time readings, so the list holds polls alone. An empty poll is a
    // non-null empty list, written "."; the null pointer marks the end.
    DemoReader reader(script);
    std::vector<std::string> tokens;
    while (const auto* presses = reader.nextPoll()) tokens.push_back(pollTokenText(*presses));
    return tokens;
}

TEST(DemoFileTest, TokensCommentsAndRuns) {
    const auto parsed = parseDemo("# a demo\n@0011 . .3\t8+8+SPACE # fire\r\nF10 x@ \n");
    // "x@" is malformed; everything before it parses.
    ASSERT_TRUE(std::holds_alternative<DemoError>(parsed));
    EXPECT_EQ(std::get<DemoError>(parsed).line, 3);
    EXPECT_EQ(std::get<DemoError>(parsed).token, "x@");

    const auto good = parseDemo("# a demo\n@0011 . .3\t8+8+SPACE # fire\r\nF10 ~ ! z PLUS+DOT");
    ASSERT_TRUE(std::holds_alternative<DemoScript>(good));
    const auto& script = std::get<DemoScript>(good);
    // The number is decimal despite its leading zeros; read as octal it would be 9. The temporary
    // reader has its own position, so pollTokens starts from the beginning again.
    EXPECT_EQ(DemoReader(script).readTimeOfDay(), 11U);
    EXPECT_EQ(pollTokens(script), (std::vector<std::string>{".", ".", ".", ".", "8+8+SPACE", "F10", "~", "!", "z",
                                                             "PLUS+DOT"}));
}

TEST(DemoFileTest, RunsOfTheSamePollAreOneItem) {
    const auto script = std::get<DemoScript>(parseDemo(". .3 . 8 8 .2 @5 . 9+9 9+9 9"));
    // Five empty polls, two 8s, two empty, the time, one empty, two 9+9s, one 9.
    ASSERT_EQ(script.items.size(), 7U);
    // For polls the number is the length of the run, for a time item the reading itself: the
    // second 5 is @5. That item also keeps the empty polls around it apart, as runs of two and
    // one.
    const std::uint32_t numbers[] = {5, 2, 2, 5, 1, 2, 1};
    for (std::size_t i = 0; i < script.items.size(); ++i) EXPECT_EQ(script.items[i].number, numbers[i]) << i;
    // A run stores its presses once, however long it is, and empty polls store none. Stored poll
    // by poll there would be seven: 2 for the 8s, 4 for the 9+9s and 1 for the last 9.
    EXPECT_EQ(script.presses.size(), 4U);  // 8, 9, 9, 9
    EXPECT_EQ(pollTokens(script), (std::vector<std::string>{".", ".", ".", ".", ".", "8", "8", ".", ".", ".", "9+9",
                                                             "9+9", "9"}));
}

TEST(DemoFileTest, LineEndsOfEveryKindCount) {
    struct Case {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"8\r9\rbad", 3},    {"8\r\n9\r\nbad", 3}, {"8\n9\nbad", 3}, {"\r\r\nbad", 3},
        {"# note\rbad", 2}, {"\n\r\n\rbad", 4},   {"8\r\rbad", 3},
    };
    for (const Case& c : cases) {
        const auto parsed = parseDemo(c.text);
        ASSERT_TRUE(std::holds_alternative<DemoError>(parsed)) << c.text;
        EXPECT_EQ(std::get<DemoError>(parsed).line, c.line) << c.text;
        EXPECT_EQ(std::get<DemoError>(parsed).token, "bad") << c.text;
    }
}

TEST(DemoFileTest, NamedKeys) {
    struct Case {
        const char* token;
        KeyPress press;
    };
    const Case cases[] = {
        {"SPACE", KeyPress::character(' ')}, {"DOT", KeyPress::character('.')},  {"HASH", KeyPress::character('#')},
        {"AT", KeyPress::character('@')},    {"ENTER", KeyPress::character(13)}, {"ESC", KeyPress::character(27)},
        {"TAB", KeyPress::character(9)},     {"BKSP", KeyPress::character(8)},   {"F1", KeyPress::function(1)},
        {"F12", KeyPress::function(12)},     {"UP", KeyPress::extended(0x48)},   {"PGDN", KeyPress::extended(0x51)},
        {"INS", KeyPress::extended(0x52)},   {"DEL", KeyPress::extended(0x53)},  {"HOME", KeyPress::extended(0x47)},
    };
    for (const Case& c : cases) {
        const auto presses = parsePollToken(c.token);
        ASSERT_TRUE(presses.has_value()) << c.token;
        EXPECT_EQ(*presses, std::vector<KeyPress>{c.press}) << c.token;
        // The way back must give the same name, so character 13 is written as ENTER and not as a
        // raw control character that the parser would take for a line end.
        EXPECT_EQ(pollTokenText(*presses), c.token);
    }
}

TEST(DemoFileTest, MalformedTokensNameLineAndToken) {
    struct Case {
        const char* text;
        int line;
        // The token as the error shows it: bytes such as 1B become \x1b, a backslash is doubled,
        // and the 50-digit token is cut to 40 characters plus "...".
        const char* token;
    };
    // Several cases stand just past a limit: @1573040 is one above the largest reading written
    // below, WAIT:86400001 one above the longest wait, and CUT:4294967296 does not fit 32 bits. A
    // wait needs a poll after it before another wait, a cut or the end; the error names the
    // unanswered wait and its own line, even when a later line shows that the poll is lacking.
    // After a cut no further token is allowed.
    const Case cases[] = {
        {"space", 1, "space"},          {". .\n8+", 2, "8+"},          {"+8", 1, "+8"},
        {"8++8", 1, "8++8"},            {"8+.", 1, "8+."},             {"8+@5", 1, "8+@5"},
        {"@", 1, "@"},                  {"@1573040", 1, "@1573040"},   {"@-1", 1, "@-1"},
        {".0", 1, ".0"},                {".x", 1, ".x"},               {".99999999999", 1, ".99999999999"},
        {"F13", 1, "F13"},              {"\n\n\xC3\xA9", 3, "\\xc3\\xa9"}, {"ab", 1, "ab"},
        {"@99999999999999999999999", 1, "@99999999999999999999999"},
        {"8\x1b[2J", 1, "8\\x1b[2J"},   {"a\\b", 1, "a\\\\b"},
        {"12345678901234567890123456789012345678901234567890", 1, "1234567890123456789012345678901234567890..."},
        {"WAIT:", 1, "WAIT:"},            {"WAIT:86400001 8", 1, "WAIT:86400001"},
        {"WAIT:-5 8", 1, "WAIT:-5"},      {"WAIT:5", 1, "WAIT:5"},
        {". WAIT:5\n@3\nWAIT:6 8", 1, "WAIT:5"}, {"8\nWAIT:5 CUT:0", 2, "WAIT:5"},
        {"wait:5 8", 1, "wait:5"},        {"8+WAIT:5", 1, "8+WAIT:5"},
        {"CUT:", 1, "CUT:"},              {"CUT:4294967296", 1, "CUT:4294967296"},
        {"8 CUT:1 .", 1, "."},            {"CUT:1\n@5", 2, "@5"},
        {"CUT:1\nCUT:1", 2, "CUT:1"},
    };
    for (const Case& c : cases) {
        const auto parsed = parseDemo(c.text);
        ASSERT_TRUE(std::holds_alternative<DemoError>(parsed)) << c.text;
        EXPECT_EQ(std::get<DemoError>(parsed).line, c.line) << c.text;
        EXPECT_EQ(std::get<DemoError>(parsed).token, c.token) << c.text;
    }
}

TEST(DemoFileTest, TimeReadingsTakeTheTokensThatStandNext) {
    const auto script = std::get<DemoScript>(parseDemo("@5 . @7 @9 x"));
    DemoReader reader(script);
    EXPECT_EQ(reader.readTimeOfDay(), 5U);
    // The poll has to be taken first: @7 and @9 stand behind it, and only readings that stand next
    // are consumed. Of several in a row, the last one counts.
    EXPECT_NE(reader.nextPoll(), nullptr);
    EXPECT_EQ(reader.readTimeOfDay(), 9U);  // both @7 and @9 stand next
    const auto* presses = reader.nextPoll();
    ASSERT_NE(presses, nullptr);
    EXPECT_EQ(presses->size(), 1U);
    EXPECT_EQ(reader.nextPoll(), nullptr);
}

TEST(DemoFileTest, WrittenDemoReadsBackTheSame) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    DemoWriter writer(file);
    writer.timeOfDay(11);
    for (int i = 0; i < 40; ++i) writer.poll(".");
    writer.poll("8+SPACE");
    writer.poll(".");
    // The largest reading the parser accepts.
    writer.timeOfDay(1573039);
    writer.poll("F10");
    writer.poll(".");
    // Forty single polls come out as one .40, so a run is complete only when something else
    // follows it. finish() closes the last one before the file is read back.
    writer.finish();
    EXPECT_FALSE(writer.failure().has_value());
    std::rewind(file);
    std::string text;
    // The character is kept in an int so that EOF stays distinct from a byte of value 255.
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
    std::fclose(file);

    // Searching for the line leaves open what the writer puts before it.
    EXPECT_NE(text.find("@11 .40 8+SPACE . @1573039 F10 .\n"), std::string::npos) << text;
    const auto script = std::get<DemoScript>(parseDemo(text));
    DemoReader reader(script);
    EXPECT_EQ(reader.readTimeOfDay(), 11U);
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(reader.nextPoll()->empty());
    EXPECT_EQ(reader.nextPoll()->size(), 2U);
}

// A stretch of play as a recording writes it: presses, empty polls and time readings.
void writeSomePlay(DemoWriter& writer) {
    // The modulo keeps readings below the parser's limit. Round 3, for example, gives reading
    // 1569, a poll of 8+SPACE and three empty polls; the changing lengths make a size limit fall
    // at varied places within a token.
    for (std::uint32_t i = 0; i < 3000; ++i) {
        writer.timeOfDay(i * 523 % 1573040);
        writer.poll(i % 3 == 0 ? "8+SPACE" : "F10");
        for (std::uint32_t dot = 0; dot < i % 4; ++dot) writer.poll(".");
    }
    writer.finish();
}

// Binary mode keeps the byte count exact for comparison with a size limit. A file that cannot be
// opened gives an empty string.
std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(DemoWriterTest, AFileThatTakesNothingIsReported) {
    // /dev/full opens normally but refuses writes with ENOSPC. Buffering can delay that error
    // until a flush, so the writer has to notice it by the end of finish().
    std::FILE* file = std::fopen("/dev/full", "w");
    ASSERT_NE(file, nullptr);
    DemoWriter writer(file);
    writeSomePlay(writer);
    std::fclose(file);
    EXPECT_EQ(writer.failure(), "No space left on device");
}

// The file fills up part way (a limit on the file's size stands in for a full disk): the
// failure is reported, and the file holds the recording up to a whole token.
TEST(DemoWriterTest, AFileCutByAFailureEndsWithAWholeToken) {
    const std::string path = testing::TempDir() + "nova-cut-" + std::to_string(::getpid()) + ".demo";
    std::string full;
    {
        // The first run has no limit and gives the complete text to compare with. It is read only
        // after fclose, when the buffered bytes have reached the file.
        std::FILE* file = std::fopen(path.c_str(), "w");
        DemoWriter writer(file);
        writeSomePlay(writer);
        std::fclose(file);
        full = contents(path);
    }
    for (const rlim_t limit : {rlim_t{50}, rlim_t{100}, rlim_t{4000}, rlim_t{4100}, rlim_t{9999}, rlim_t{20000}}) {
        // The limit is set in a child because a process without privileges cannot raise a lowered
        // hard limit again. The child answers through its exit status, and leaves by _exit so that
        // buffers and exit handlers copied from the parent do not run a second time.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // By default this signal would kill the child. Ignored, it lets the write fail with
            // EFBIG, which is the "File too large" the writer must report.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit size{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &size);
            std::FILE* file = std::fopen(path.c_str(), "w");
            DemoWriter writer(file);
            writeSomePlay(writer);
            std::fclose(file);
            ::_exit(writer.failure() == "File too large" ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failure is reported, limit " << limit;

        const std::string cut = contents(path);
        EXPECT_LE(cut.size(), limit);
        EXPECT_EQ(full.compare(0, cut.size(), cut), 0) << "a prefix of the whole recording, limit " << limit;
        // The character after the cut in the full text shows whether a token was split: a cut
        // after 8+SP is followed by A and fails, one after 8+SPACE is followed by a blank. Parsing
        // alone would miss some splits, since @156 from @1569 is still a valid reading.
        EXPECT_TRUE(cut.size() < full.size() && (cut.empty() || cut.back() == '\n' || full[cut.size()] == ' ' ||
                                                 full[cut.size()] == '\n'))
            << "ends with a whole token, limit " << limit;
        EXPECT_TRUE(std::holds_alternative<DemoScript>(parseDemo(cut))) << limit;
    }
    std::remove(path.c_str());
}

TEST(DemoFileTest, WaitsStandBeforeTheirPoll) {
    const auto script = std::get<DemoScript>(parseDemo("@1 WAIT:1500 @3 8 . WAIT:0 .2 9 WAIT:86400000 9"));
    DemoReader reader(script);
    EXPECT_EQ(reader.readTimeOfDay(), 3U);  // the wait stands between the readings, and is passed over
    // One entry for each poll. WAIT:0 is a wait of zero, not an absent one, and it belongs to the
    // first poll of .2 only. Reading the time beforehand must not lose the 1500.
    const std::optional<std::uint32_t> waits[] = {1500, std::nullopt, 0, std::nullopt, std::nullopt, 86400000};
    for (const auto& wait : waits) {
        EXPECT_EQ(reader.waitBeforeNextPoll(), wait);
        EXPECT_NE(reader.nextPoll(), nullptr);
    }
    EXPECT_EQ(reader.waitBeforeNextPoll(), std::nullopt);
    EXPECT_EQ(reader.nextPoll(), nullptr);
}

TEST(DemoFileTest, ACutRecordingEndsAtItsPause) {
    struct Case {
        const char* text;
        std::vector<std::string> events;  // "poll", "pause" and "end" (the pause that ends the run)
    };
    // The cut counts pauses after the last poll, or from the start if there is none. In ". 8 @5
    // CUT:1" the two pauses before the 8 do not count, and the unread @5 makes no difference.
    // CUT:0 ends no pause.
    const Case cases[] = {
        {". 8 CUT:2", {"pause", "poll", "pause", "poll", "pause", "end"}},
        {". 8 @5 CUT:1", {"poll", "pause", "pause", "poll", "end"}},
        {"CUT:3", {"pause", "pause", "end"}},
        {"8 CUT:0", {"pause", "poll", "pause", "pause", "pause"}},  // the next poll ends it
        {"8", {"poll", "pause", "pause"}},
    };
    for (const Case& c : cases) {
        const auto script = std::get<DemoScript>(parseDemo(c.text));
        DemoReader reader(script);
        std::vector<std::string> seen;
        for (const std::string& event : c.events) {
            if (event == "poll") {
                EXPECT_NE(reader.nextPoll(), nullptr) << c.text;
            } else {
                // pauseEndsRun counts its own calls, so it is called exactly once for each pause.
                seen.push_back(reader.pauseEndsRun() ? "end" : "pause");
                EXPECT_EQ(seen.back(), event) << c.text << " at event " << seen.size();
            }
        }
    }
}

TEST(DemoWriterTest, WaitsAndTheCutAreWrittenWhereTheyBelong) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    DemoWriter writer(file);
    writer.poll(".");
    // The wait is held until its poll arrives, so the reading taken in between is written first:
    // @3 WAIT:1500.
    writer.wait(1500);
    writer.timeOfDay(3);
    writer.poll(".");
    // Longer than the parser accepts, so it is written as the maximum, 86400000.
    writer.wait(4000000000U);
    writer.poll("8");
    writer.wait(20);  // the run is cut before this wait's poll
    // The pending wait of 20 has to be dropped: a WAIT followed directly by CUT does not parse.
    writer.finishCut(2);
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
    std::fclose(file);

    EXPECT_NE(text.find("\n. @3 WAIT:1500 . WAIT:86400000 8 CUT:2\n"), std::string::npos) << text;
    const auto parsed = parseDemo(text);
    ASSERT_TRUE(std::holds_alternative<DemoScript>(parsed));
    EXPECT_EQ(std::get<DemoScript>(parsed).cutAfterPauses, 2U);
}

TEST(DemoFileTest, PressesWithoutATokenAreLeftOut) {
    EXPECT_EQ(pollTokenText({}), ".");
    // A poll whose only press has no token still counts as a poll, written as an empty one, so the
    // polls after it keep their places.
    EXPECT_EQ(pollTokenText({KeyPress::character(3)}), ".");
    EXPECT_EQ(pollTokenText({KeyPress::character('5'), KeyPress::character(200), KeyPress::character('#')}), "5+HASH");
}

}  // namespace
}  // namespace nova
