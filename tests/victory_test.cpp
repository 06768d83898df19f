// The victory ending and the replay set-up, played on a headless rig from the state that a
// won stage 2 leaves behind.
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/stage_screen.h"
#include "game/victory.h"
#include "loop/phase_loop.h"
#include "game_builder.h"
#include "support.h"

namespace nova {
namespace {

using test::attributeOf;
using test::rigFor;
using test::runUntilEnd;
using test::screenText;
using test::spanAttribute;

// Stage 2 won with upgrades taken, after a game started with speed key "7".
GameState stageTwoWon() {
    // The values differ from those the replay set-up writes, so the later checks can tell a reset
    // field from a kept one: speed 400 must fall to 350, damage 25 to 20 and lives 4 to 1, while
    // the king's 7 and the bomb steps 4, 5, 6 must survive.
    return support::GameBuilder()
        .speed(400)
        .roster(10)
        .stage(2)
        .rocket(kZettaRocket)
        .shipAt(4, 30)
        .weapon("│"_cp, 25)
        .lives(4, 0)
        .duelTally(2)
        .laneSteps({6, 6, 6, 6, 6, 6})
        .kingAt(7, 0)
        .bombSteps({4, 5, 6})
        .bulletFlying()
        .build();
}

// Light cyan on blue: the foreground 11 sits in the low four bits and the background 1 counts 16,
// which makes 27.
constexpr int kPanelAttribute = 11 + 16 * 1;

// The script runs out while the story panel is still waiting, so the run ends with EndReason::keys
// and the screen stays as the panel left it.
TEST(Victory, TheStoryPanelWaitsForAnyKey) {
    auto rig = rigFor(".4");
    Console& console = rig->console();
    // Coloured text is put on row 21 first, so that the blank grey-on-black row checked below
    // proves a clearing and not just a row nobody wrote to.
    console.setColour(PcColour::yellow, PcColour::green);
    console.printAt(21, 42, "LEFT FROM THE BATTLE");
    GameState game = stageTwoWon();
    EXPECT_EQ(runUntilEnd([&] { runVictory(game, rig->services()); }), EndReason::keys);
    const std::vector<std::pair<int, std::string>> rows = {
        {3, "████████████████████████████"},  {4, "█                          █"},
        {5, "█ AFTER THIS LONG BATTLE   █"},  {9, "█ CAN BE DESTROYED .       █"},
        {12, "█ THE NEXT CHALLANGE OF    █"}, {13, "█ NOVA-GATE 2 !!!          █"},
        {14, "█             THE CAPTAIN  █"}, {15, "█                          █"},
        {16, "████████████████████████████"},
    };
    for (const auto& [row, text] : rows) EXPECT_EQ(screenText(console, row, 10, 28), text) << "row " << row;
    // Takes in all fourteen rows, also 6 to 8, 10 and 11, whose text the list above leaves out.
    for (int row = 3; row <= 16; ++row) EXPECT_EQ(spanAttribute(console, row, 10, 28), kPanelAttribute) << row;
    EXPECT_EQ(screenText(console, 21, 42, 20), std::string(20, ' '));
    EXPECT_EQ(spanAttribute(console, 21, 1, 80), attributeOf(7, 0));
    // These are the sixteen columns where "CONTINUE ? (Y/N)" appears later; they must be blank
    // until a key has closed the panel.
    EXPECT_EQ(screenText(console, 18, 19, 16), std::string(16, ' '));
}

TEST(Victory, AnswersToTheQuestion) {
    struct Case {
        const char* keys;
        Phase next;
        std::vector<std::string> sounds;
    };
    // The trace line of the ending's music, expected once whatever the answer; only a yes adds a
    // beep after it.
    const std::string tune = "music \"dde CDE GAB\"";
    // The key that closes the story panel answers nothing, not even "Y" or "N".
    const Case cases[] = {
        {"N Y", Phase::replaySetup, {tune, "beep"}},
        {"x . y", Phase::replaySetup, {tune, "beep"}},
        {"Y N", Phase::end, {tune}},
        {"SPACE a 5 ENTER UP F10 0 .2 n", Phase::end, {tune}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        auto rig = rigFor(c.keys);
        test::TraceLog trace;
        rig->setObserver(&trace);
        GameState game = stageTwoWon();
        // Starts as a phase that no case expects, so a run cut short before the assignment fails
        // the check on the next phase.
        Phase next = Phase::title;
        // EndReason::quit, unlike the keys of the test above, shows that the phase returned by
        // itself on its answer instead of running out of script.
        EXPECT_EQ(runUntilEnd([&] { next = runPhase(Phase::victory, game, rig->services()); }), EndReason::quit);
        EXPECT_EQ(next, c.next);
        EXPECT_EQ(trace.lines, c.sounds);
    }
}

TEST(Victory, NoLeavesTheCreditsAndTheQuestionOnScreen) {
    auto rig = rigFor("x N");
    Console& console = rig->console();
    GameState game = stageTwoWon();
    ASSERT_EQ(runVictory(game, rig->services()), Phase::end);
    const std::vector<std::pair<int, std::string>> rows = {
        {3, "████████████████████████████"},  {4, "█                          █"},
        {5, "█ NOVA-GATE                █"},  {6, "█ ALL RIGHTS RESERVED      █"},
        {7, "█ PROGRAM : NOVA-GATE TEAM █"},  {8, "█ SPECIAL THANKS TO :      █"},
        {9, "█   ALL BRAVE PILOTS       █"},  {10, "█   EVERY SOLDIER ON BOARD █"},
        {11, "█   THE TEST CREW          █"}, {12, "█   AND YOU, THE PLAYER    █"},
        {13, "█                          █"}, {14, "█        THANK YOU !       █"},
        {15, "█                          █"}, {16, "████████████████████████████"},
    };
    for (const auto& [row, text] : rows) EXPECT_EQ(screenText(console, row, 10, 28), text) << "row " << row;
    EXPECT_EQ(spanAttribute(console, 14, 11, 8), kPanelAttribute);
    // "THANK YOU !" has eleven characters from column 19, but the yellow runs for twelve, to the
    // blank at column 30. The panel's own colour resumes at column 31 and includes the right
    // border at 37.
    EXPECT_EQ(spanAttribute(console, 14, 19, 12), attributeOf(14, 1));
    EXPECT_EQ(spanAttribute(console, 14, 31, 7), kPanelAttribute);
    EXPECT_EQ(screenText(console, 18, 19, 16), "CONTINUE ? (Y/N)");
    EXPECT_EQ(spanAttribute(console, 18, 19, 16), attributeOf(15, 1));
    // The answer stays in the game's state as it was typed, here a capital.
    EXPECT_EQ(game.key, "N");
}

TEST(ReplaySetup, StartsStageOneWithTheSuperRocketAndKeepsTheRest) {
    // The set-up must leave F10 unread: the poll at the end of the test takes it and expects the
    // first character of the text assigned to that key.
    auto rig = rigFor("@11 F10");
    test::TraceLog trace;
    rig->setObserver(&trace);
    rig->services().keyboard.setFunctionKey(10, "░▒▓"_cp);  // as the new game gave it
    // Gives the set-up something to wipe, so that the blank screen checked below means something.
    rig->console().printAt(10, 20, "STAGE 2");
    GameState game = stageTwoWon();
    ASSERT_EQ(runPhase(Phase::replaySetup, game, rig->services()), Phase::stageScreen);

    EXPECT_EQ(game.roster, startingRoster());
    EXPECT_EQ(game.duelTally, 0);
    EXPECT_EQ(game.shipSprite, kSuperRocket);
    EXPECT_EQ(game.shipRow, 18);
    EXPECT_EQ(game.shipCol, 23);
    EXPECT_EQ(game.bulletGlyph, "^");
    EXPECT_EQ(game.bulletDamage, 20);
    // Only lane A goes back to 1; lane B keeps its upgraded 6, as checked further down.
    EXPECT_EQ(game.laneStep[laneA], 1);
    EXPECT_EQ(game.speedUnit, 350);
    EXPECT_EQ(game.lives, 1);
    EXPECT_EQ(game.stage, 1);
    EXPECT_EQ(game.bulletActive, 0);
    EXPECT_EQ(game.thunder, 5);
    EXPECT_EQ(game.waveCount, 0);
    // Kept from the game before.
    EXPECT_EQ(game.laneStep[laneB], 6);
    EXPECT_EQ(game.bombStep, (std::array<int, kBombCount>{4, 5, 6}));
    EXPECT_EQ(game.kingX, 7);
    EXPECT_EQ(game.fireLatch, 1);

    // One new seeding is all the set-up leaves in the trace: no sound and no pause.
    EXPECT_EQ(trace.lines, std::vector<std::string>{"seed 3f1aab91"});
    for (int row = 1; row <= Console::kRows; ++row) {
        EXPECT_EQ(screenText(rig->console(), row, 1, 80), std::string(80, ' '));
        EXPECT_EQ(spanAttribute(rig->console(), row, 1, 80), attributeOf(7, 0));
    }
    // The function keys keep their texts.
    EXPECT_EQ(rig->services().keyboard.pollKey(), "░"_cp);
}

// Speed key "9" gives 100 steps a unit: the first replay runs with 50, the second with 0,
// where the stage screen's banners still pause but no time passes.
TEST(ReplaySetup, EachReplayLowersTheSpeedUntilPausesWaitForNothing) {
    struct Case {
        int replays;
        int speedUnit;
        bool timePasses;
    };
    const Case cases[] = {
        {1, 50, true},
        {2, 0, false},
        {3, -50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replays);
        auto rig = rigFor("");
        test::TraceLog trace;
        rig->setObserver(&trace);
        GameState game = stageTwoWon();
        // Replaces the builder's 400. Each pass of the loop takes off 50 with no floor at zero, so
        // three replays give 100 - 150 = -50.
        game.speedUnit = 100;
        for (int i = 0; i < c.replays; ++i) runReplaySetup(game, rig->services());
        EXPECT_EQ(game.speedUnit, c.speedUnit);

        // Drops the lines logged by the set-ups, so that only the stage screen's own are compared.
        trace.lines.clear();
        const auto before = rig->services().clock.now();
        EXPECT_EQ(runStageScreen(game, rig->services()), Phase::meteorField);
        // The trace gives a pause in units, so both lines read the same at every speed; only the
        // clock shows whether the units lasted any time.
        EXPECT_EQ(trace.lines, (std::vector<std::string>{"pause 5", "pause 5"}));
        EXPECT_EQ(rig->services().clock.now() > before, c.timePasses);
    }
}

}  // namespace
}  // namespace nova
