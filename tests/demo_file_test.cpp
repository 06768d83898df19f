#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/demo_file.h"
#include "support.h"

namespace nova {
namespace {

// Every poll the reader hands out, written back as its token.
std::vector<std::string> pollTokens(const DemoScript& script) {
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
    EXPECT_EQ(DemoReader(script).readTimeOfDay(), 11U);
    EXPECT_EQ(pollTokens(script), (std::vector<std::string>{".", ".", ".", ".", "8+8+SPACE", "F10", "~", "!", "z",
                                                             "PLUS+DOT"}));
}

TEST(DemoFileTest, RunsOfTheSamePollAreOneItem) {
    const auto script = std::get<DemoScript>(parseDemo(". .3 . 8 8 .2 @5 . 9+9 9+9 9"));
    // Five empty polls, two 8s, two empty, the time, one empty, two 9+9s, one 9.
    ASSERT_EQ(script.items.size(), 7U);
    const std::uint32_t numbers[] = {5, 2, 2, 5, 1, 2, 1};
    for (std::size_t i = 0; i < script.items.size(); ++i) EXPECT_EQ(script.items[i].number, numbers[i]) << i;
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
        EXPECT_EQ(pollTokenText(*presses), c.token);
    }
}

TEST(DemoFileTest, MalformedTokensNameLineAndToken) {
    struct Case {
        const char* text;
        int line;
        const char* token;
    };
    const Case cases[] = {
        {"space", 1, "space"},          {". .\n8+", 2, "8+"},          {"+8", 1, "+8"},
        {"8++8", 1, "8++8"},            {"8+.", 1, "8+."},             {"8+@5", 1, "8+@5"},
        {"@", 1, "@"},                  {"@1573040", 1, "@1573040"},   {"@-1", 1, "@-1"},
        {".0", 1, ".0"},                {".x", 1, ".x"},               {".99999999999", 1, ".99999999999"},
        {"F13", 1, "F13"},              {"\n\n\xC3\xA9", 3, "\\xc3\\xa9"}, {"ab", 1, "ab"},
        {"@99999999999999999999999", 1, "@99999999999999999999999"},
        {"8\x1b[2J", 1, "8\\x1b[2J"},   {"a\\b", 1, "a\\\\b"},
        {"12345678901234567890123456789012345678901234567890", 1, "1234567890123456789012345678901234567890..."},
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
    writer.timeOfDay(1573039);
    writer.poll("F10");
    writer.poll(".");
    writer.finish();
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
    std::fclose(file);

    EXPECT_NE(text.find("@11 .40 8+SPACE . @1573039 F10 .\n"), std::string::npos) << text;
    const auto script = std::get<DemoScript>(parseDemo(text));
    DemoReader reader(script);
    EXPECT_EQ(reader.readTimeOfDay(), 11U);
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(reader.nextPoll()->empty());
    EXPECT_EQ(reader.nextPoll()->size(), 2U);
}

TEST(DemoFileTest, PressesWithoutATokenAreLeftOut) {
    EXPECT_EQ(pollTokenText({}), ".");
    EXPECT_EQ(pollTokenText({KeyPress::character(3)}), ".");
    EXPECT_EQ(pollTokenText({KeyPress::character('5'), KeyPress::character(200), KeyPress::character('#')}), "5+HASH");
}

}  // namespace
}  // namespace nova
