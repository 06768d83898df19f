// Team selection: the General's battle screen, the three picks, side A's copies, the
// commanders' line-up, the tune and the contestants table.
#include <string>
#include <vector>

#include "battle/team_selection.h"
#include "game_builder.h"
#include "support.h"

namespace nova {
namespace {

using test::attributeOf;
using test::runUntilEnd;
using test::spanAttribute;

struct SelectionRig : test::SeededRig {
    SelectionRig(const std::string& demo, int stage) : SeededRig(demo) {
        // The built game replaces the whole state, giving the starting roster and the stage that
        // decides which commanders appear.
        game = support::GameBuilder().roster().stage(stage).build();
    }
    EndReason select() { return runUntilEnd([&] { selectTeams(game, rig->services()); }); }
};

TEST(BattleSelectionTest, PicksTakeThreeDifferentWarriorsAndDropOtherKeysSilently) {
    struct Case { const char* demo; std::array<const char*, 3> picks; };
    // Keys outside 1 to 5 and warriors already picked are dropped, so 3 3 3 1 5 gives 3, 1 and 5.
    // In the second script .3 is no press of 3, or 3 would be among the picks.
    const Case cases[] = {
        {"@0 3 3 3 1 5", {"3", "1", "5"}},
        {"@0 0 6 9 A y SPACE ENTER UP F10 . 2 2 .3 4 4 2 1", {"2", "4", "1"}},
        {"@0 5+4+3 . .", {"5", "4", "3"}},  // three presses before one poll
    };
    // The same list is expected from all three scripts, though they press different numbers of
    // keys, so a tone for a dropped key would show up as an extra line.
    const std::vector<std::string> sounds = {"tone 100 1", "tone 400 1", "tone 500 1", "tone 900 1",
                                             "tone 950 1", "tone 1900 2", "music \"T100 O3 EEDCD\""};
    for (const Case& c : cases) {
        SelectionRig selection(c.demo, 1);
        EXPECT_EQ(selection.select(), EndReason::quit) << c.demo;
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(selection.game.pickKeys[i], c.picks[i]) << c.demo;
            // Keys count from 1 and the roster from 0, so key 4 means index 3, OSKAR.
            const std::size_t warrior = static_cast<std::size_t>(c.picks[i][0] - '1');
            EXPECT_EQ(selection.game.sideA[i], selection.game.roster[warrior]);
            EXPECT_EQ(selection.text(16 + static_cast<int>(i), 47, 5), std::string(kStartingRoster[warrior].name));
        }
        EXPECT_EQ(selection.trace.lines, sounds) << c.demo;
        // Picking fills side A with the warriors' values and must leave the roster itself as it
        // started.
        EXPECT_EQ(selection.game.roster, startingRoster());
    }
}

TEST(BattleSelectionTest, NothingOnTheScreenChangesDuringThePicks) {
    // Both runs stop for want of keys, one at the first pick and the other at the third: 4 and 1
    // are taken, 7 and the second 4 are dropped.
    SelectionRig none("@0", 1);
    SelectionRig two("@0 4 7 4 1 .", 1);
    EXPECT_EQ(none.select(), EndReason::keys);
    EXPECT_EQ(two.select(), EndReason::keys);
    // Shows that two picks were really taken; without it the equal hashes could come from a run
    // that ignored every key.
    EXPECT_EQ(two.game.pickKeys[1], "1");
    EXPECT_EQ(two.rig->console().hash(), none.rig->console().hash());
}

TEST(BattleSelectionTest, LineUpsRotateTheStagesCommanders) {
    struct Case { int stage; int reading; int enemyOrder; std::array<Commander, 3> sideB; };
    // Each line-up moves the last commander to the front: VOKRA, HALVERN, T.GRUN becomes T.GRUN,
    // VOKRA, HALVERN. Stage 2 turns its own three the same way, and readings 0, 4 and 22 give
    // line-ups 1, 2 and 3 in both stages.
    const Case cases[] = {
        {1, 0, 1, {{{"VOKRA  ", 100, 30}, {"HALVERN", 40, 20}, {"T.GRUN ", 180, 10}}}},
        {1, 4, 2, {{{"T.GRUN ", 180, 10}, {"VOKRA  ", 100, 30}, {"HALVERN", 40, 20}}}},
        {1, 22, 3, {{{"HALVERN", 40, 20}, {"T.GRUN ", 180, 10}, {"VOKRA  ", 100, 30}}}},
        {2, 0, 1, {{{"MASTER ", 180, 25}, {"MICRO  ", 80, 30}, {"MACRO  ", 30, 50}}}},
        {2, 4, 2, {{{"MACRO  ", 30, 50}, {"MASTER ", 180, 25}, {"MICRO  ", 80, 30}}}},
        {2, 22, 3, {{{"MICRO  ", 80, 30}, {"MACRO  ", 30, 50}, {"MASTER ", 180, 25}}}},
    };
    for (const Case& c : cases) {
        SelectionRig selection("@" + std::to_string(c.reading) + " 1 2 3", c.stage);
        EXPECT_EQ(selection.select(), EndReason::quit);
        EXPECT_EQ(selection.game.enemyOrder, c.enemyOrder) << "stage " << c.stage;
        EXPECT_EQ(selection.game.sideB, c.sideB) << "stage " << c.stage << " line-up " << c.enemyOrder;
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(selection.text(16 + static_cast<int>(i), 67, 7), c.sideB[i].name);
        EXPECT_EQ(spanAttribute(selection.rig->console(), 16, 47, 5), attributeOf(15, 1));
        EXPECT_EQ(spanAttribute(selection.rig->console(), 18, 67, 7), attributeOf(15, 1));
    }
}

TEST(BattleSelectionTest, ScreenShowsBriefingPickTableAndTheStagesCommanders) {
    struct Case { int stage; int raise; std::array<const char*, 3> commanderRows; };
    const Case cases[] = {
        {1, 0, {"█  (1) VOKRA     POWER:100  ATT: 30   █", "█  (2) HALVERN   POWER:40   ATT: 20   █",
                "█  (3) T.GRUN    POWER:180  ATT: 10   █"}},
        {2, 5, {"█  (1) MASTER    POWER:180  ATT: 25   █", "█  (2) MICRO     POWER:80   ATT: 30   █",
                "█  (3) MACRO     POWER:30   ATT: 50   █"}},
    };
    for (const Case& c : cases) {
        SelectionRig selection("@0", c.stage);
        // Raised before the screen is drawn, the powers prove that the pick table reads the game's
        // roster and not the starting values: ROLF has to show 125 in stage 2.
        for (Warrior& warrior : selection.game.roster) warrior.power += c.raise;  // as ARMOR leaves them
        // With no keys the run stops at the first pick, so the whole screen has to be drawn before
        // it.
        EXPECT_EQ(selection.select(), EndReason::keys);
        const Console& console = selection.rig->console();
        EXPECT_EQ(selection.text(3, 10, 28), "████████████████████████████");
        EXPECT_EQ(selection.text(4, 10, 28), "█  THE GENERAL'S BATTLE    █");
        EXPECT_EQ(selection.text(10, 10, 28), "█ ENEMIES ( 3 VS 3 )       █");
        EXPECT_EQ(selection.text(14, 10, 28), "█ CHOOSE 3 :   █ POW █ ATT █");
        EXPECT_EQ(selection.text(15, 10, 28), "█ (1) ROLF     █ " + std::to_string(120 + c.raise) + " █ 25  █");
        // A two-digit power gets one more blank, which keeps the frame in line with the
        // three-digit rows.
        EXPECT_EQ(selection.text(18, 10, 28), "█ (4) OSKAR    █ " + std::to_string(40 + c.raise) + "  █ 50  █");
        EXPECT_EQ(selection.text(20, 10, 28), "████████████████████████████");
        EXPECT_EQ(spanAttribute(console, 3, 10, 28), attributeOf(15, 1));
        EXPECT_EQ(spanAttribute(console, 19, 26, 3), attributeOf(14, 1));
        EXPECT_EQ(selection.text(10, 42, 39), "█         COMMANDER BATTLERS          █");
        for (int i = 0; i < 3; ++i) EXPECT_EQ(selection.text(11 + i, 42, 39), c.commanderRows[static_cast<std::size_t>(i)]);
        // No pairing is known yet, so this row holds only its numbers; side A's name goes in from
        // column 47 once the picks are made.
        EXPECT_EQ(selection.text(16, 42, 39), "█  1.             VS  1.              █");
        EXPECT_EQ(selection.text(19, 42, 39), "█    WINNER RESULT TABLE :            █");
        EXPECT_EQ(spanAttribute(console, 9, 42, 39), attributeOf(15, 1));
        EXPECT_EQ(spanAttribute(console, 20, 42, 39), attributeOf(15, 1));
        EXPECT_EQ(selection.text(21, 42, 39), " NOVA-GATE  (C) THE NOVA-GATE TEAM     ");
        EXPECT_EQ(spanAttribute(console, 21, 42, 39), attributeOf(15, 0));
    }
}

}  // namespace
}  // namespace nova
