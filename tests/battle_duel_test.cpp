// The duel: blows, shouts, the display of an exchange, the key waits and the three
// outcomes with their marks and sounds.
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "battle/duel.h"
#include "battle/shouts.h"
#include "support.h"

namespace nova {
namespace {

using test::attributeOf;
using test::keys;
using test::runUntilEnd;

// The first time of day whose seeding makes the following draws pass `wanted`.
std::uint32_t readingWhere(const std::function<bool(Random&)>& wanted) {
    // Each reading starts a fresh generator, so the draws of one try cannot disturb the next. The
    // search goes upwards and includes the largest reading, so the smallest fitting one is
    // returned and a test gets the same demo on every run.
    for (std::uint32_t ticks = 0; ticks <= kMaxTimeOfDayTicks; ++ticks) {
        Random random;
        random.seed(timeOfDaySeed(ticks));
        if (wanted(random)) return ticks;
    }
    ADD_FAILURE() << "no time of day gives the wanted draws";
    return 0;
}

// A reading after which the first exchange deals exactly these blows.
std::uint32_t readingForBlows(int attackA, int attackB, int dmgByA, int dmgByB) {
    // Side A's blow takes the first draw and side B's the second, as in the duel. When the first
    // does not fit, the second is never drawn, which does no harm because the generator is
    // discarded with that reading.
    return readingWhere([=](Random& random) {
        const bool a = sideADamage(attackA, random.next()) == dmgByA;
        return a && sideBDamage(attackB, random.next()) == dmgByB;
    });
}


// A duel panel with one pairing in the given slot; the demo's time of day seeds the draws.
struct DuelRig : test::SeededRig {
    // Duels count from 1 and the arrays from 0, so duel 2 fills slot 1. The panel is drawn here
    // because fight() calls only fightDuel, and the tests also read the frame around its texts.
    DuelRig(const std::string& demo, int duel, Fighter a, Fighter b) : SeededRig(demo) {
        game.sideA[static_cast<std::size_t>(duel - 1)] = std::move(a);
        game.sideB[static_cast<std::size_t>(duel - 1)] = std::move(b);
        drawDuelPanel(rig->console());
    }
    DuelOutcome fight(int duel) { return fightDuel(game, rig->services(), duel); }
};

TEST(BattleDuelTest, BlowsRunFromTheirBaseToTheAttackWithHalvesToEven) {
    struct Case { int attack; double r; int a; int b; };
    // The span from the base to the attack is multiplied by the draw, rounded and added to the
    // base, 5 for side A and 6 for side B. Attack 30 with 0.5 gives side A 25 * 0.5 = 12.5,
    // rounded to 12, plus 5 = 17, and side B 24 * 0.5 = 12, plus 6 = 18. With attack 25 and 0.999,
    // side A's 19.98 rounds up to 20, so the full attack can be reached.
    const Case cases[] = {
        {25, 0.0, 5, 6},        {25, 0.999, 25, 25},
        {30, 0.5, 17, 18},      // 12.5 goes down to 12
        {15, 0.25, 7, 8},       // 2.5 goes down to 2
        {15, 0.75, 13, 13},     // 7.5 goes up to 8
        {50, 0.0625, 8, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sideADamage(c.attack, c.r), c.a) << c.attack << " " << c.r;
        EXPECT_EQ(sideBDamage(c.attack, c.r), c.b) << c.attack << " " << c.r;
    }
}

TEST(BattleDuelTest, SideATestsAreMadeInOrderWithExactQuotients) {
    struct Range { int attack; int from; int to; SideATest test; };
    // For each attack the ranges cover every damage from 5 to the attack without a gap. Heavy lies
    // strictly between a third and a half of the attack: for 60, both 20 and 30 give other. For 25
    // the half is 12.5, so 12 is still heavy; a quotient cut to 12 would lose it.
    const Range ranges[] = {
        {15, 5, 5, SideATest::other},     {15, 6, 7, SideATest::heavy},  {15, 8, 14, SideATest::other},
        {15, 15, 15, SideATest::critical},
        {25, 5, 5, SideATest::other},     {25, 6, 7, SideATest::injured}, {25, 8, 8, SideATest::tired},
        {25, 9, 12, SideATest::heavy},    {25, 13, 24, SideATest::other}, {25, 25, 25, SideATest::critical},
        {50, 5, 5, SideATest::other},     {50, 6, 7, SideATest::injured}, {50, 8, 16, SideATest::tired},
        {50, 17, 24, SideATest::heavy},   {50, 25, 45, SideATest::other}, {50, 46, 49, SideATest::gotcha},
        {50, 50, 50, SideATest::critical},
        {60, 5, 5, SideATest::other},     {60, 6, 7, SideATest::injured}, {60, 8, 19, SideATest::tired},
        {60, 20, 20, SideATest::other},   {60, 21, 29, SideATest::heavy}, {60, 30, 45, SideATest::other},
        {60, 46, 50, SideATest::gotcha},  {60, 51, 59, SideATest::broken}, {60, 60, 60, SideATest::critical},
    };
    for (const Range& range : ranges)
        for (int damage = range.from; damage <= range.to; ++damage)
            EXPECT_EQ(sideATest(range.attack, damage), range.test) << "attack " << range.attack << " damage " << damage;
}

// Which of side A's shouts change from duel to duel: the heavy blow has a text for each
// duel, three more have one of their own in the last duel, the rest never change. Every
// text fits the 20 blanks that clear its line.
TEST(BattleDuelTest, SideAShoutsChangeByDuelWhereTheyShould) {
    struct Case {
        SideATest test;
        bool duel2Differs;  // from duel 1
        bool duel3Differs;  // from duel 2
    };
    // Each flag compares with the duel before: gotcha, with false and true, keeps one text for
    // duels 1 and 2 and takes another in duel 3.
    const Case cases[] = {
        {SideATest::heavy, true, true},     {SideATest::tired, false, true},   {SideATest::critical, false, false},
        {SideATest::injured, false, false}, {SideATest::gotcha, false, true},  {SideATest::broken, false, false},
        {SideATest::other, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.test));
        EXPECT_EQ(sideAShout(c.test, 2) != sideAShout(c.test, 1), c.duel2Differs);
        EXPECT_EQ(sideAShout(c.test, 3) != sideAShout(c.test, 2), c.duel3Differs);
        for (int duel = 1; duel <= 3; ++duel) {
            EXPECT_FALSE(sideAShout(c.test, duel).empty());
            EXPECT_LE(sideAShout(c.test, duel).size(), 20U);
        }
    }
    EXPECT_EQ(sideAShout(SideATest::heavy, 2), "YAAH...");
    EXPECT_EQ(sideAShout(SideATest::gotcha, 3), "I SURE WIN !!!!  ");
}

// Side B's blow picks its shout by bands of damage: 5-7, 8-9, 10-14, 15-19, 20-29, 30-39 and
// 40-59. The shout changes at each band's first damage and nowhere else; no text outside
// them. Each text fits the 21 blanks that clear its line.
TEST(BattleDuelTest, SideBShoutsChangeOnlyAtTheBandBoundaries) {
    constexpr std::array<int, 8> kBoundaries = {5, 8, 10, 15, 20, 30, 40, 60};
    for (int duel = 1; duel <= 3; ++duel) {
        SCOPED_TRACE(duel);
        EXPECT_TRUE(sideBShout(4, duel).empty());
        EXPECT_TRUE(sideBShout(60, duel).empty());
        for (int damage = 5; damage < 60; ++damage) {
            EXPECT_FALSE(sideBShout(damage, duel).empty()) << damage;
            EXPECT_LE(sideBShout(damage, duel).size(), 21U) << damage;
        }
        // Running from 5 through 60 also compares 4 with 5 and 59 with 60, where the shouts begin
        // and end. The check fails both ways: when a text changes inside a band, and when two
        // neighbouring bands share one.
        for (int damage = 5; damage <= 60; ++damage) {
            const bool boundary = std::find(kBoundaries.begin(), kBoundaries.end(), damage) != kBoundaries.end();
            EXPECT_EQ(sideBShout(damage, duel) != sideBShout(damage - 1, duel), boundary) << damage;
        }
    }
}

// Only two bands shout differently from duel to duel: 20-29 in every duel, 10-14 in the last.
TEST(BattleDuelTest, SideBShoutsOfTheBoundaryDamagesByDuel) {
    struct Case {
        int damage;
        const char* duel1;
        const char* duel3;
    };
    const Case cases[] = {
        {5, "OH NO ! OH NO !  ", "OH NO ! OH NO !  "},
        {8, "I AM INJURED     ", "I AM INJURED     "},
        {10, "I WILL KILL YOU ", "I'M THE THIRDMAN"},
        {15, "EAT MY SWORD !  ", "EAT MY SWORD !  "},
        {20, "DON'T RUN AWAY  ", "I AM THE BEST   "},
        {30, "TRY THIS LOSER !", "TRY THIS LOSER !"},
        {40, "HEA.. GOTCHA...!", "HEA.. GOTCHA...!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sideBShout(c.damage, 1), c.duel1) << c.damage;
        EXPECT_EQ(sideBShout(c.damage, 3), c.duel3) << c.damage;
        // Duel 2 needs no column of its own, because it shares duel 1's text in every band but the
        // one from 20.
        const char* duel2 = c.damage == 20 ? "DAMN YOU BRAT   " : c.duel1;
        EXPECT_EQ(sideBShout(c.damage, 2), duel2) << c.damage;
    }
}

TEST(BattleDuelTest, IntroductionFillsThePanelAndWaitsForAKey) {
    // The script holds a reading and no keys, so the run stops at the duel's first wait with the
    // introduction still on the console.
    DuelRig duel("@0", 2, {"MARLO", 75, 30}, {"T.GRUN ", 180, 10});
    EXPECT_EQ(runUntilEnd([&] { duel.fight(2); }), EndReason::keys);
    EXPECT_EQ(duel.text(6, 10, 28), "█ (A) MARLO                █");
    EXPECT_EQ(duel.text(7, 10, 28), "█  POWER: 75   ATTACK: 30  █");
    EXPECT_EQ(duel.text(9, 10, 28), "█          VS              █");
    EXPECT_EQ(duel.text(10, 10, 28), "█ (B) T.GRUN               █");
    EXPECT_EQ(duel.text(11, 10, 28), "█  POWER: 180  ATTACK: 10  █");
    EXPECT_EQ(test::spanAttribute(duel.rig->console(), 6, 16, 5), attributeOf(4, 1));
    EXPECT_EQ(test::spanAttribute(duel.rig->console(), 11, 19, 5), attributeOf(14, 1));
    EXPECT_EQ(duel.game.dmgByA, 0);  // nothing is drawn before the first key
}

TEST(BattleDuelTest, ExchangeShowsPowersAndBothShoutsOverBlankedLines) {
    struct Case { int duel; int attackA; int attackB; int dmgByA; int dmgByB; const char* rowA; const char* rowB; };
    const Case cases[] = {
        {2, 25, 30, 12, 25, "YAAH...             ", "DAMN YOU BRAT        "},
        {3, 50, 50, 47, 45, "I SURE WIN !!!!     ", "HEA.. GOTCHA...!     "},
        {1, 25, 10, 6, 8, "I AM INJURED !      ", "I AM INJURED         "},
        {1, 60, 50, 55, 31, "YOUR SWORD IS BROKEN", "TRY THIS LOSER !     "},
    };
    for (const Case& c : cases) {
        // The single key ends the introduction's wait. The first exchange is then shown, and the
        // run stops at the wait after it, before a second one can overwrite the rows.
        const std::string demo = "@" + std::to_string(readingForBlows(c.attackA, c.attackB, c.dmgByA, c.dmgByB)) + keys(1);
        DuelRig duel(demo, c.duel, {"ROLF ", 150, c.attackA}, {"MASTER ", 180, c.attackB});
        // A shout left over in the game must not show through: the row has to hold the new text,
        // padded with blanks to all 20 columns.
        duel.game.shoutA = "OLD SHOUT OF A";
        EXPECT_EQ(runUntilEnd([&] { duel.fight(c.duel); }), EndReason::keys);
        EXPECT_EQ(duel.text(7, 19, 6), numberText(150 - c.dmgByB) + " ");
        EXPECT_EQ(duel.text(8, 12, 20), c.rowA);
        EXPECT_EQ(duel.text(9, 12, 20), std::string(20, ' '));  // "VS" is gone for good
        EXPECT_EQ(duel.text(11, 19, 6), numberText(180 - c.dmgByA) + " ");
        EXPECT_EQ(duel.text(12, 12, 21), c.rowB);
        EXPECT_EQ(test::spanAttribute(duel.rig->console(), 8, 12, 20), attributeOf(14, 1));
        EXPECT_EQ(test::spanAttribute(duel.rig->console(), 12, 12, 21), attributeOf(14, 1));
        // None of these blows is critical for side A or equal to the other side's, so an exchange
        // that leaves both standing makes no sound.
        EXPECT_TRUE(duel.trace.lines.empty());
    }
}

TEST(BattleDuelTest, CriticalHitTakesTheBlowTwiceAndShowsTheMinusSign) {
    // Only side A's draw is fixed, at the full 25. Side B's blow can stay open: with an attack of
    // 20 it can neither equal 25 nor bring down a power of 120.
    const std::string demo = "@" + std::to_string(readingWhere([](Random& random) {
        return sideADamage(25, random.next()) == 25;
    })) + keys(2);
    DuelRig duel(demo, 1, {"ROLF ", 120, 25}, {"HALVERN", 10, 20});
    EXPECT_EQ(duel.fight(1), DuelOutcome::bDown);
    EXPECT_EQ(duel.game.sideB[0].power, -25);
    EXPECT_EQ(duel.text(11, 19, 5), "-25  ");
    EXPECT_EQ(duel.text(8, 12, 12), "CRITICAL HIT");
    EXPECT_EQ(duel.trace.lines, std::vector<std::string>{"tone 1000 1"});
}

TEST(BattleDuelTest, EqualBlowHitsSideATwiceAndShowsItsShout) {
    const std::string demo = "@" + std::to_string(readingForBlows(25, 30, 12, 12)) + keys(2);
    // The equal blow of 12 costs side A 24, so 20 falls to -4, while side B loses 12 once and
    // keeps 88. Taken once, it would leave side A standing at 8, so the outcome rests on the
    // doubling.
    DuelRig duel(demo, 1, {"ROLF ", 20, 25}, {"VOKRA  ", 100, 30});
    EXPECT_EQ(duel.fight(1), DuelOutcome::aDown);
    EXPECT_EQ(duel.game.sideA[0].power, -4);
    EXPECT_EQ(duel.game.sideB[0].power, 88);
    EXPECT_EQ(duel.text(7, 19, 4), "-4  ");
    EXPECT_EQ(duel.text(8, 12, 20), "HEA...              ");
    EXPECT_EQ(duel.text(12, 12, 21), "CRITICAL HHIT        ");
    EXPECT_EQ(duel.trace.lines, (std::vector<std::string>{"tone 500 1", "tone 300 2"}));
}

// Side A's attack of 5 always hits for 5, a critical hit, so side B loses 10 an
// exchange; side B hits for at least 6.
TEST(BattleDuelTest, OutcomesMarkTheContestantsTableAndSound) {
    const std::vector<std::string> sweep = {"tone 1 1", "tone 101 1", "tone 201 1", "tone 301 1", "tone 401 1",
                                            "tone 501 1", "tone 601 1", "tone 701 1", "tone 801 1", "tone 901 1"};
    struct Case {
        int duel; int powerA; int powerB; DuelOutcome outcome; int tally;
        int markColumn; const char* mark; const char* digit; std::vector<std::string> sounds;
    };
    // Power 6 falls to side B's least blow, and 999 outlasts the single exchange. Side B's 100
    // ends at 90 and its 10 at 0. When both fall it counts against side A: the tally is -1, side
    // A's column is marked, and the power cell shows 1, 3 or 2 for duels 1, 2 and 3 instead of 0.
    // Duel 3 adds no sound in any outcome.
    const Case cases[] = {
        {1, 6, 100, DuelOutcome::aDown, -1, 47, "LOSE    ", " 90 ", {"tone 300 2"}},
        {2, 6, 100, DuelOutcome::aDown, -1, 47, "LOSE    ", " 90 ", {"tone 300 2"}},
        {3, 6, 100, DuelOutcome::aDown, -1, 47, "LOSE    ", " 90 ", {}},
        {1, 6, 10, DuelOutcome::bothDown, -1, 47, "LOSE   ", "1   ", sweep},
        {2, 6, 10, DuelOutcome::bothDown, -1, 47, "LOSE   ", "3   ", sweep},
        {3, 6, 10, DuelOutcome::bothDown, -1, 47, "LOSE   ", "2   ", {}},
        {1, 999, 10, DuelOutcome::bDown, 1, 67, "LOSE    ", " 0  ", {}},
        {3, 999, 10, DuelOutcome::bDown, 1, 67, "LOSE    ", " 0  ", {}},
    };
    for (const Case& c : cases) {
        DuelRig duel("@0" + keys(2), c.duel, {"OSKAR", c.powerA, 5}, {"MICRO  ", c.powerB, 30});
        EXPECT_EQ(duel.fight(c.duel), c.outcome) << "duel " << c.duel;
        EXPECT_EQ(duel.game.duelTally, c.tally);
        EXPECT_EQ(duel.text(15 + c.duel, c.markColumn, static_cast<int>(std::string_view(c.mark).size())), c.mark);
        EXPECT_EQ(test::spanAttribute(duel.rig->console(), 15 + c.duel, c.markColumn, 7), attributeOf(4, 1));
        EXPECT_EQ(duel.text(11, 19, 4), c.digit);
        // The critical tone comes first in every case, because 5 is the whole of an attack of 5.
        // The tone for equal blows cannot occur, since side B hits for more.
        std::vector<std::string> sounds = {"tone 1000 1"};
        sounds.insert(sounds.end(), c.sounds.begin(), c.sounds.end());
        EXPECT_EQ(duel.trace.lines, sounds) << "duel " << c.duel;
        EXPECT_EQ(duel.rig->console().attribute(), attributeOf(4, 1));
    }
}

TEST(BattleDuelTest, EveryKeyEndsAWaitAndTheDuelWaitsAfterEachExchange) {
    // Side B's power 30 falls by 10 an exchange: the introduction and three exchanges wait.
    struct Case { const char* demo; EndReason end; };
    // Each pair gives enough input and then one key less: with four keys the duel returns, with
    // three the run stops at the last wait, when side B has gone from 30 through 20 and 10 to 0.
    const Case cases[] = {
        {"@0 SPACE x UP ENTER", EndReason::quit},
        {"@0 SPACE x UP", EndReason::keys},
        {"@0 F10 . . SPACE", EndReason::quit},  // F10's three characters end three waits
        {"@0 F10 . .", EndReason::keys},
    };
    for (const Case& c : cases) {
        DuelRig duel(c.demo, 1, {"BENJI", 999, 5}, {"MACRO  ", 30, 50});
        // The key's text is set here so that one press yields exactly three characters; SPACE then
        // supplies the fourth that the duel needs to end.
        duel.rig->services().keyboard.setFunctionKey(10, "░▒▓"_cp);
        EXPECT_EQ(runUntilEnd([&] { duel.fight(1); }), c.end) << c.demo;
    }
}

}  // namespace
}  // namespace nova
