// The end of a won king battle: the stage-1 king's destruction, the ship's climb and
// the capture text, run on a headless rig.
#include <optional>

#include "game/game_state.h"
#include "game/phase.h"
#include "king/king_destroyed.h"
#include "game_builder.h"
#include "support.h"

namespace nova::test {
namespace {

GameState wonBattleState(int shipRow) {
    return support::GameBuilder().speed(100).rocket(kAlphaRocket).shipAt(shipRow, 23).kingAt(4, 0).build();
}

std::vector<std::string> destructionTrace(int climbSteps) {
    std::vector<std::string> lines;
    for (int flash = 0; flash < 10; ++flash) lines.insert(lines.end(), {"pause 2", "tone 100 2", "tone 250 1", "tone 600 1"});
    lines.emplace_back("pause 3");
    lines.insert(lines.end(), static_cast<std::size_t>(climbSteps), "pause 1");
    lines.emplace_back("pause 2");
    return lines;
}

TEST(KingCaptureTest, EveryDestructionFlashesTenTimes) {
    GameState game = wonBattleState(18);
    TraceLog trace;
    auto rig = rigFor("K . K");
    rig->setObserver(&trace);
    EXPECT_EQ(playPhase(runKingDestroyed, game, *rig), Phase::generalsBattle);
    EXPECT_EQ(trace.lines, destructionTrace(12));

    // A second king in the same run flashes ten times as well.
    trace.lines.clear();
    game.shipRow = 9;
    EXPECT_EQ(playPhase(runKingDestroyed, game, *rig), Phase::generalsBattle);
    EXPECT_EQ(trace.lines, destructionTrace(3));
    EXPECT_EQ(game.key, "K");
}

TEST(KingCaptureTest, DestructionLeavesTheDamagedKingUnderARestoredFrame) {
    GameState game = wonBattleState(18);
    game.kingX = 12;  // far right, as a replay's first king may be
    game.shipCol = 11;  // climbs past the king's left side
    auto rig = rigFor("K");
    Console& console = rig->console();
    console.setColour(PcColour::white, PcColour::blue);
    console.printAt(12, 20, "|||");  // a bomb left on the playfield
    playPhase(runKingDestroyed, game, *rig);
    EXPECT_EQ(screenText(console, 4, 22, 20), " ▄ ▄▄█▄███▌█▄▄█▄▄▄▄ ");
    EXPECT_EQ(screenText(console, 7, 22, 20), "  ▌▌   ▀▀▄▄▀▀   ▐▐▐ ");
    EXPECT_EQ(spanAttribute(console, 7, 31, 2), attributeOf(4, 15));  // the weak spot in red
    EXPECT_EQ(screenText(console, 12, 20, 3), "   ");
    // Rows 2 and 3 are put back in 11 on 0; past column 37 the explosion's row 3 remains,
    // its trailing blanks reaching kingX + 29.
    EXPECT_EQ(screenText(console, 2, 10, 28), std::string(28, ' '));
    EXPECT_EQ(spanAttribute(console, 2, 10, 28), attributeOf(11, 0));
    EXPECT_EQ(screenText(console, 3, 10, 28), "████████████████████████████");
    EXPECT_EQ(spanAttribute(console, 3, 10, 28), attributeOf(11, 0));
    EXPECT_EQ(screenText(console, 3, 38, 4), "█   ");
    EXPECT_EQ(spanAttribute(console, 3, 38, 4), attributeOf(12, 4));
    EXPECT_EQ(spanAttribute(console, 20, 10, 28), attributeOf(11, 0));
}

TEST(KingCaptureTest, TheShipClimbsToRow7) {
    struct Case {
        int shipRow;
        int steps;
        int endRow;
    };
    const Case cases[] = {{18, 12, 6}, {8, 2, 6}, {7, 1, 6}, {6, 0, 6}, {4, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ship on row " << c.shipRow);
        GameState game = wonBattleState(c.shipRow);
        game.stage = 2;
        TraceLog trace;
        auto rig = rigFor(".3 SPACE");
        rig->setObserver(&trace);
        EXPECT_EQ(playPhase(runCapture, game, *rig), Phase::generalsBattle);
        std::vector<std::string> expected(static_cast<std::size_t>(c.steps), "pause 1");
        expected.emplace_back("pause 2");
        EXPECT_EQ(trace.lines, expected);
        EXPECT_EQ(game.shipRow, c.endRow);
        EXPECT_EQ(game.key, " ");
        const Console& console = rig->console();
        if (c.steps > 0) {
            EXPECT_EQ(screenText(console, 7, 23, 3), "▄░▄");
            EXPECT_EQ(screenText(console, 8, 23, 3), "   ");
            EXPECT_EQ(spanAttribute(console, 8, 23, 3), attributeOf(11, 1));
        } else {
            EXPECT_EQ(screenText(console, 7, 23, 3), "   ");  // nothing drawn
            EXPECT_EQ(spanAttribute(console, 7, 23, 3), attributeOf(7, 0));
        }
    }
}

TEST(KingCaptureTest, CaptureTextWaitsForAnyKey) {
    GameState game = wonBattleState(6);
    auto rig = rigFor(".5 DOWN");
    EXPECT_EQ(playPhase(runCapture, game, *rig), Phase::generalsBattle);
    const Console& console = rig->console();
    EXPECT_EQ(screenText(console, 18, 11, 23), "  NOW CAPTURING ALL OF ");
    EXPECT_EQ(screenText(console, 19, 11, 23), "    OF THE COMMANDER   ");
    EXPECT_EQ(spanAttribute(console, 18, 11, 23), attributeOf(14, 1));
    EXPECT_EQ(spanAttribute(console, 19, 11, 23), attributeOf(14, 1));
    EXPECT_EQ(game.key.size(), 2U);  // a key without a character code still ends the wait
}

}  // namespace
}  // namespace nova::test
