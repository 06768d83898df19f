// The game-over screen: its picture, the continue question and its answers.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/game_over.h"
#include "game/game_state.h"
#include "loop/phase_loop.h"
#include "game_builder.h"
#include "support.h"

namespace nova {
namespace {

using test::rigFor;
using test::screenText;
using test::TraceLog;

// A lost stage-2 game with upgrades, as the crash of its last ship leaves it.
GameState lostGame() {
    // Most of these values differ from a new game's, so a missed reset shows up: stage 2 must
    // become 1 and bullet damage 15 must become 10. The speed of 200 is the one that must survive.
    return support::GameBuilder()
        .speed(200)
        .roster(5)
        .stage(2)
        .rocket(kZettaRocket)
        .weapon("│"_cp, 15)
        .lives(0, 7)
        .duelTally(1)
        .laneSteps({0, 0, 0, 0, 4, 5})
        .kingAt(3, 0)
        .build();
}

TEST(GameOverTest, DrawsThePictureAndTheQuestionOnACleanScreen) {
    // The "n" answers the question, which lets runGameOver return with its screen still in place.
    auto rig = rigFor("n");
    // The odd colour and the leftover text are there to be overwritten: the picture and the texts
    // must set their own colours, and the text at row 20 must be gone.
    rig->console().setColour(PcColour::lightCyan, PcColour::blue);
    rig->console().printAt(20, 60, "left over");
    GameState game = lostGame();
    runGameOver(game, rig->services());
    const Console& console = rig->console();
    const char* const picture[] = {
        " ████ ████ ██ ██ ███    █████ █ █ ███ ████  ",
        " █    █  █ █ █ █ █      █   █ █ █ █   █   █ ",
        " █    ████ █   █ ███    █   █ █ █ ███ ████  ",
        " █ ██ █  █ █   █ █      █   █ █ █ █   █   █ ",
        " █  █ █  █ █   █ █      █   █ █ █ █   █   █ ",
        " ████ █  █ █   █ ███    █████  █  ███ █   █ ",
    };
    // The picture fills rows 5 to 10 from column 10, each row 44 glyphs wide, blanks included, so
    // its background is checked as well.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(screenText(console, 5 + i, 10, 44), picture[i]);
        EXPECT_EQ(test::spanAttribute(console, 5 + i, 10, 44), test::attributeOf(14, 2));
    }
    EXPECT_EQ(screenText(console, 12, 10, 36), "   YOU HAVE FAILED YOUR MISSION !!!!");
    EXPECT_EQ(screenText(console, 15, 10, 23), "         CONTINUE (Y/N)");
    EXPECT_EQ(test::spanAttribute(console, 12, 10, 36), test::attributeOf(7, 0));
    EXPECT_EQ(test::spanAttribute(console, 15, 10, 23), test::attributeOf(7, 0));
    EXPECT_EQ(screenText(console, 20, 60, 9), "         ");
}

// One key script with the phase it must lead to, the key text left in the game state, and whether
// a beep is traced.
struct AnswerCase {
    const char* keys;
    Phase next;
    std::string answer;
    bool beep;
};

TEST(GameOverTest, OnlyYesAndNoAnswerTheQuestion) {
    // Letter case does not change the outcome but is kept in game.key. In the fifth case every
    // entry before "y" is passed over; in the last, "n" comes before "y" within one group and
    // decides.
    const AnswerCase cases[] = {
        {"y", Phase::newGameSetup, "y", false},
        {"Y", Phase::newGameSetup, "Y", false},
        {"n", Phase::end, "n", true},
        {"N", Phase::end, "N", true},
        {". ENTER SPACE 5 x .3 F5 UP y", Phase::newGameSetup, "y", false},
        {"ENTER+n+y . .", Phase::end, "n", true},
    };
    for (const AnswerCase& c : cases) {
        auto rig = rigFor(c.keys);
        TraceLog trace;
        rig->setObserver(&trace);
        GameState game = lostGame();
        EXPECT_EQ(runGameOver(game, rig->services()), c.next) << c.keys;
        EXPECT_EQ(game.key, c.answer) << c.keys;
        // The whole trace is compared, so an unexpected extra event fails as well as a missing
        // beep.
        EXPECT_EQ(trace.lines, c.beep ? std::vector<std::string>{"beep"} : std::vector<std::string>{}) << c.keys;
    }
}

TEST(GameOverTest, OtherKeysLeaveTheScreenWaiting) {
    // None of these keys is an answer, so the screen waits until the script is used up and the run
    // ends with keys.
    auto rig = rigFor("x ENTER 5");
    TraceLog trace;
    rig->setObserver(&trace);
    GameState game = lostGame();
    EXPECT_EQ(test::runUntilEnd([&] { runGameOver(game, rig->services()); }), EndReason::keys);
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_EQ(screenText(rig->console(), 15, 10, 23), "         CONTINUE (Y/N)");
    // The lost game is still untouched: resetting the lives belongs to the new game's setup, which
    // has not run.
    EXPECT_EQ(game.lives, 0);
}

TEST(GameOverTest, ContinueStartsANewGameWithItsStartingValuesAtTheSameSpeed) {
    auto rig = rigFor("y .");
    TraceLog trace;
    rig->setObserver(&trace);
    GameState game = lostGame();
    Phase phase = Phase::gameOver;
    // Each call runs the current phase and returns the next, so gameOver, newGameSetup and
    // stageScreen run, while meteorField is merely reached. The checks below therefore see the
    // state before any play.
    for (const Phase expected : {Phase::newGameSetup, Phase::stageScreen, Phase::meteorField}) {
        phase = runPhase(phase, game, rig->services());
        // An assert, because a wrong phase here would make the following calls run something else.
        ASSERT_EQ(phase, expected);
    }
    EXPECT_EQ(game.speedUnit, 200);
    EXPECT_EQ(game.roster, startingRoster());
    EXPECT_EQ(game.shipSprite, kAlphaRocket);
    EXPECT_EQ(game.bulletGlyph, "!");
    EXPECT_EQ(game.bulletDamage, 10);
    EXPECT_EQ(game.lives, 3);
    EXPECT_EQ(game.thunder, 3);
    EXPECT_EQ(game.stage, 1);
    EXPECT_EQ(game.waveCount, 0);
    EXPECT_EQ(game.duelTally, 0);
    // Just the first lane changes, from 0 to 1; the last two keep the lost game's 4 and 5.
    EXPECT_EQ(game.laneStep, (std::array<int, kLaneCount>{1, 0, 0, 0, 4, 5}));
    EXPECT_EQ(game.kingX, 3);
    // Yes leaves no beep, so the trace begins with the new game's seed, followed by the two banner
    // pauses.
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"seed 00000000", "pause 5", "pause 5"})) << "stage-1 banners";
    EXPECT_EQ(screenText(rig->console(), 2, 42, 12), " STAGE :  1 ");
    // One rocket is drawn for each of the three lives, with a blank after each.
    EXPECT_EQ(screenText(rig->console(), 10, 43, 12), "▄░▄ ▄░▄ ▄░▄ ");
    EXPECT_EQ(screenText(rig->console(), 11, 42, 12), "ALPHA ROCKET");
}

}  // namespace
}  // namespace nova
