// The meteor field: the lanes' hit and draw rules, the order within a pass, the reset
// checks, the wave threshold of each stage and the king set-up.
#include <gtest/gtest.h>

#include <limits>

#include <algorithm>

#include "flight/meteor_field.h"
#include "loop/phase_loop.h"
#include "support.h"

namespace nova {
namespace {

using test::rigFor;
using test::screenText;
using test::TraceLog;

// A stage-1 meteor phase in progress: the ship at row 10, columns 14-16, every lane
// parked at step 0 in column 30, where the ship never comes in these tests.
struct FlightRig {
    // The demo text supplies the polls: a full pass uses two, so ". ." is enough for one pass and
    // ". . . ." for two.
    explicit FlightRig(std::string_view demo) : rig(rigFor(demo)) {
        rig->setObserver(&trace);
        console().setColour(PcColour::lightCyan, PcColour::blue);
        game.speedUnit = 100;
        game.stage = 1;
        game.lives = 3;
        game.shipSprite = kAlphaRocket;
        game.shipRow = 10;
        game.shipCol = 14;
        game.laneCol.fill(30);
        // Neither value is one the king set-up writes (energy 250, 300 or 550, direction 1), so
        // tests can tell whether the set-up ran.
        game.kingEnergy = 120;
        game.kingDir = -1;
    }
    Console& console() { return rig->console(); }
    Services& services() { return rig->services(); }
    // Counts only the pauses of 1 that a pass makes, three when it runs to its end. Banner pauses
    // are longer and are not included.
    long pauses() const { return std::count(trace.lines.begin(), trace.lines.end(), "pause 1"); }
    bool beeped() const { return std::count(trace.lines.begin(), trace.lines.end(), "beep") != 0; }

