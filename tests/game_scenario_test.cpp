// Whole games from the title, played headless from the committed demos/game_*.demo and
// checked at the moments that matter: the state and the screen at the entry of every
// phase, the trace's events, and the king's line of the panel at every pause. Their
// traces, screen hashes included, are compared byte for byte by the command-line test.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "loop/phase_loop.h"
#include "support.h"

namespace nova::test {
namespace {

using Screen = std::vector<std::string>;  // 25 rows as UTF-8

Screen screenOf(const Console& console) {
    Screen rows;
    for (int row = 1; row <= Console::kRows; ++row) rows.push_back(screenText(console, row, 1, Console::kColumns));
    return rows;
}

// `length` characters of a row, counted in glyphs (the rows are UTF-8).
std::string textAt(const Screen& screen, int row, int column, int length) {
    std::string text;
    const std::string& line = screen[static_cast<std::size_t>(row - 1)];
    int glyph = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const bool starts = (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
        if (starts) ++glyph;
        if (glyph >= column && glyph < column + length) text += line[i];
    }
    return text;
}

// The trace's events, and the king's line (row 13 from column 42) whenever a pause finds
// it changed. The energy line is printed right before the king's name, which may cover
// its first letter, so a pause only ever sees the two together.
struct Watch : TraceLog {
    explicit Watch(const Console& watched) : console(watched) {}
    void paused(int units) override {
        TraceLog::paused(units);
        const std::string line = screenText(console, 13, 42, 35);
        if (kingLines.empty() || kingLines.back() != line) kingLines.push_back(line);
    }
    const Console& console;
    std::vector<std::string> kingLines;
};

struct Moment {
    Phase phase;
    GameState game;
    Screen screen;
    std::size_t kingLines;  // king's lines seen so far
};

struct Playthrough {
    EndReason end = EndReason::error;
    std::vector<Moment> entries;  // at the entry of every phase
    Moment last;                  // when the run ended
    std::vector<std::string> events;
    std::vector<std::string> kingLines;

