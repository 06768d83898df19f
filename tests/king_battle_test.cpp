// The two king battles, driven pass by pass on a headless rig: each test sets the
// state at the start of a battle, feeds the polls of a pass or two and looks at what
// the battle did and which phase it named.
#include <algorithm>
#include <optional>

#include "game/game_state.h"
#include "game/phase.h"
#include "king/king_battle1.h"
#include "king/king_battle2.h"
#include "game_builder.h"
#include "support.h"

namespace nova::test {
namespace {

// Stage 1 at its threshold: TALON at full energy, ship at its start, bombs far away.
GameState battle1State() {
    return support::GameBuilder()
        .speed(100)
        .stage(1)
        .rocket(kAlphaRocket)
        .shipAt(18, 23)
        .weapon("!", 10)
        .lives(3, 3)
        .freshKing()
        .kingAt(2, 1)
        .bombColumns({30, 30, 30})
        .build();
}

GameState battle2State() { return support::GameBuilder(battle1State()).stage(2).freshKing().build(); }

PhaseProcedure battleOf(int stage) { return stage == 1 ? runKingBattle1 : runKingBattle2; }
GameState stateOf(int stage) { return stage == 1 ? battle1State() : battle2State(); }

// The trace, and the screen as it stood at every pause. A run stops at a poll, so the
// next pass has already moved the king; a pass's last pause shows the pass's end.
struct ScreensAtPauses : TraceLog {
    explicit ScreensAtPauses(const Console& watched) : console(watched) {}
    void paused(int units) override {
        TraceLog::paused(units);
        screens.push_back(console);
    }
    const Console& console;
    std::vector<Console> screens;
};
constexpr int kEndOfPass1 = 2;  // the third pause of the first pass

// The ship as the stage screen left it.
void drawShip(HeadlessRig& rig, const GameState& game) {
    rig.console().setColour(PcColour::lightCyan, PcColour::blue);
    rig.console().printAt(game.shipRow, game.shipCol, game.shipSprite);
}


// ---- Bombs -------------------------------------------------------------------------

TEST(KingBattleTest, BombHitsTheShipOnlyInsideItsWindow) {
    struct Case {
        int stage;
        int bomb;
        int shipOffset;  // shipCol - bombCol
        int shipRowBelowBomb;
        bool hit;
    };
    const Case cases[] = {
        {1, 0, -3, 0, false}, {1, 0, -2, 0, true}, {1, 0, 4, 0, true}, {1, 0, 5, 0, false},
        {1, 1, 0, 0, true},   {1, 1, 0, 1, false}, {1, 1, 0, -1, false},
        {2, 0, -2, 0, false}, {2, 0, -1, 0, true}, {2, 1, 3, 0, true},  {2, 2, 4, 0, false},
        {2, 2, -1, 0, true},  {2, 2, 3, 0, true},  {2, 1, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " bomb " << c.bomb + 1 << " offset " << c.shipOffset);
        GameState game = stateOf(c.stage);
        game.bombStep[c.bomb] = 5;  // row 13
        game.bombCol[c.bomb] = 20;
        game.shipRow = 13 + c.shipRowBelowBomb;
        game.shipCol = 20 + c.shipOffset;
        auto rig = rigFor(c.stage == 1 ? ".2" : ".");
        const auto next = playPhase(battleOf(c.stage), game, *rig);
        EXPECT_EQ(next == Phase::crash, c.hit);
    }
}

TEST(KingBattleTest, BombsFallOneRowPerPassAndRestartOnANewColumnAfterRow19) {
    GameState game = battle1State();
    game.shipCol = 11;
    game.bombStep = {10, 11, 0};
    game.bombCol = {30, 20, 0};
    auto rig = rigFor(".2");
    ScreensAtPauses watch(rig->console());
    rig->setObserver(&watch);
    playPhase(runKingBattle1, game, *rig);
    const Console& screen = watch.screens.at(kEndOfPass1);
    EXPECT_EQ(screenText(screen, 18, 30, 5), "█▄▄▄█");
    EXPECT_EQ(spanAttribute(screen, 18, 30, 5), attributeOf(15, 1));
    EXPECT_EQ(screenText(screen, 17, 30, 5), "     ");
    EXPECT_EQ(screenText(screen, 19, 11, 26), std::string(26, ' '));  // bomb 2's last image cleared
    EXPECT_EQ(game.bombStep[0], 11);
    EXPECT_EQ(game.bombStep[1], 0);
    EXPECT_EQ(game.bombCol[1], 11);  // the first draw from state 0 gives r = 0
}

// ---- Bullet ------------------------------------------------------------------------

TEST(KingBattleTest, BulletHurtsTheKingOnlyOnItsWeakSpot) {
    struct Case {
        int stage;
        int columnFromKing;
        int row;  // where the pass's flight puts the bullet
        bool hit;
    };
    const Case cases[] = {
        {1, 19, 7, true},  {1, 20, 8, true},  {1, 18, 7, false}, {1, 21, 8, false},
        {1, 19, 6, false}, {1, 20, 9, false}, {2, 14, 6, true},  {2, 15, 7, true},
        {2, 13, 6, false}, {2, 16, 7, false}, {2, 14, 8, false}, {2, 15, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " column kingX+" << c.columnFromKing << " row " << c.row);
        GameState game = stateOf(c.stage);
        const int kingX = c.stage == 1 ? 4 : 3;  // after the pass's moves from 2
        game.fireLatch = 1;
        game.bulletActive = 1;
        game.bulletRow = c.row + 1;
        game.bulletCol = kingX + c.columnFromKing;
        const int energy = game.kingEnergy;
        auto rig = rigFor(c.stage == 1 ? ".2" : ".");
        ScreensAtPauses watch(rig->console());
        rig->setObserver(&watch);
        playPhase(battleOf(c.stage), game, *rig);
        EXPECT_EQ(game.kingEnergy, c.hit ? energy - 10 : energy);
        EXPECT_EQ(count(watch.lines, "tone 2000 2"), c.hit ? 1 : 0);
        EXPECT_EQ(count(watch.lines, "beep"), c.hit ? 1 : 0);
        const int flashColumn = kingX + (c.stage == 1 ? 19 : 14);
        EXPECT_EQ(spanAttribute(watch.screens.at(kEndOfPass1), 7, flashColumn, 2) == attributeOf(15, 15), c.hit);
    }
}

TEST(KingBattleTest, AHitKeepsTheAutoShotGoingAndAMissStopsIt) {
    struct Case {
        int bulletRow;  // where the first pass's flight puts it
        int bulletCol;
        bool hit;
    };
    const Case cases[] = {
        {7, 4 + 19, true},
        {5, 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hit ? "hit" : "miss");
        GameState game = battle1State();
        game.shipRow = 15;
        game.shipCol = 11;
        game.fireLatch = 1;
        game.bulletActive = 1;
        game.bulletRow = c.bulletRow + 1;
        game.bulletCol = c.bulletCol;
        auto rig = rigFor(".4");  // two passes, no key
        playPhase(runKingBattle1, game, *rig);
        EXPECT_EQ(game.fireLatch, c.hit ? 1 : 0);
        EXPECT_EQ(game.bulletActive, c.hit ? 1 : 0);
        EXPECT_EQ(screenText(rig->console(), 13, 12, 1), c.hit ? "!" : " ");
        if (!c.hit) {
            EXPECT_EQ(screenText(rig->console(), 5, 11, 1), "!");  // the last image stays
        }
    }
}

TEST(KingBattleTest, SpaceLaunchesABulletTwoRowsAboveTheShipWithABlueTrail) {
    GameState game = battle1State();
    auto rig = rigFor(". SPACE");
    playPhase(runKingBattle1, game, *rig);
    EXPECT_EQ(screenText(rig->console(), 16, 24, 1), "!");
    EXPECT_EQ(spanAttribute(rig->console(), 16, 24, 1), attributeOf(4, 1));
    EXPECT_EQ(spanAttribute(rig->console(), 17, 24, 1), attributeOf(1, 1));
}

// ---- Thunder -----------------------------------------------------------------------

TEST(KingBattleTest, ThunderSpendsOneAttackPerFiveWhileAnyAreLeft) {
    struct Case {
        int thunder;
        const char* keys;
        int thunderLeft;
        int energy;
    };
    const Case cases[] = {
        {0, "5 .", 0, 250},
        {3, "5 .", 2, 240},
        {3, "5 5", 1, 230},
        {1, "5 5", 0, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "thunder " << c.thunder << " keys " << c.keys);
        GameState game = battle1State();
        game.thunder = c.thunder;
        game.bombStep = {4, 6, 0};
        TraceLog trace;
        auto rig = rigFor(c.keys);
        rig->setObserver(&trace);
        drawShip(*rig, game);
        playPhase(runKingBattle1, game, *rig);
        const bool used = c.thunderLeft < c.thunder;
        EXPECT_EQ(game.thunder, c.thunderLeft);
        EXPECT_EQ(game.kingEnergy, c.energy);
        EXPECT_EQ(count(trace.lines, "tone 1000 1"), c.thunder - c.thunderLeft);
        EXPECT_EQ(game.bombStep[0], used ? 1 : 5);
        EXPECT_EQ(screenText(rig->console(), 9, 68, 3), numberText(c.thunderLeft));
        EXPECT_EQ(spanAttribute(rig->console(), 18, 23, 3), used ? attributeOf(4, 1) : attributeOf(11, 1));
    }
}

TEST(KingBattleTest, ThunderClearsTheBombsAndRestartsBomb1ThenBomb2OnTheLeft) {
    GameState game = battle1State();
    game.bombStep = {4, 6, 0};
    game.bombCol = {15, 25, 0};
    auto rig = rigFor("@11 5 .");
    rig->services().pacing.seedFromClock();
    playPhase(runKingBattle1, game, *rig);
    EXPECT_EQ(game.bombCol[0], 29);
    EXPECT_EQ(game.bombCol[1], 12);  // 11 + round(10 x r): the bomb column rule would give 14
    // The images drawn earlier in the pass are gone.
    EXPECT_EQ(screenText(rig->console(), 12, 15, 5), "     ");
    EXPECT_EQ(screenText(rig->console(), 14, 25, 5), "     ");
}

TEST(KingBattleTest, AThunderThatDrainsTheKingEndsTheBattleBeforeAnyCrash) {
    GameState game = battle1State();
    game.kingEnergy = 5;
    game.thunder = 1;
    game.shipRow = 7;  // the closeness rule would crash it later in the pass
    auto rig = rigFor("5 .");
    EXPECT_EQ(playPhase(runKingBattle1, game, *rig), Phase::kingDestroyed);
    EXPECT_EQ(game.kingEnergy, 0);
    EXPECT_EQ(screenText(rig->console(), 13, 57, 18), "ENERGY :  0 / 250 ");
    EXPECT_EQ(spanAttribute(rig->console(), 13, 57, 18), attributeOf(15, 0));
}

// ---- Stage 1: the king and the ship --------------------------------------------------

TEST(KingBattleTest, ShipInTheKingsRowsCrashesAtTheFirstPass) {
    struct Case {
        int shipRow;
        const char* keys;
        bool crash;
    };
    const Case cases[] = {
        {7, ".2", true}, {7, "2 .", false}, {8, ".2", false}, {8, ". 8", true}, {4, "2 2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.shipRow << " keys " << c.keys);
        GameState game = battle1State();
        game.shipRow = c.shipRow;
        game.shipCol = 11;
        auto rig = rigFor(c.keys);
        EXPECT_EQ(playPhase(runKingBattle1, game, *rig) == Phase::crash, c.crash);
    }
}

TEST(KingBattleTest, Stage1KingMovesTwoColumnsAPassAndTurnsAt7And2) {
    struct Case {
        int kingX;
        int kingDir;
        int endX;
        int endDir;
    };
    const Case cases[] = {
        {0, 1, 2, 1}, {5, 1, 7, -1}, {6, 1, 6, -1}, {4, -1, 2, 1}, {3, -1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kingX " << c.kingX << " dir " << c.kingDir);
        GameState game = battle1State();
        game.kingX = c.kingX;
        game.kingDir = c.kingDir;
        auto rig = rigFor(".2");
        ScreensAtPauses watch(rig->console());
        rig->setObserver(&watch);
        playPhase(runKingBattle1, game, *rig);
        EXPECT_EQ(screenText(watch.screens.at(kEndOfPass1), 4, c.endX + 10, 20), " ▄▄▄▄█▄██████▄█▄▄▄▄ ");
        EXPECT_EQ(game.kingDir, c.endDir);
        EXPECT_EQ(game.kingX, c.endX + c.endDir);  // the next pass's first half-move
    }
}

TEST(KingBattleTest, Stage1PanelShowsActivatedTheEnergyAndTheKingsName) {
    GameState game = battle1State();
    game.kingName = "TALON SUPER";
    game.kingEnergy = 550;
    game.kingEnergyMax = 550;
    TraceLog trace;
    auto rig = rigFor(".2");
    rig->setObserver(&trace);
    playPhase(runKingBattle1, game, *rig);
    const Console& console = rig->console();
    EXPECT_EQ(screenText(console, 19, 67, 14), " ACTIVATED    ");
    EXPECT_EQ(spanAttribute(console, 19, 67, 14), attributeOf(15, 1));
    // The long name is printed after the energy line and covers its first letter.
    EXPECT_EQ(screenText(console, 13, 42, 35), "KING TALON SUPERNERGY :  550 / 550 ");
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"pause 2", "pause 1", "pause 1", "pause 2"}));
}

// ---- Stage 2 -----------------------------------------------------------------------

TEST(KingBattleTest, Stage2FiveAtPoll1SpendsTwoThunders) {
    struct Case {
        int energy;
        int thunder;
        int energyLeft;
        int thunderLeft;
        std::optional<Phase> next;
        const char* energyNumbers;  // the energy line from column 66; "KING SPIDER STAR" covers its first letter
    };
    const Case cases[] = {
        {300, 3, 280, 1, std::nullopt, " 280 / 300 "},
        {300, 1, 290, 0, std::nullopt, " 290 / 300 "},
        // The second line is not limited to 0 and shows the overdraft before the climb.
        {5, 3, -10, 1, Phase::capture, "-10 / 300  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "energy " << c.energy << " thunder " << c.thunder);
        GameState game = battle2State();
        game.kingEnergy = c.energy;
        game.thunder = c.thunder;
        TraceLog trace;
        auto rig = rigFor("5");
        rig->setObserver(&trace);
        EXPECT_EQ(playPhase(runKingBattle2, game, *rig), c.next);
        EXPECT_EQ(game.kingEnergy, c.energyLeft);
        EXPECT_EQ(game.thunder, c.thunderLeft);
        EXPECT_EQ(count(trace.lines, "tone 1000 1"), c.thunder - c.thunderLeft);
        EXPECT_EQ(screenText(rig->console(), 13, 66, 11), c.energyNumbers);
    }
}

TEST(KingBattleTest, Stage2PollsAndMovesDependOnTheRocket) {
    struct Case {
        std::string_view rocket;
        const char* keys;
        int shipCol;
        int shipRow;
    };
    const Case cases[] = {
        {kAlphaRocket, ". 6", 23, 18},   // a "6" at poll 2 is lost
        {kZettaRocket, ". 6", 24, 18},
        {kAlphaRocket, ". . 6", 24, 18},  // the alpha rocket's third poll is poll 4
        {kZettaRocket, ". . 6", 24, 18},  // poll 3
        {kAlphaRocket, "6", 25, 18},      // poll 1's key moves twice
        {kAlphaRocket, "8", 23, 16},
        {kZettaRocket, ". 4", 22, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.rocket == kAlphaRocket ? "alpha" : "zetta") << " keys " << c.keys);
        GameState game = battle2State();
        game.shipSprite = std::string(c.rocket);
        auto rig = rigFor(c.keys);
        playPhase(runKingBattle2, game, *rig);
        EXPECT_EQ(game.shipCol, c.shipCol);
        EXPECT_EQ(game.shipRow, c.shipRow);
    }
}

// An upgraded rocket reads a thunder at polls 2 and 3 too, after the bombs have stepped
// down: the thunder's blanks fall a row below the images drawn in the pass, which stay on
// the screen as debris while bombs 1 and 2 start again from the top. With the alpha rocket
// a "5" at poll 2 is lost and the bombs fall on.
TEST(KingBattleTest, Stage2ThunderAtPolls2And3LeavesTheBombImagesAsDebris) {
    struct Case {
        std::string_view rocket;
        const char* keys;  // the polls up to the next pass's first
        bool thunder;
    };
    const Case cases[] = {
        {kZettaRocket, ". 5 . .", true},   // poll 2
        {kZettaRocket, ". . 5 .", true},   // poll 3
        {kSuperRocket, ". 5 . .", true},
        {kAlphaRocket, ". 5 .", false},    // poll 2 reads no thunder; the "." is poll 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.rocket == kAlphaRocket ? "alpha" : "upgraded") << " keys " << c.keys);
        GameState game = battle2State();
        game.shipSprite = std::string(c.rocket);
        game.bombStep = {4, 6, 0};   // drawn on rows 12 and 14 in the first pass
        game.bombCol = {15, 25, 30};
        TraceLog trace;
        auto rig = rigFor(c.keys);
        rig->setObserver(&trace);
        EXPECT_EQ(playPhase(runKingBattle2, game, *rig), std::nullopt);  // no crash
        const Console& console = rig->console();
        EXPECT_EQ(game.thunder, c.thunder ? 2 : 3);
        EXPECT_EQ(game.kingEnergy, c.thunder ? 290 : 300);
        EXPECT_EQ(count(trace.lines, "tone 1000 1"), c.thunder ? 1 : 0);
        // Bomb 1 drawn on row 12, bomb 2 on row 14; the next pass draws them a row lower
        // unless the thunder sent them back to the top.
        const char* const debris = c.thunder ? "|||" : "   ";
        const char* const fallen = c.thunder ? "   " : "|||";
        EXPECT_EQ(screenText(console, 12, 15, 3), debris);
        EXPECT_EQ(screenText(console, 13, 15, 3), fallen);
        EXPECT_EQ(screenText(console, 14, 25, 3), debris);
        EXPECT_EQ(screenText(console, 15, 25, 3), fallen);
        if (c.thunder) {
            EXPECT_EQ(game.bombStep[0], 0);
            EXPECT_EQ(game.bombStep[1], 0);
            EXPECT_EQ(screenText(console, 8, game.bombCol[0], 3), "|||");
            EXPECT_EQ(screenText(console, 8, game.bombCol[1], 3), "|||");
        }
    }
}

// The debris is only a picture: the ship flies through it unharmed.
TEST(KingBattleTest, Stage2ThunderDebrisDoesNotHitTheShip) {
    GameState game = battle2State();
    game.shipSprite = std::string(kZettaRocket);
    game.shipRow = 15;
    game.shipCol = 25;
    game.bombStep = {4, 6, 0};
    game.bombCol = {15, 25, 30};
    auto rig = rigFor(". 5 . . 8");  // the next pass's first poll moves the ship up twice
    EXPECT_EQ(playPhase(runKingBattle2, game, *rig), std::nullopt);
    EXPECT_EQ(game.shipRow, 13);
    EXPECT_EQ(screenText(rig->console(), 12, 15, 3), "|||");  // bomb 1's debris
    EXPECT_EQ(screenText(rig->console(), 13, 25, 3), "▐▄▌");
}

TEST(KingBattleTest, Stage2Bomb3RestartsOverTheShip) {
    struct Case {
        int ticks;  // seeds the generator: round(2 x r) is 0 for 19, 1 for 1, 2 for 11
        int shipCol;
        int bombCol;
    };
    const Case cases[] = {
        {19, 20, 20}, {1, 20, 21}, {11, 20, 22}, {1, 32, 33}, {11, 32, 30}, {19, 34, 30}, {1, 33, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ticks " << c.ticks << " ship column " << c.shipCol);
        GameState game = battle2State();
        game.shipCol = c.shipCol;
        game.bombStep = {3, 3, 11};
        auto rig = rigFor("@" + std::to_string(c.ticks) + " .3");
        rig->services().pacing.seedFromClock();
        playPhase(runKingBattle2, game, *rig);
        EXPECT_EQ(game.bombCol[2], c.bombCol);
        EXPECT_EQ(game.bombStep[2], 0);
        EXPECT_EQ(screenText(rig->console(), 8, c.bombCol, 3), "│││");
        EXPECT_EQ(spanAttribute(rig->console(), 8, c.bombCol, 3), attributeOf(3, 1));
    }
}

TEST(KingBattleTest, Stage2KingMovesOneColumnAPassAndTurnsAt16And2) {
    struct Case {
        int kingX;
        int kingDir;
        int endX;
        int endDir;
    };
    const Case cases[] = {{14, 1, 15, 1}, {15, 1, 16, -1}, {4, -1, 3, -1}, {3, -1, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kingX " << c.kingX << " dir " << c.kingDir);
        GameState game = battle2State();
        game.stage = 1;  // the battle itself makes it stage 2
        game.kingX = c.kingX;
        game.kingDir = c.kingDir;
        auto rig = rigFor(".3");
        ScreensAtPauses watch(rig->console());
        rig->setObserver(&watch);
        playPhase(runKingBattle2, game, *rig);
        EXPECT_EQ(game.stage, 2);
        // The pass ends on picture B with the weak-spot mark in its middle.
        const Console& screen = watch.screens.at(kEndOfPass1);
        EXPECT_EQ(screenText(screen, 6, c.endX + 10, 11), "  ▀▀█▄█▀▀  ");
        EXPECT_EQ(screenText(screen, 7, c.endX + 15, 1), "│");
        EXPECT_EQ(spanAttribute(screen, 7, c.endX + 15, 1), attributeOf(14, 1));
        EXPECT_EQ(game.kingDir, c.endDir);
        EXPECT_EQ(game.kingX, c.endX + c.endDir);  // the next pass's first move
    }
}

TEST(KingBattleTest, Stage2HitsLateInThePassTakeEnergyWithoutFlash) {
    GameState game = battle2State();
    game.shipRow = 15;
    game.shipCol = 11;
    game.fireLatch = 1;
    game.bulletActive = 1;
    game.bulletRow = 9;  // rows 8 and then 7: a hit at the bullet step after poll 2
    game.bulletCol = 3 + 14;
    TraceLog trace;
    auto rig = rigFor(".3");
    rig->setObserver(&trace);
    playPhase(runKingBattle2, game, *rig);
    EXPECT_EQ(game.kingEnergy, 290);
    EXPECT_EQ(count(trace.lines, "tone 2000 2"), 1);
    EXPECT_EQ(count(trace.lines, "beep"), 0);
    EXPECT_EQ(game.bulletActive, 1);  // the auto-shot launched the next one at once
    EXPECT_EQ(game.bulletRow, 13);
}

TEST(KingBattleTest, Stage2BulletOnRow1EndsInsteadOfLeavingTheScreen) {
    GameState game = battle2State();
    game.shipRow = 4;
    game.shipCol = 30;
    // Pass 1: space at poll 2 launches a bullet that climbs to row 1 without a top check.
    auto rig = rigFor(". SPACE . .");
    EXPECT_EQ(playPhase(runKingBattle2, game, *rig), std::nullopt);
    EXPECT_EQ(game.bulletActive, 0);
    EXPECT_EQ(game.fireLatch, 0);
    EXPECT_EQ(game.bulletRow, 1);
    EXPECT_EQ(screenText(rig->console(), 1, 31, 1), "!");
    EXPECT_EQ(spanAttribute(rig->console(), 2, 31, 1), attributeOf(1, 1));
}

}  // namespace
}  // namespace nova::test