    std::unique_ptr<HeadlessRig> rig;
    TraceLog trace;
    GameState game;
};

struct HitCase {
    Lane lane;
    int step;
    int laneCol;
    int shipRow;
    int shipCol;
    bool hit;
};

// A meteor's row is its step plus an offset for the lane: +3 for A and B, -1 for C, -5 for D, -2
// for E, +1 for F. It hits a ship on that row or the next, if its column is one of the ship's
// three. Lane A at step 5 is on row 8, so ships on rows 8 and 9 are hit, from the ship's column up
// to two to its right.
TEST(MeteorFieldTest, LaneHitsTheShipOnTheMeteorRowAndTheRowBelow) {
    const HitCase cases[] = {
        // lane A, step 5: meteor row 8
        {laneA, 5, 20, 8, 20, true},   {laneA, 5, 21, 8, 20, true},  {laneA, 5, 22, 8, 20, true},
        {laneA, 5, 19, 8, 20, false},  {laneA, 5, 23, 8, 20, false}, {laneA, 5, 20, 9, 20, true},
        {laneA, 5, 20, 7, 20, false},  {laneA, 5, 20, 10, 20, false},
        {laneA, 14, 20, 18, 20, true}, {laneA, 15, 20, 18, 20, true}, {laneA, 16, 20, 18, 20, false},
        {laneB, 1, 20, 4, 20, true},   {laneB, 1, 20, 5, 20, true},  {laneB, 1, 20, 6, 20, false},
        // steps before a lane is first drawn still hit a ship on rows 4-5
        {laneC, 3, 20, 4, 20, false},  {laneC, 4, 20, 4, 20, true},  {laneC, 5, 20, 4, 20, true},
        {laneC, 5, 20, 5, 20, true},   {laneC, 4, 20, 5, 20, false},
        {laneD, 7, 20, 4, 20, false},  {laneD, 8, 20, 4, 20, true},  {laneD, 9, 20, 5, 20, true},
        {laneD, 23, 20, 18, 20, true}, {laneD, 24, 20, 18, 20, false},
        {laneE, 4, 20, 4, 20, false},  {laneE, 5, 20, 4, 20, true},  {laneE, 6, 20, 5, 20, true},
        {laneF, 1, 20, 4, 20, false},  {laneF, 2, 20, 4, 20, true},  {laneF, 3, 20, 5, 20, true},
        {laneF, 17, 20, 18, 20, true}, {laneF, 18, 20, 18, 20, false},
        // the ship at its side limits
        {laneA, 5, 13, 8, 11, true},   {laneA, 5, 14, 8, 11, false}, {laneA, 5, 36, 8, 34, true},
    };
    for (const HitCase& c : cases) {
        FlightRig flight(".");
        flight.game.laneStep[c.lane] = c.step;
        flight.game.laneCol[c.lane] = c.laneCol;
        flight.game.shipRow = c.shipRow;
        flight.game.shipCol = c.shipCol;
        EXPECT_EQ(runLane(flight.game, flight.console(), c.lane), c.hit)
            << "lane " << c.lane << " step " << c.step << " column " << c.laneCol << ", ship at " << c.shipRow
            << "," << c.shipCol;
    }
}

struct DrawCase {
    Lane lane;
    int step;
    // The same row formula as for hits, but with a narrower range: lanes C to F are first drawn on
    // row 5, though they can hit earlier, and row 19 is the last. The blank goes on the row above,
    // where the meteor stood one step before; lane A's first row has none.
    int starRow;   // 0: no meteor drawn
    int blankRow;  // 0: no trail blank
};

TEST(MeteorFieldTest, LaneDrawsItsMeteorAndTrailBlankOnlyOnDrawnSteps) {
    const DrawCase cases[] = {
        {laneA, 1, 4, 0},   {laneA, 2, 5, 4},   {laneA, 16, 19, 18}, {laneA, 17, 0, 0},
        {laneC, 5, 0, 0},   {laneC, 6, 5, 4},   {laneC, 20, 19, 18},
        {laneD, 9, 0, 0},   {laneD, 10, 5, 4},  {laneD, 24, 19, 18}, {laneD, 25, 0, 0},
        {laneE, 6, 0, 0},   {laneE, 7, 5, 4},   {laneF, 3, 0, 0},    {laneF, 4, 5, 4},
        {laneF, 18, 19, 18}, {laneF, 19, 0, 0},
    };
    for (const DrawCase& c : cases) {
        FlightRig flight(".");
        // The column is filled with x so that a write to any row other than the two expected ones
        // is seen.
        for (int row = 3; row <= 20; ++row) flight.console().printAt(row, 20, "x");
        flight.game.laneStep[c.lane] = c.step;
        flight.game.laneCol[c.lane] = 20;
        // Moves the ship out of column 20, so this test is about drawing alone.
        flight.game.shipCol = 30;
        runLane(flight.game, flight.console(), c.lane);
        for (int row = 3; row <= 20; ++row) {
            const std::string expected = row == c.starRow ? "*" : row == c.blankRow ? " " : "x";
            EXPECT_EQ(screenText(flight.console(), row, 20, 1), expected)
                << "lane " << c.lane << " step " << c.step << " row " << row;
        }
    }
}

TEST(MeteorFieldTest, HitByLaneAStopsThePassBeforeItsPause) {
    FlightRig flight(". .");
    // At step 7 the meteor is on row 10, and column 15 is the middle of the ship at 14 to 16.
    flight.game.laneStep[laneA] = 6;  // advanced to 7: row 10
    flight.game.laneCol[laneA] = 15;
    flight.game.laneStep[laneE] = 4;
    EXPECT_EQ(meteorPass(flight.game, flight.services()), Phase::crash);
    EXPECT_EQ(flight.pauses(), 0);
    EXPECT_EQ(flight.game.laneStep[laneE], 5) << "every step is advanced before the lanes run";
    EXPECT_EQ(screenText(flight.console(), 4, 30, 1), " ") << "lane B is not drawn";
}

struct OrderCase {
    const char* name;
    // The first poll moves the ship before lane A is tested; the second comes after lane A but
    // before lanes C and D. Key 4 moves it one column left, key 6 one right.
    const char* keys;  // the two polls of the pass
    Lane lane;
    int laneCol;
    Phase next;
    // The pauses completed before the hit show how far the pass got: none at lane A, one at B, two
    // at E, F, C and D. The third follows lane D, so only a pass without a hit reaches it.
    int pauses;
};

TEST(MeteorFieldTest, LanesMeetTheShipWhereItsStepsLeftIt) {
    // Every lane is set so that its meteor stands on row 10 after the advance.
    constexpr int kStepForRow10[kLaneCount] = {6, 6, 10, 14, 11, 8};
    // With the ship at 14, a lane at column 13 misses until a 4 moves the ship to 13. As the first
    // key this hits lane A; as the second it comes too late for lane A but still hits lane C.
    const OrderCase cases[] = {
        {"A hit, before its pause", ". .", laneA, 15, Phase::crash, 0},
        {"B hit, after A's pause", ". .", laneB, 15, Phase::crash, 1},
        {"E hit", ". .", laneE, 16, Phase::crash, 2},
        {"F hit", ". .", laneF, 14, Phase::crash, 2},
        {"C hit", ". .", laneC, 14, Phase::crash, 2},
        {"D hit, before its pause", ". .", laneD, 16, Phase::crash, 2},
        {"first step moves into lane A", "4 .", laneA, 13, Phase::crash, 0},
        {"first step moves out of lane E", "6 .", laneE, 14, kNextPass, 3},
        {"second step comes after lane A's test", ". 4", laneA, 13, kNextPass, 3},
        {"second step moves into lane C", ". 4", laneC, 13, Phase::crash, 2},
        {"second step moves out of lane D", ". 6", laneD, 14, kNextPass, 3},
    };
    for (const OrderCase& c : cases) {
        FlightRig flight(c.keys);
        // One step short of row 10, because the pass advances each lane before testing it.
        flight.game.laneStep[c.lane] = kStepForRow10[c.lane];
        flight.game.laneCol[c.lane] = c.laneCol;
        EXPECT_EQ(meteorPass(flight.game, flight.services()), c.next) << c.name;
        EXPECT_EQ(flight.pauses(), c.pauses) << c.name;
    }
}

TEST(MeteorFieldTest, PassClearsTheBottomRowAndMovesTheShipInTheCurrentColours) {
    FlightRig flight("6 .");
    flight.console().printAt(19, 10, "xxxxxxxxxxxxxxxxxxxxxxxxxxxx");
    EXPECT_EQ(meteorPass(flight.game, flight.services()), kNextPass);
    // Columns 11 to 36 are cleared, which is the ship's whole range: its column goes from 11 to 34
    // and it is three wide. The x on each side must stay.
    EXPECT_EQ(screenText(flight.console(), 19, 10, 28), "x                          x");
    EXPECT_EQ(screenText(flight.console(), 10, 14, 4), " ▄░▄");
    EXPECT_EQ(test::spanAttribute(flight.console(), 10, 14, 4), test::attributeOf(11, 1));
}

struct ThresholdCase {
    int stage;
    int waveCount;
    int laneDStep;  // before the pass
    Phase next;
    int wavesAfter;
    std::array<int, kLaneCount> stepsAfter;
    bool beep;
};

TEST(MeteorFieldTest, StageThresholdEndsThePhaseWithABeepAndResetsTheLanes) {
    // A wave is counted when lane D reaches step 25. From 8 waves this makes 9, the threshold of
    // stage 1: lanes A to D go to 0, while E and F keep the steps they just took. Stage 2 has its
    // threshold at 12 and resets all six. The count must equal the threshold, so stage 1 with 12
    // waves flies on.
    const ThresholdCase cases[] = {
        {1, 8, 24, Phase::kingBattle1, 9, {0, 0, 0, 0, 7, 8}, true},
        {2, 11, 24, Phase::kingBattle2, 12, {0, 0, 0, 0, 0, 0}, true},
        {1, 9, 3, Phase::kingBattle1, 9, {0, 0, 0, 0, 7, 8}, true},  // entered at the threshold
        {1, 8, 20, kNextPass, 8, {4, 5, 6, 21, 7, 8}, false},
        {2, 8, 24, kNextPass, 9, {4, 5, 6, 0, 7, 8}, false},  // 9 is no threshold in stage 2
        {1, 11, 24, kNextPass, 12, {4, 5, 6, 0, 7, 8}, false},
    };
    for (const ThresholdCase& c : cases) {
        FlightRig flight(". .");
        flight.game.stage = c.stage;
        flight.game.waveCount = c.waveCount;
        flight.game.laneStep = {3, 4, 5, c.laneDStep, 6, 7};
        EXPECT_EQ(meteorPass(flight.game, flight.services()), c.next) << "stage " << c.stage << " waves " << c.waveCount;
        EXPECT_EQ(flight.game.waveCount, c.wavesAfter);
        EXPECT_EQ(flight.game.laneStep, c.stepsAfter);
        EXPECT_EQ(flight.beeped(), c.beep);
        if (c.next != kNextPass) {
            EXPECT_EQ(flight.game.kingEnergy, 120) << "no king set-up on the last pass";
        }
    }
}

TEST(MeteorFieldTest, ResetCheckGivesTheLaneANewColumnAtItsResetStep) {
    // These are the steps at which each lane's row would be 20, one below the last row drawn. The
    // lane starts one step earlier and reaches its reset step during the pass.
    constexpr int kResetStep[kLaneCount] = {17, 17, 21, 25, 22, 19};
    for (int lane = laneA; lane < kLaneCount; ++lane) {
        FlightRig flight("@11 . .");
        // The seed must be taken from @11 before the pass polls. Just one lane resets in each
        // round, so it receives the seed's first lane column, whichever lane it is.
        flight.services().pacing.seedFromClock();
        flight.game.laneStep[lane] = kResetStep[lane] - 1;
        EXPECT_EQ(meteorPass(flight.game, flight.services()), kNextPass);
        EXPECT_EQ(flight.game.laneStep[lane], 0) << "lane " << lane;
        EXPECT_EQ(flight.game.laneCol[lane], 33) << "lane " << lane << ": the seed's first lane column";
    }
}

TEST(MeteorFieldTest, LaneWhoseResetStepIsSkippedByAHitKeepsCounting) {
    FlightRig flight(". . . .");
    flight.game.laneStep[laneA] = 6;
    flight.game.laneCol[laneA] = 15;
    flight.game.laneStep[laneF] = 18;  // reaches its reset step 19 on the pass of the hit
    EXPECT_EQ(meteorPass(flight.game, flight.services()), Phase::crash);
    // Puts lane A back at the top so that the second pass is not ended by the same hit before the
    // reset checks.
    flight.game.laneStep[laneA] = 0;
    EXPECT_EQ(meteorPass(flight.game, flight.services()), kNextPass);
    // The reset checks for the exact step. The crash pass returned at 19 before checking, and the
    // next pass takes the lane to 20, so it goes on counting and keeps its old column.
    EXPECT_EQ(flight.game.laneStep[laneF], 20);
    EXPECT_EQ(flight.game.laneCol[laneF], 30);
}

// However long a game runs, a lane that missed its reset neither overflows nor comes back.
TEST(MeteorFieldTest, ALaneCountingForeverStopsFarBelowTheScreen) {
    FlightRig flight(". . . .");
    // Adding one to this value would overflow, which is undefined for a signed int, so the step
    // has to be limited before or instead of the increment.
    flight.game.laneStep[laneF] = std::numeric_limits<int>::max();
    EXPECT_EQ(meteorPass(flight.game, flight.services()), kNextPass);
    const int stuck = flight.game.laneStep[laneF];
    // The exact cap is left open. What matters is that it lies far beyond every reset step and
    // that a further pass does not change it.
    EXPECT_GT(stuck, 1000);
    EXPECT_EQ(meteorPass(flight.game, flight.services()), kNextPass);
    EXPECT_EQ(flight.game.laneStep[laneF], stuck);
}

struct KingCase {
    int stage;
    std::string_view sprite;
    std::string name;
    int energy;
};

TEST(MeteorFieldTest, EveryPassSetsUpTheKingOfTheStage) {
    // The rocket matters only in stage 1, where the super rocket meets a stronger king under
    // another name. In stage 2 both rockets tested give the same king.
    const KingCase cases[] = {
        {1, kAlphaRocket, "TALON ", 250},      {1, kZettaRocket, "TALON ", 250},
        {1, kSuperRocket, "TALON SUPER", 550}, {2, kAlphaRocket, "SPIDER STAR", 300},
        {2, kSuperRocket, "SPIDER STAR", 300},
    };
    for (const KingCase& c : cases) {
        FlightRig flight(". .");
        flight.game.stage = c.stage;
        flight.game.shipSprite = c.sprite;
        EXPECT_EQ(meteorPass(flight.game, flight.services()), kNextPass);
        EXPECT_EQ(flight.game.kingName, c.name);
        EXPECT_EQ(flight.game.kingEnergy, c.energy);
        // Energy and its maximum are set together, so the 120 left by the rig is refilled in a
        // single pass.
        EXPECT_EQ(flight.game.kingEnergyMax, c.energy);
        EXPECT_EQ(flight.game.kingDir, 1);
    }
}

TEST(MeteorFieldTest, EntryChoosesLaneAndBombColumnsInItsOrder) {
    FlightRig flight("@11");
    flight.services().pacing.seedFromClock();
    flight.game.laneStep = {1, 2, 3, 4, 5, 6};
    chooseMeteorColumns(flight.game, flight.services().pacing);
    // The columns come from one seeded sequence, so these numbers hold for one order of draws: an
    // added, dropped or moved draw would change the ones after it. Lane A's 33 is the value the
    // reset test gets first.
    EXPECT_EQ(flight.game.laneCol, (std::array<int, kLaneCount>{33, 15, 26, 31, 35, 27}));
    EXPECT_EQ(flight.game.bombCol, (std::array<int, kBombCount>{29, 27, 25}));
    EXPECT_EQ(flight.game.laneStep, (std::array<int, kLaneCount>{1, 2, 3, 4, 5, 6}));
}

struct ReentryCase {
    int stage;
    int waveCount;
    Phase kingBattle;
};

// A crash in a king battle goes through the stage screen into a meteor phase that hands
// back on its first pass, with the king as the crash left it.
TEST(MeteorFieldTest, CrashInAKingBattleReturnsToItAfterOnePass) {
    // The wave count already stands at the stage's threshold, so the meteor phase ends on its
    // first pass without lane D finishing a wave.
    const ReentryCase cases[] = {
        {1, 9, Phase::kingBattle1},
        {2, 12, Phase::kingBattle2},
    };
    for (const ReentryCase& c : cases) {
        FlightRig flight(". .");
        flight.game.stage = c.stage;
        flight.game.waveCount = c.waveCount;
        // The crash puts lanes A to D back to 0 but leaves E and F alone, so those two start at 0
        // here and cannot hit the ship during the single pass.
        flight.game.laneStep = {5, 6, 7, 8, 0, 0};
        Phase phase = Phase::crash;
        for (const Phase expected : {Phase::stageScreen, Phase::meteorField, c.kingBattle}) {
            phase = runPhase(phase, flight.game, flight.services());
            EXPECT_EQ(phase, expected) << "stage " << c.stage;
        }
        EXPECT_EQ(flight.trace.lines.back(), "beep");
        EXPECT_EQ(flight.pauses(), 3) << "one pass, and no banner pauses";
        EXPECT_EQ(flight.game.waveCount, c.waveCount);
        // The pass hands over before the king set-up, so energy and direction survive; otherwise
        // they would be 250 or 300, and 1. The king's position is different: the crash itself sets
        // it to 3.
        EXPECT_EQ(flight.game.kingEnergy, 120);
        EXPECT_EQ(flight.game.kingDir, -1);
        EXPECT_EQ(flight.game.kingX, 3);
    }
}

}  // namespace
}  // namespace nova