    std::vector<Phase> path() const {
        std::vector<Phase> phases;
        for (const Moment& moment : entries) phases.push_back(moment.phase);
        return phases;
    }
    // The nth entry (1-based) of a phase.
    const Moment& entry(Phase phase, int nth) const {
        for (const Moment& moment : entries)
            if (moment.phase == phase && --nth == 0) return moment;
        ADD_FAILURE() << "phase entered fewer times than asked";
        return last;
    }
    // The phase entered right before the given entry.
    Phase before(const Moment& moment) const {
        const auto at = static_cast<std::size_t>(&moment - entries.data());
        return at == 0 ? Phase::end : entries[at - 1].phase;
    }
    // The first king's line a pause showed after the moment, past the blank panel.
    std::string kingLineAfter(const Moment& moment) const {
        for (std::size_t i = moment.kingLines; i < kingLines.size(); ++i)
            if (kingLines[i].find_first_not_of(' ') != std::string::npos) return kingLines[i];
        return {};
    }
    // The trace's events, only those of the given kinds.
    std::vector<std::string> eventsOf(std::initializer_list<std::string_view> kinds) const {
        std::vector<std::string> picked;
        for (const std::string& line : events)
            if (std::any_of(kinds.begin(), kinds.end(), [&](std::string_view kind) { return line.starts_with(kind); }))
                picked.push_back(line);
        return picked;
    }
};


// Plays the demo, or only its keys before the comment line `until`.
Playthrough play(const std::string& name, std::string_view until = {}) {
    std::string text = demoText(name);
    if (!until.empty()) {
        const std::size_t at = text.find(until);
        EXPECT_NE(at, std::string::npos) << until;
        text.resize(std::min(at, text.size()));
    }
    auto rig = rigFor(text);
    Watch watch(rig->console());
    rig->setObserver(&watch);
    Playthrough run;
    GameState game;
    run.end = runUntilEnd([&] {
        for (Phase phase = Phase::title; phase != Phase::end; phase = runPhase(phase, game, rig->services()))
            run.entries.push_back({phase, game, screenOf(rig->console()), watch.kingLines.size()});
    });
    run.last = {Phase::end, game, screenOf(rig->console()), watch.kingLines.size()};
    run.events = watch.lines;
    run.kingLines = watch.kingLines;
    return run;
}

std::string seedLine(std::uint32_t ticks) {
    char text[16];
    std::snprintf(text, sizeof text, "seed %08x", timeOfDaySeed(ticks));
    return text;
}

using enum Phase;

TEST(GameScenarioTest, BothStagesToTheEndingAndIntoTheReplay) {
    const Playthrough run = play("game_full.demo");
    EXPECT_EQ(run.end, EndReason::keys);
    EXPECT_EQ(run.path(), (std::vector<Phase>{
                              title, newGameSetup, stageScreen, meteorField, kingBattle1,         //
                              crash, stageScreen, meteorField, kingBattle1, kingDestroyed,         //
                              generalsBattle, stage2Setup, upgradeHq, stageScreen, meteorField,    //
                              kingBattle2, crash, stageScreen, meteorField, kingBattle2, capture,  //
                              generalsBattle, victory, replaySetup, stageScreen, meteorField, kingBattle1,
                          }));
    // Banners: two in stage 1, one in stage 2, two again in the replay, which is reseeded.
    EXPECT_EQ(run.eventsOf({"seed", "pause 5", "music"}),
              (std::vector<std::string>{
                  seedLine(11), seedLine(1234), "pause 5", "pause 5", "music \"T100 O3 EEDCD\"",
                  "music \" T180 C7D3E7 F7G7\"", "pause 5", "music \"T100 O3 EEDCD\"", "music \"dde CDE GAB\"",
                  seedLine(654321), "pause 5", "pause 5"}));

    // Stage 1 won with "A WIN"; stage 2 won without it.
    EXPECT_EQ(textAt(run.entry(stage2Setup, 1).screen, 19, 70, 5), "A WIN");
    EXPECT_EQ(textAt(run.entry(victory, 1).screen, 19, 42, 39), "█    WINNER RESULT TABLE :            █");

    // Upgrade HQ took ROCKET and SWORD on the starting roster and three thunders.
    const GameState& stage2 = run.entry(stageScreen, 3).game;
    EXPECT_EQ(stage2.stage, 2);
    EXPECT_EQ(stage2.shipSprite, kZettaRocket);
    EXPECT_EQ(stage2.bulletDamage, 15);
    EXPECT_EQ(stage2.roster[1], (Warrior{"MARLO", 75, 35}));
    EXPECT_EQ(stage2.thunder, 3);
    EXPECT_EQ(stage2.lives, 2);
    EXPECT_EQ(run.entry(kingBattle2, 1).game.waveCount, 12);

    EXPECT_EQ(textAt(run.entry(generalsBattle, 1).screen, 19, 11, 23), "    OF THE COMMANDER   ");
    EXPECT_EQ(textAt(run.entry(generalsBattle, 2).screen, 18, 11, 23), "  NOW CAPTURING ALL OF ");

    // The ending: the story until a key, then credits, thanks and the question; the
    // tune, then "Y" with its beep.
    const Playthrough story = play("game_full.demo", "# the ending");
    EXPECT_EQ(story.path().back(), victory);
    EXPECT_EQ(textAt(story.last.screen, 5, 10, 28), "█ AFTER THIS LONG BATTLE   █");
    EXPECT_EQ(textAt(story.last.screen, 14, 10, 28), "█             THE CAPTAIN  █");
    const Screen& ending = run.entry(replaySetup, 1).screen;
    EXPECT_EQ(textAt(ending, 5, 10, 28), "█ NOVA-GATE                █");
    EXPECT_EQ(textAt(ending, 14, 19, 12), "THANK YOU ! ");
    EXPECT_EQ(textAt(ending, 18, 19, 16), "CONTINUE ? (Y/N)");
    const auto tune = std::find(run.events.begin(), run.events.end(), "music \"dde CDE GAB\"");
    ASSERT_GE(std::distance(tune, run.events.end()), 3);
    EXPECT_EQ(*(tune + 1), "beep");
    EXPECT_EQ(*(tune + 2), seedLine(654321));

    // The replay: super rocket, one life, five thunders, 50 less speed, and TALON SUPER.
    const GameState& replay = run.entry(stageScreen, 5).game;
    EXPECT_EQ(replay.stage, 1);
    EXPECT_EQ(replay.shipSprite, kSuperRocket);
    EXPECT_EQ(replay.bulletDamage, 20);
    EXPECT_EQ(replay.lives, 1);
    EXPECT_EQ(replay.thunder, 5);
    EXPECT_EQ(replay.speedUnit, 200 - 50);
    EXPECT_EQ(replay.roster[1], (Warrior{"MARLO", 75, 30}));
    // "KING TALON SUPER" ends on the energy line's first letter.
    EXPECT_EQ(run.kingLines.back(), "KING TALON SUPERNERGY :  550 / 550 ");
    EXPECT_EQ(textAt(run.last.screen, 11, 42, 12), "SUPER ROCKET");
}

TEST(GameScenarioTest, LostGeneralsBattleThenContinueStartsStageOneAgain) {
    const Playthrough run = play("game_lost_battle.demo");
    EXPECT_EQ(run.end, EndReason::keys);
    EXPECT_EQ(run.path(), (std::vector<Phase>{title, newGameSetup, stageScreen, meteorField, kingBattle1, kingDestroyed,
                                              generalsBattle, gameOver, newGameSetup, stageScreen, meteorField}));
    EXPECT_EQ(textAt(run.entry(gameOver, 1).screen, 19, 70, 5), "B WIN");
    const Screen& gameOverScreen = run.entry(newGameSetup, 2).screen;
    EXPECT_EQ(textAt(gameOverScreen, 12, 10, 36), "   YOU HAVE FAILED YOUR MISSION !!!!");
    EXPECT_EQ(textAt(gameOverScreen, 15, 10, 23), "         CONTINUE (Y/N)");
    // The new game is seeded afresh and shows both stage-1 banners.
    EXPECT_EQ(run.eventsOf({"seed", "pause 5"}),
              (std::vector<std::string>{seedLine(2000), seedLine(31337), "pause 5", "pause 5", seedLine(777777),
                                        "pause 5", "pause 5"}));
    const GameState& again = run.entry(stageScreen, 2).game;
    EXPECT_EQ(again.stage, 1);
    EXPECT_EQ(again.speedUnit, 400);  // speed key "7" of the title, kept
    EXPECT_EQ(again.lives, 3);
    EXPECT_EQ(again.thunder, 3);
    EXPECT_EQ(again.waveCount, 0);
    EXPECT_EQ(again.shipSprite, kAlphaRocket);
    EXPECT_EQ(textAt(run.last.screen, 10, 43, 11), "▄░▄ ▄░▄ ▄░▄");
}

// Every crash but the last leads back through the stage screen; the last one leads to
// the game-over screen, whose answer ends the program or starts a new game.
void expectGameOverFromCrashes(const std::string& demo, const std::vector<Phase>& crashedIn,
                               const std::vector<int>& shipRowsAtCrashes, const std::vector<int>& wavesAtCrashes,
                               EndReason end) {
    const Playthrough run = play(demo);
    EXPECT_EQ(run.end, end);
    const int crashes = static_cast<int>(crashedIn.size());
    for (int n = 1; n <= crashes; ++n) {
        const Moment& crashed = run.entry(crash, n);
        const auto i = static_cast<std::size_t>(n - 1);
        EXPECT_EQ(run.before(crashed), crashedIn[i]) << "crash " << n;
        EXPECT_EQ(crashed.game.shipRow, shipRowsAtCrashes[i]) << "crash " << n;
        EXPECT_EQ(crashed.game.waveCount, wavesAtCrashes[i]) << "crash " << n;
        EXPECT_EQ(crashed.game.lives, crashes + 1 - n) << "crash " << n;
    }
    const Moment& over = run.entry(gameOver, 1);
    EXPECT_EQ(run.before(over), crash);
    EXPECT_EQ(over.game.lives, 0);
    if (end == EndReason::quit) {
        EXPECT_EQ(run.events.back(), "beep");  // "n" or "N"
        EXPECT_EQ(textAt(run.last.screen, 15, 10, 23), "         CONTINUE (Y/N)");
        return;
    }
    // "y": a new game at stage 1, whatever the lost game had.
    const GameState& again = run.last.game;
    EXPECT_EQ(again.stage, 1);
    EXPECT_EQ(again.lives, 3);
    EXPECT_EQ(again.thunder, 3);
    EXPECT_EQ(again.shipSprite, kAlphaRocket);
    EXPECT_EQ(again.bulletDamage, 10);
    EXPECT_EQ(textAt(run.last.screen, 2, 42, 12), " STAGE :  1 ");
}

TEST(GameScenarioTest, LastShipLostLeadsToTheGameOverScreen) {
    struct Case {
        std::string demo;
        std::vector<Phase> crashedIn;
        std::vector<int> shipRowsAtCrashes;
        std::vector<int> wavesAtCrashes;
        EndReason end;
    };
    const Case cases[] = {
        // Waves already completed stay counted after a meteor hit.
        {"game_over_meteor.demo", {meteorField, meteorField, meteorField}, {18, 18, 18}, {3, 6, 8}, EndReason::quit},
        // A bomb, then the ship up in the king's rows; each time back to TALON at once.
        {"game_over_king1.demo", {kingBattle1, kingBattle1, kingBattle1}, {18, 6, 6}, {9, 9, 9}, EndReason::quit},
        // Stage 1 with a crash in TALON's battle, then two in SPIDER STAR's; "y" at the end.
        {"game_over_king2.demo", {kingBattle1, kingBattle2, kingBattle2}, {10, 18, 18}, {9, 12, 12}, EndReason::keys},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.demo);
        expectGameOverFromCrashes(c.demo, c.crashedIn, c.shipRowsAtCrashes, c.wavesAtCrashes, c.end);
    }
}

// A crash in a king battle: one meteor pass, then the same king with the energy it had,
// its last direction, and kingX from 3.
TEST(GameScenarioTest, KingAfterACrashReturnsWithTheEnergyItHad) {
    struct Case {
        std::string demo;
        Phase battle;
        int crash;  // which crash of the run
        std::string kingLine;
    };
    const Case cases[] = {
        {"game_full.demo", kingBattle1, 1, "KING TALON     ENERGY :  200 / 250 "},
        {"game_full.demo", kingBattle2, 2, "KING SPIDER STARNERGY :  210 / 300 "},
        // Two thunders (one "5" read by poll 1) and a hit before the crash.
        {"game_over_king2.demo", kingBattle2, 2, "KING SPIDER STARNERGY :  270 / 300 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kingLine);
        const Playthrough run = play(c.demo);
        const Moment& crashed = run.entry(crash, c.crash);
        ASSERT_EQ(run.before(crashed), c.battle);
        const auto at = static_cast<std::size_t>(&crashed - run.entries.data());
        ASSERT_LT(at + 3, run.entries.size());
        EXPECT_EQ(run.entries[at + 1].phase, stageScreen);
        EXPECT_EQ(run.entries[at + 2].phase, meteorField);
        const Moment& back = run.entries[at + 3];
        EXPECT_EQ(back.phase, c.battle);
        EXPECT_LT(crashed.game.kingEnergy, crashed.game.kingEnergyMax);
        EXPECT_EQ(back.game.kingEnergy, crashed.game.kingEnergy);
        EXPECT_EQ(back.game.kingEnergyMax, crashed.game.kingEnergyMax);
        EXPECT_EQ(back.game.kingDir, crashed.game.kingDir);
        EXPECT_EQ(back.game.kingX, 3);
        EXPECT_EQ(run.kingLineAfter(crashed), c.kingLine);
    }
}

}  // namespace
}  // namespace nova::test
