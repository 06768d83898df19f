// The title and stage screens, cell by cell, as a headless replay draws them.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "game/game_state.h"
#include "game/phase.h"
#include "game/stage_screen.h"
#include "game/start.h"
#include "support.h"

namespace nova {
namespace {

// The screen a test expects, written with the texts as the player sees them.
class ExpectedScreen {
public:
    ExpectedScreen() {
        // Every cell starts as a light grey blank on black, so a cell that no test puts text in is
        // still compared, and stray output there fails the match.
        for (auto& row : cells_) row.fill({" ", 0x07});
    }
    // Row and column count from 1, as in Console::cell. Later calls overwrite earlier ones, and
    // text doesn't wrap, so it must end by column 80.
    void put(int row, int column, std::string_view utf8, int attribute) {
        std::size_t i = 0;
        while (i < utf8.size()) {
            // The lead byte gives the length of a character: ASCII takes one byte, 110xxxxx two,
            // and anything else counts as three. The block █ is E2 96 88, so its three bytes fill
            // one cell. Four-byte characters are not handled and must stay out of the expected
            // texts.
            const std::size_t length = (utf8[i] & 0x80) == 0 ? 1 : (utf8[i] & 0xE0) == 0xC0 ? 2 : 3;
            cells_[row - 1][column - 1] = {std::string(utf8.substr(i, length)), attribute};
            i += length;
            ++column;
        }
    }
    void expectMatches(const Console& console) const {
        int mismatches = 0;
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                const auto& want = cells_[row - 1][column - 1];
                const Cell& got = console.cell(row, column);
                if (cp437ToUtf8(got.glyph) == want.glyph && got.attribute == want.attribute) continue;
                // Only the first ten differences are printed, but all are counted, so a shifted
                // screen doesn't bury the log under up to 2000 messages.
                if (++mismatches <= 10)
                    ADD_FAILURE() << "cell (" << row << ", " << column << "): got '" << cp437ToUtf8(got.glyph) << "' "
                                  << int{got.attribute} << ", want '" << want.glyph << "' " << want.attribute;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }

private:
    // The glyph is a string because one console character can take several bytes in UTF-8.
    struct Want {
        std::string glyph;
        int attribute;
    };
    std::array<std::array<Want, 80>, 25> cells_;
};

const char* const kLogoRows[] = {
    " ▄  ▄ ▄▄▄ ▄ ▄ ▄▄▄   ▄▄▄ ▄▄▄ ▄▄▄ ▄▄▄ ",
    " █▀▄█ █ █ █ █ █▄█ ▄ █ ▄ █▄█  █  █▄  ",
    " █  █ █▄█ ▀▄▀ █ █   █▄█ █ █  █  █▄▄ ",
};

TEST(TitleScreenTest, DrawsLogoMottoAndSpeedChoice) {
    auto rig = test::rigFor("@11");
    test::TraceLog log;
    rig->setObserver(&log);
    GameState game;
    // The script holds no key press, so the title screen is left waiting and the run ends for want
    // of keys, with the finished screen still on the console.
    EXPECT_EQ(test::runUntilEnd([&] { runTitle(game, rig->services()); }), EndReason::keys);

    ExpectedScreen want;
    want.put(4, 12, kLogoRows[0], 0x0E);
    want.put(5, 12, kLogoRows[1], 0x0C);
    want.put(6, 12, kLogoRows[2], 0x04);
    want.put(7, 12, "   A SPACESHIP WITH BRAVE SOLDIERS  ", 0x0F);
    want.put(17, 12, " PRESS NUMLOCK TO ACTIVATE KEY (1-9)", 0x07);
    want.put(9, 15, " SETUP : ENTER SPEED (1-9)  ", 0x0F);
    want.put(10, 15, " 1-SLOWEST      9-FASTEST             386DX-CHOOSE 8", 0x0F);
    want.put(11, 15, "                                      PENTIUM-CHOOSE 1", 0x0F);
    want.expectMatches(rig->console());
    EXPECT_EQ(log.lines, std::vector<std::string>{"seed 3f1aab91"});
}

TEST(TitleScreenTest, OnlyDigitsOneToNineChooseASpeed) {
    struct Case {
        const char* keys;
        int speedUnit;
    };
    // A higher digit gives a smaller speed unit. The last row feeds in other keys first; they must
    // all be passed over, so that only the final 9 counts and gives 100.
    const Case cases[] = {{"1", 4000}, {"2", 3000}, {"3", 2500}, {"4", 2000}, {"5", 1500},
                          {"6", 900},  {"7", 400},  {"8", 200},  {"9", 100},
                          {"0 C a ENTER SPACE F5 UP DOT . 9", 100}};
    for (const Case& c : cases) {
        auto rig = test::rigFor(c.keys);
        GameState game;
        // Starts as a phase the test doesn't expect, so a title screen that ends without returning
        // fails the check below.
        Phase next = Phase::end;
        test::runUntilEnd([&] { next = runTitle(game, rig->services()); });
        EXPECT_EQ(next, Phase::newGameSetup) << c.keys;
        EXPECT_EQ(game.speedUnit, c.speedUnit) << c.keys;
    }
}

TEST(NewGameSetupTest, StartingValuesAndFunctionKeyTexts) {
    auto rig = test::rigFor("@11 F10+F5+F9 .4");
    GameState game;
    // Chosen before setup and checked again after it: setup must keep the speed picked on the
    // title screen while it resets the rest.
    game.speedUnit = 900;
    game.waveCount = 0;
    EXPECT_EQ(runNewGameSetup(game, rig->services()), Phase::stageScreen);
    EXPECT_EQ(game.roster, startingRoster());
    EXPECT_EQ(game.shipSprite, kAlphaRocket);
    EXPECT_EQ(game.bulletGlyph, "!");
    EXPECT_EQ(game.bulletDamage, 10);
    EXPECT_EQ(game.shipRow, 18);
    EXPECT_EQ(game.shipCol, 23);
    EXPECT_EQ(game.laneStep[laneA], 1);
    EXPECT_EQ(game.lives, 3);
    EXPECT_EQ(game.thunder, 3);
    EXPECT_EQ(game.stage, 1);
    EXPECT_EQ(game.speedUnit, 900);
    // The same number that the title test finds traced as the seed for the same @11.
    EXPECT_EQ(rig->services().pacing.randomState(), 0x3f1aab91U);

    Keyboard& keys = rig->services().keyboard;
    std::string got;
    // Three function keys in the script yield five characters, so this also shows that setup has
    // given the keys their texts.
    for (int i = 0; i < 5; ++i) got += keys.pollKey();
    EXPECT_EQ(got, "░▒▓█▀"_cp);
}

// The frame, the panel and the ship as the stage screen leaves them.
ExpectedScreen stageScreen(int stage, int lives, int thunder, const char* sprite, const char* rocket) {
    ExpectedScreen want;
    want.put(3, 10, "████████████████████████████", 0x1B);
    // The frame's inside is blank but blue, so these spaces matter: the attribute is compared as
    // well as the glyph. The ship is put on top of them further down.
    for (int row = 4; row <= 19; ++row) want.put(row, 10, "█                          █", 0x1B);
    want.put(20, 10, "████████████████████████████", 0x1B);
    want.put(2, 42, " STAGE : " + numberText(stage), 0x0E);
    want.put(4, 42, kLogoRows[0], 0x0E);
    want.put(5, 42, kLogoRows[1], 0x0C);
    want.put(6, 42, kLogoRows[2], 0x04);
    want.put(7, 42, "   A SPACESHIP WITH BRAVE SOLDIERS  ", 0x0F);
    const char* const help[] = {
        "      8      SHOT (SPASI)              ", "      █      ░▒▓░▒▓░▒░▒▓               ",
        " 4 ▄▄▄█▄▄▄ 6                           ", "      █      THUNDER (5)               ",
        "      ▀       ███ (1X)                 ", "      2                                "};
    for (int i = 0; i < 6; ++i) want.put(16 + i, 42, help[i], 0x1F);
    // The autoshot texts replace part of the help rows just drawn, which reach from column 42 to
    // 80, so they have to come after the loop.
    want.put(18, 67, " 5 AUTOSHOTS", 0x1C);
    want.put(19, 67, " DEACTIVATED", 0x1E);
    // Icons stand four columns apart, three for the sprite and one for the gap: three lives give
    // columns 43, 47 and 51.
    for (int i = 1; i <= lives; ++i) want.put(10, 43 + 4 * (i - 1), sprite, 0x1B);
    want.put(9, 42, "SPACE LIFE:      THUNDER: " + numberText(thunder), 0x0E);
    want.put(11, 42, rocket, 0x0F);
    want.put(18, 23, sprite, 0x1B);
    return want;
}

TEST(StageScreenTest, FreshStageOneShowsBothBannersThenThePanel) {
    auto rig = test::rigFor("");
    test::TraceLog log;
    rig->setObserver(&log);
    GameState game;
    runNewGameSetup(game, rig->services());
    game.speedUnit = 4000;
    EXPECT_EQ(runStageScreen(game, rig->services()), Phase::meteorField);
    // The whole screen is compared, so any remnant of the banners inside the frame would show up
    // as a mismatch.
    stageScreen(1, 3, 3, "▄░▄", "ALPHA ROCKET").expectMatches(rig->console());
    EXPECT_EQ(log.lines, (std::vector<std::string>{"seed 00000000", "pause 5", "pause 5"}));
}

// The screen at each banner pause, from the dump of a whole headless run.
TEST(StageScreenTest, BannersBlinkDuringTheirPauses) {
    std::vector<std::string> dumps;
    std::string current;
    const TextSink sink = [&](std::string_view text) { dumps.emplace_back(text); };
    auto script = std::get<DemoScript>(parseDemo("@0 1"));
    runHeadless(std::move(script), {false, true}, sink);
    ASSERT_EQ(dumps.size(), 3U);  // two pauses, then the final screen
    const auto rowOf = [](const std::string& dump, int row) {
        std::size_t start = 0;
        for (int i = 0; i < row; ++i) start = dump.find('\n', start) + 1;
        return dump.substr(start, dump.find('\n', start) - start);
    };
    // Row 10 of the first dump: "STAGE  1 " in 12 on 1 inside the frame.
    EXPECT_NE(rowOf(dumps[0], 10).find("█         STAGE  1         █"), std::string::npos);
    EXPECT_NE(rowOf(dumps[0], 11).find("█        GET READY !       █"), std::string::npos);
    // Attributes take two hex digits per cell. The G of GET READY ! is in column 19, so its digits
    // start at 2 * 18 = 36, and 11 characters take 22 digits. 9b is the frame's 1b with the blink
    // bit 80 set.
    EXPECT_EQ(rowOf(dumps[0], 26 + 11).substr(36, 22), "9b9b9b9b9b9b9b9b9b9b9b");
    // By the second pause the stage banner has gone and only GET READY ! is left.
    EXPECT_EQ(rowOf(dumps[1], 10).find("STAGE"), std::string::npos);
    EXPECT_NE(rowOf(dumps[1], 11).find("GET READY !"), std::string::npos);
}

TEST(StageScreenTest, StageTwoShowsOneBannerAndAfterACrashNone) {
    struct Case {
        int stage, laneAStep, waveCount;
        std::vector<std::string> pauses;
    };
    // A lane step of 0 gives no banner at either stage. The last row shows that a step of 1 isn't
    // enough by itself: with the wave count at 4 there is no pause either.
    const Case cases[] = {{2, 1, 0, {"pause 5"}}, {1, 0, 3, {}}, {2, 0, 12, {}}, {1, 1, 4, {}}};
    for (const Case& c : cases) {
        auto rig = test::rigFor("");
        test::TraceLog log;
        rig->setObserver(&log);
        GameState game;
        game.stage = c.stage;
        game.laneStep[laneA] = c.laneAStep;
        game.waveCount = c.waveCount;
        game.lives = 1;
        game.thunder = 5;
        game.shipSprite = kSuperRocket;
        // Away from the start position on purpose, so the checks for 18 and 23 prove that the
        // stage screen moves the ship back.
        game.shipRow = 7;
        game.shipCol = 30;
        game.speedUnit = 100;
        // Setup isn't run here, so the test itself clears the console to the light grey on black
        // that ExpectedScreen assumes for untouched cells.
        rig->console().setColour(PcColour::lightGrey, PcColour::black);
        rig->console().clearScreen();
        runStageScreen(game, rig->services());
        EXPECT_EQ(log.lines, c.pauses) << c.stage;
        EXPECT_EQ(game.shipRow, 18);
        EXPECT_EQ(game.shipCol, 23);
        stageScreen(c.stage, 1, 5, "▐_▌", "SUPER ROCKET").expectMatches(rig->console());
    }
}

TEST(StageScreenTest, ShipIconsOnePerLife) {
    auto rig = test::rigFor("");
    GameState game;
    game.stage = 2;
    game.lives = 7;
    game.shipSprite = kZettaRocket;
    runStageScreen(game, rig->services());
    // The seventh icon starts at column 67, well past the three a new game shows.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(test::screenText(rig->console(), 10, 43 + 4 * i, 3), "▐▄▌") << i;
    EXPECT_EQ(test::screenText(rig->console(), 11, 42, 12), "ZETTA ROCKET");
}

}  // namespace
}  // namespace nova
