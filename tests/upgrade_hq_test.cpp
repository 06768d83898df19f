// The stage-2 set-up and Upgrade HQ, played on a headless rig from the state that a won
// stage 1 leaves behind.
#include <array>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/phase.h"
#include "game/stage2_setup.h"
#include "upgrade/upgrade_hq.h"
#include "game_builder.h"
#include "support.h"

namespace nova {
namespace {

using test::rigFor;
using test::runUntilEnd;
using test::screenText;
using test::spanAttribute;
using test::attributeOf;

using Values = std::array<int, 5>;
// One entry per roster member in the order of the box: entry i, counted from 0, stands on row 15 +
// i, so 40 and 50 are on row 18.
constexpr Values kStartPowers = {120, 75, 150, 40, 50};
constexpr Values kStartAttacks = {25, 30, 15, 50, 25};

Values powersOf(const GameState& game) {
    Values out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = game.roster[i].power;
    return out;
}

Values attacksOf(const GameState& game) {
    Values out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = game.roster[i].attack;
    return out;
}

// Stage 1 just won with two lives left, one thunder, and every other field set to
// something a set-up would visibly change.
GameState stageOneWon() {
    GameState game = support::GameBuilder()
                         .speed(400)
                         .key(" ")
                         .roster()
                         .stage(1)
                         .rocket(kAlphaRocket)
                         .shipAt(4, 30)
                         .weapon("!", 10)
                         .lives(2, 1)
                         .duelTally(2)
                         .laneSteps({7, 7, 7, 7, 7, 7})
                         .laneColumns({12, 13, 14, 15, 16, 17})
                         .king("TALON ", 0)
                         .kingAt(9, -1)
                         .bombSteps({5, 5, 5})
                         .bombColumns({20, 21, 22})
                         .bulletFlying(6, 24)
                         .build();
    // The 99 must go when the set-up puts the starting roster back, where the first attack is 25.
    // The pick keys and the other fields set below must come through unchanged.
    game.roster[0].attack = 99;
    game.pickKeys = {"1", "2", "3"};
    game.enemyOrder = 2;
    game.dmgByA = 11;
    game.shoutA = "HA";
    return game;
}

// Cells a UTF-8 text fills: one per code point.
int cellCount(std::string_view utf8) {
    int cells = 0;
    // Continuation bytes have the form 10xxxxxx and are not counted. A full block is E2 96 88 in
    // UTF-8, so its three bytes make one cell.
    for (const unsigned char ch : utf8) cells += (ch & 0xC0) != 0x80;
    return cells;
}

TEST(Stage2Setup, ResetsItsFieldsAndKeepsEveryOther) {
    auto rig = rigFor("");
    Console& console = rig->console();
    // A clear in the current colours would leave the screen green, so the checks at the end also
    // prove that the set-up goes back to light grey on black.
    console.setColour(PcColour::yellow, PcColour::green);
    console.printAt(12, 30, "A WIN");
    GameState game = stageOneWon();
    // Starts as a copy, so a field not overwritten below is one the set-up must leave alone.
    GameState expected = game;
    expected.roster = startingRoster();
    expected.duelTally = 0;
    expected.laneStep = {1, 0, 0, 0, 0, 7};  // lane F keeps its step
    expected.bombStep = {0, 0, 5};           // bomb 3 keeps its step
    expected.waveCount = 0;
    expected.thunder = 3;
    expected.bulletActive = 0;
    expected.stage = 2;

    EXPECT_EQ(runStage2Setup(game, rig->services()), Phase::upgradeHq);
    EXPECT_TRUE(game == expected);  // every field, whatever fields the state gains
    // Plain numbers for three kept fields, since the comparison above would also hold if the
    // builder had given both states something else.
    EXPECT_EQ(game.lives, 2);
    EXPECT_EQ(game.kingX, 9);
    EXPECT_EQ(game.fireLatch, 1);
    for (int row = 1; row <= Console::kRows; ++row) {
        EXPECT_EQ(screenText(console, row, 1, 80), std::string(80, ' '));
        EXPECT_EQ(spanAttribute(console, row, 1, 80), attributeOf(7, 0));
    }
}

// The fitted rocket: ship, bullet and damage.
struct Rocket {
    std::string_view ship;
    std::string_view bullet;
    int damage;
};
constexpr Rocket kAlpha{kAlphaRocket, "!", 10};
constexpr Rocket kSuper{kSuperRocket, "^", 20};
// Damage is a parameter because a rocket choice adds 5 to what was fitted: 10 becomes 15, then 20
// with a second one, and the 20 of kSuper becomes 25.
constexpr Rocket zetta(int damage) { return {kZettaRocket, "│"_cp, damage}; }

// What a stage-1 win with two lives left leaves after both choices of Upgrade HQ.
struct UpgradeCase {
    const char* name;
    const char* keys;
    Rocket before;
    Values powers;
    Values attacks;
    Rocket after;
    int lives;
    int thunder;
};

TEST(UpgradeHq, BothChoicesApplyTheirItems) {
    // The results build on what the set-up leaves: the starting roster, three thunders and the two
    // lives it keeps. A sword adds 5 to every attack and armor 5 to every power; life and thunder
    // add 2 each, so thunder twice goes 3, 5, 7.
    const UpgradeCase cases[] = {
        {"sword twice", "1 1", kAlpha, kStartPowers, {35, 40, 25, 60, 35}, kAlpha, 2, 3},
        {"armor then sword", "3 1", kAlpha, {125, 80, 155, 45, 55}, {30, 35, 20, 55, 30}, kAlpha, 2, 3},
        {"rocket from alpha then life", "2 4", kAlpha, kStartPowers, kStartAttacks, zetta(15), 4, 3},
        {"rocket twice", "2 2", kAlpha, kStartPowers, kStartAttacks, zetta(20), 2, 3},
        {"rocket from super then thunder once", "2 5", kSuper, kStartPowers, kStartAttacks, zetta(25), 2, 5},
        {"life twice", "4 4", kAlpha, kStartPowers, kStartAttacks, kAlpha, 6, 3},
        {"thunder twice", "5 5", kAlpha, kStartPowers, kStartAttacks, kAlpha, 2, 7},
        // keys other than "1"-"5" change nothing and take no choice
        {"other keys ignored", "0 6 7 8 9 SPACE Y UP F10 . 5 .3 0 9 5", kAlpha, kStartPowers, kStartAttacks, kAlpha,
         2, 7},
    };
    for (const UpgradeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto rig = rigFor(c.keys);
        GameState game = stageOneWon();
        game.shipSprite = c.before.ship;
        game.bulletGlyph = c.before.bullet;
        game.bulletDamage = c.before.damage;
        Phase next = Phase::end;
        const EndReason reason = runUntilEnd([&] {
            runStage2Setup(game, rig->services());
            next = runUpgradeHq(game, rig->services());
        });
        // runUntilEnd also gives quit when the body simply returns, so here it means that the keys
        // were enough for both choices. A demo that runs dry gives keys instead, and the assertion
        // then leaves the whole test, later cases included.
        ASSERT_EQ(reason, EndReason::quit) << "the visit wanted more keys";
        EXPECT_EQ(next, Phase::stageScreen);
        EXPECT_EQ(powersOf(game), c.powers);
        EXPECT_EQ(attacksOf(game), c.attacks);
        EXPECT_EQ(game.shipSprite, c.after.ship);
        EXPECT_EQ(game.bulletGlyph, c.after.bullet);
        EXPECT_EQ(game.bulletDamage, c.after.damage);
        EXPECT_EQ(game.lives, c.lives);
        EXPECT_EQ(game.thunder, c.thunder);
    }
}

TEST(UpgradeHq, DrawsTheScreenWithTheValuesBeforeTheFirstChoice) {
    // The demo holds no choice, so the visit stops while it waits for one and leaves its first
    // screen up to be read.
    auto rig = rigFor(".");
    GameState game = stageOneWon();
    runStage2Setup(game, rig->services());
    EXPECT_EQ(runUntilEnd([&] { runUpgradeHq(game, rig->services()); }), EndReason::keys);
    struct Span {
        int row, column;
        std::string text;
        int foreground, background;
    };
    // Each span keeps to one colour, because spanAttribute gives -1 where attributes differ. Row
    // 15 is therefore read in pieces: the name up to column 25, the power from 26, the bar at 31
    // and the attack from 32. Row 20 uses the same two columns for lives and thunder.
    const std::vector<Span> spans = {
        {4, 12, " █ █ █▀█ █▀▀ █▀█ █▀█ █▀▄ █▀         ", 14, 0},
        {5, 12, " █ █ █▀  █ █ ██  █▄█ █ █ █▀   HQ    ", 12, 0},
        {6, 12, " ███ █   █▄█ █ █ █ █ █▄▀ █▄         ", 4, 0},
        {9, 12, "   ▌      █      ████    █ LIFE █   █▄ ", 15, 0},
        {11, 12, " SWORD  ROCKET  ARMOR     LIFE    THUNDER", 15, 0},
        {12, 12, " (1)    (2)     (3)       (4)     (5) ", 14, 0},
        {13, 10, "█▀▀▀▀▀▀▀▀▀▀▀▀▀▀█▀▀▀▀▀█▀▀▀▀▀█", 11, 1},
        {15, 10, "█ (1) ROLF     █", 11, 1},
        {15, 26, " 120 ", 14, 1},
        {15, 31, "█", 11, 1},
        {15, 32, " 25 ", 14, 1},
        {18, 26, " 40 ", 14, 1},
        {18, 32, " 50 ", 14, 1},
        {20, 10, "█  JET (LF/TH) █", 11, 1},
        {20, 26, " 2 ", 14, 1},
        {20, 32, " 3 ", 14, 1},
        {21, 10, "█▄▄▄▄▄▄▄▄▄▄▄▄▄▄█▄▄▄▄▄█▄▄▄▄▄█", 11, 1},
        {13, 45, "    DOUBLE UPGRADATION  ", 7, 0},
        {14, 45, "CHOOSE UPGRADATION (1-5)", 7, 0},
    };
    for (const Span& s : spans) {
        const int cells = cellCount(s.text);
        EXPECT_EQ(screenText(rig->console(), s.row, s.column, cells), s.text) << "row " << s.row;
        EXPECT_EQ(spanAttribute(rig->console(), s.row, s.column, cells), attributeOf(s.foreground, s.background))
            << "row " << s.row << " column " << s.column;
    }
}

// After the first choice, the whole box shows the new values, the ship's row included.
TEST(UpgradeHq, TheBoxShowsTheFirstChoiceAtOnce) {
    struct Case {
        const char* keys;
        int row, column;
        const char* text;
    };
    // A sword turns 25 into 30 on row 15 and 50 into 55 on row 18; armor turns 150 into 155, life
    // 2 into 4 and thunder 3 into 5.
    const Case cases[] = {
        {"1", 15, 32, " 30 "},  // sword
        {"1 7", 18, 32, " 55 "},  // sword, then a key that is no choice
        {"3", 17, 26, " 155 "},  // armor
        {"4", 20, 26, " 4 "},  // life
        {"5", 20, 32, " 5 "},  // thunder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        auto rig = rigFor(c.keys);
        GameState game = stageOneWon();
        // Can stand outside runUntilEnd because the set-up reads no key, so the keys of the case
        // are all left for the visit.
        runStage2Setup(game, rig->services());
        EXPECT_EQ(runUntilEnd([&] { runUpgradeHq(game, rig->services()); }), EndReason::keys);
        EXPECT_EQ(screenText(rig->console(), c.row, c.column, cellCount(c.text)), c.text);
    }
}

TEST(UpgradeHq, TonesAfterTheFirstChoiceAndTheJingleAfterTheSecond) {
    // The second demo mixes in keys that are no choice; they must add no sound, so both runs give
    // the same log.
    for (const char* keys : {"1 2", "7 1 . 8 UP 2"}) {
        auto rig = rigFor(keys);
        test::TraceLog trace;
        rig->setObserver(&trace);
        GameState game = stageOneWon();
        runStage2Setup(game, rig->services());
        EXPECT_EQ(runUpgradeHq(game, rig->services()), Phase::stageScreen);
        // The whole log is compared, so the set-up must be silent and the order is fixed. The
        // trace cuts ticks to whole numbers: a tone of 1.5 ticks would also read 1.
        const std::vector<std::string> expected = {"tone 500 1", "tone 300 1", "music \" T180 C7D3E7 F7G7\""};
        EXPECT_EQ(trace.lines, expected) << keys;
        for (int row = 1; row <= Console::kRows; ++row) {
            EXPECT_EQ(screenText(rig->console(), row, 1, 80), std::string(80, ' ')) << keys;
            EXPECT_EQ(spanAttribute(rig->console(), row, 1, 80), attributeOf(7, 0)) << keys;
        }
    }
}

TEST(UpgradeHq, ASecondVisitStartsFromTheStartingRoster) {
    // One demo feeds both visits: the first takes the two swords, the second the two armors.
    auto rig = rigFor("1 1 3 3");
    GameState game = stageOneWon();
    runStage2Setup(game, rig->services());
    runUpgradeHq(game, rig->services());
    // Without raised attacks here, finding the starting values after the second visit would prove
    // nothing.
    ASSERT_EQ(attacksOf(game), (Values{35, 40, 25, 60, 35}));
    runStage2Setup(game, rig->services());
    EXPECT_EQ(runUpgradeHq(game, rig->services()), Phase::stageScreen);
    EXPECT_EQ(attacksOf(game), kStartAttacks);
    EXPECT_EQ(powersOf(game), (Values{130, 85, 160, 50, 60}));
}

}  // namespace
}  // namespace nova
