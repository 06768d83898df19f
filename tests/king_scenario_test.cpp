// Whole king battles won from a scripted game: stage 1 from the title, stage 2 from its
// threshold. The keys live in demos/king_stage1.demo and demos/king_stage2.demo.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "loop/phase_loop.h"
#include "game_builder.h"
#include "support.h"

namespace nova::test {
namespace {



// Plays the demo headless with the trace on and judges the battle by the text it wrote: the sounds
// are counted line by line, and the capture message is searched for in the whole output.
TEST(KingScenarioTest, Stage1FromTheTitleWinsAgainstTalon) {
    std::string out;
    const TextSink sink = [&](std::string_view text) { out += text; };
    auto script = parseDemo(demoText("king_stage1.demo"));
    // Must stop the test here: on a demo that failed to parse, the std::get below would throw.
    ASSERT_TRUE(std::holds_alternative<DemoScript>(script));
    EXPECT_EQ(runHeadless(std::get<DemoScript>(std::move(script)), {.trace = true}, sink), EndReason::keys);
    std::vector<std::string> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    EXPECT_EQ(count(lines, "tone 260 1"), 0);    // never crashed
    EXPECT_EQ(count(lines, "tone 2000 2"), 25);  // 250 energy, 10 a hit
    EXPECT_EQ(count(lines, "beep"), 26);         // the threshold, then a flash for every hit
    EXPECT_EQ(count(lines, "tone 100 2"), 10);   // the destruction's flashes
    EXPECT_NE(out.find("  NOW CAPTURING ALL OF "), std::string::npos);
    EXPECT_NE(out.find("    OF THE COMMANDER   "), std::string::npos);
}

TEST(KingScenarioTest, Stage2FromItsThresholdWinsAgainstSpiderStar) {
    // The demo's keys are fixed, so they win only from a matching start; a change to these values
    // may need new keys.
    GameState game = support::GameBuilder()
                         .speed(4000)
                         .stage(2)
                         .rocket(kZettaRocket)
                         .weapon("│"_cp, 15)
                         .lives(3, 3)
                         .freshKing()
                         .kingAt(5, 1)
                         .laneSteps({1, 0, 0, 0, 0, 7})
                         .bombColumns({14, 25, 20})
                         .build();
    auto rig = rigFor(demoText("king_stage2.demo"));
    std::vector<Phase> phases;
    const EndReason end = runUntilEnd([&] {
        for (Phase phase = Phase::stageScreen; phase != Phase::end;) {
            phase = runPhase(phase, game, rig->services());
            // Notes the phase that comes next, and only once runPhase returns. The opening
            // stageScreen is therefore absent from the list, and capture stands last because the
            // keys run out while it is still running, before it can return a successor.
            phases.push_back(phase);
        }
    });
    EXPECT_EQ(end, EndReason::keys);
    EXPECT_EQ(phases, (std::vector<Phase>{Phase::meteorField, Phase::kingBattle2, Phase::capture}));
    EXPECT_LE(game.kingEnergy, 0);
    EXPECT_EQ(game.shipRow, 6);
    // 23 is the length of the expected text, counting its two leading blanks and the trailing one.
    EXPECT_EQ(screenText(rig->console(), 18, 11, 23), "  NOW CAPTURING ALL OF ");
}

}  // namespace
}  // namespace nova::test
