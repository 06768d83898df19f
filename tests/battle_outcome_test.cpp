// The General's battle as a whole: the duels in order, the early decisions, the result
// texts and the three ways out.
#include <string>
#include <vector>

#include "battle/generals_battle.h"
#include "game/game_state.h"
#include "game_builder.h"
#include "support.h"

namespace nova {
namespace {

using test::keys;
using test::runUntilEnd;

struct BattleRig : test::SeededRig {
    Phase next = Phase::end;

    BattleRig(const std::string& demo, int stage) : SeededRig(demo) {
        game = support::GameBuilder().roster().stage(stage).build();
    }
    EndReason fight() { return runUntilEnd([&] { next = runGeneralsBattle(game, rig->services()); }); }

    // "L" or "D" for each of duels 1 and 2 that side A lost, told by its sound.
    std::string lossSounds() const {
        std::string losses;
        for (const std::string& line : trace.lines) {
            if (line == "tone 300 2") losses += 'L';
            if (line == "tone 1 1") losses += 'D';
        }
        return losses;
    }
};

// Duel outcomes: W side B down, L side A down, D both down. Each time of day was
// found by trying readings in order until the draws gave that way through the battle.
struct Way {
    int stage;
    int reading;
    const char* picks;
    const char* duels;
    Phase next;
    const char* result;
    int tally;
};

constexpr Way kWays[] = {
    {1, 68, "1 2 3", "WW", Phase::stage2Setup, "A WIN", 2},
    {1, 12, "1 2 3", "DL", Phase::gameOver, "B WIN", -2},
    {1, 4, "1 2 3", "WLW", Phase::stage2Setup, "A WIN", 1},
    {1, 23, "1 2 3", "LWW", Phase::stage2Setup, "A WIN", 1},
    {1, 46, "1 2 3", "LWL", Phase::gameOver, "B WIN", -1},
    {1, 38, "1 2 3", "WDL", Phase::gameOver, "B WIN", -1},
    {1, 43, "1 2 3", "WLD", Phase::gameOver, "     ", -1},
    {1, 53, "1 2 3", "LWD", Phase::gameOver, "     ", -1},
    {2, 507, "4 1 3", "WW", Phase::victory, "     ", 2},
    {2, 198, "4 1 3", "DD", Phase::gameOver, "B WIN", -2},
    {2, 23, "4 1 3", "LL", Phase::gameOver, "B WIN", -2},
    {2, 488, "4 1 3", "DWW", Phase::victory, "     ", 1},
    {2, 10, "4 1 3", "WLW", Phase::victory, "     ", 1},
    {2, 15, "4 1 3", "DWL", Phase::gameOver, "B WIN", -1},
    {2, 306, "4 1 3", "WDD", Phase::gameOver, "     ", -1},
    {2, 46, "4 1 3", "LWD", Phase::gameOver, "     ", -1},
};

void expectMarks(BattleRig& battle, const std::string& duels) {
    for (std::size_t i = 0; i < duels.size(); ++i) {
        const int row = 16 + static_cast<int>(i);
        if (duels[i] == 'W') EXPECT_EQ(battle.text(row, 67, 8), "LOSE    ") << "duel " << i + 1;
        else EXPECT_EQ(battle.text(row, 47, 7), "LOSE   ") << "duel " << i + 1;
    }
    if (duels.size() == 2) {  // duel 3 is not fought: its pairing keeps its names
        EXPECT_EQ(battle.text(18, 47, 5), battle.game.sideA[2].name);
        EXPECT_EQ(battle.text(18, 67, 7), battle.game.sideB[2].name);
    }
}

TEST(BattleOutcomeTest, EveryWayThroughABattleLeadsToItsExit) {
    for (const Way& way : kWays) {
        const std::string duels = way.duels;
        SCOPED_TRACE("stage " + std::to_string(way.stage) + " " + duels);
        BattleRig battle("@" + std::to_string(way.reading) + " " + way.picks + keys(200), way.stage);
        EXPECT_EQ(battle.fight(), EndReason::quit);
        EXPECT_EQ(battle.next, way.next);
        EXPECT_EQ(battle.text(19, 70, 5), way.result);
        EXPECT_EQ(battle.game.duelTally, way.tally);
        expectMarks(battle, duels);
        std::string losses;
        for (std::size_t i = 0; i < 2; ++i)
            if (duels[i] != 'W') losses += duels[i];
        EXPECT_EQ(battle.lossSounds(), losses);
        EXPECT_EQ(battle.game.roster, startingRoster());
    }
}

// Side A's attack of 5 always hits for 5, a critical hit, so side B loses exactly 10 an
// exchange: power 999 wins every duel, power 1 loses in one exchange. Line-up 1 of
// stage 1 brings powers 100, 40 and 180: a duel waits once before its exchanges and once
// after each, and the battle waits between duels unless it is decided.
TEST(BattleOutcomeTest, KeyWaitsComeOnlyWhereTheBattleGoesOn) {
    struct Case { std::array<int, 3> powers; int waits; Phase next; };
    const Case cases[] = {
        {{999, 999, 999}, 11 + 1 + 5, Phase::stage2Setup},
        {{1, 1, 999}, 2 + 1 + 2, Phase::gameOver},
        {{999, 1, 999}, 11 + 1 + 2 + 1 + 19, Phase::stage2Setup},
        {{1, 999, 1}, 2 + 1 + 5 + 1 + 2, Phase::gameOver},
    };
    for (const Case& c : cases) {
        for (const int given : {c.waits, c.waits - 1}) {
            BattleRig battle("@0 1 2 3" + keys(given), 1);
            for (std::size_t i = 0; i < 3; ++i) battle.game.roster[i] = {battle.game.roster[i].name, c.powers[i], 5};
            const EndReason end = battle.fight();
            EXPECT_EQ(end, given == c.waits ? EndReason::quit : EndReason::keys) << c.waits << " waits, " << given << " keys";
            if (end == EndReason::quit) {
                EXPECT_EQ(battle.next, c.next);
            }
        }
    }
}

}  // namespace
}  // namespace nova
