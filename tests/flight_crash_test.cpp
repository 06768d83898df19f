// The crash sequence: the picture over the ship, the three tones, the cleared screen,
// what it resets and what it keeps, and where it leads.
#include <gtest/gtest.h>

#include <algorithm>

#include "flight/crash.h"
#include "game/game_state.h"
#include "loop/phase_loop.h"
#include "game_builder.h"
#include "support.h"

namespace nova {
namespace {

using test::rigFor;
using test::screenText;
using test::TraceLog;

// Keeps the picture as it stood when the first tone was asked for: the screen is
// cleared right after the tones are queued.
struct PictureCatcher : TraceLog {
    // Holds a reference to the live screen, so the rig has to outlive the catcher.
    explicit PictureCatcher(const Console& screen) : console(screen) {}
    void toneRequested(int frequency, double ticks) override {
        // The copy must be made before the base class logs the tone, because an empty log is what
        // marks the first one. Any event logged earlier would leave the picture blank.
        if (lines.empty()) picture = console;
        TraceLog::toneRequested(frequency, ticks);
    }
    const Console& console;
    Console picture;
};

// A ship in mid-flight whose steps, king position and bullet differ from the values a crash gives
// them, so a reset that is left out shows up. The columns, king and waves are there to prove what
// is kept.
GameState crashingShip(int row, int column, int lives) {
    return support::GameBuilder()
        .key("8")
        .stage(1)
        .shipAt(row, column)
        .lives(lives, 2)
        .laneSteps({5, 6, 7, 8, 9, 10})
        .laneColumns({12, 13, 14, 15, 16, 17})
        .king("TALON ", 70)
        .kingAt(12, -1)
        .bombSteps({4, 5, 6})
        .bombColumns({20, 21, 22})
        .bulletFlying()
        .build();
}

struct PictureCase {
    int shipRow;
    int shipCol;
};

TEST(CrashTest, PictureCoversTheShipInItsColoursBeforeTheTones) {
    const PictureCase cases[] = {
        {10, 20},
        {4, 11},
        {18, 34},
    };
    for (const PictureCase& c : cases) {
        auto rig = rigFor("");
        PictureCatcher catcher(rig->console());
        rig->setObserver(&catcher);
        GameState game = crashingShip(c.shipRow, c.shipCol, 3);
        runCrash(game, rig->services());
        // The picture is 3 rows by 18 columns, starting one row above and two columns left of the
        // ship: a ship at 4,11 gives rows 3 to 5 and columns 9 to 26.
        const int top = c.shipRow - 1;
        const int left = c.shipCol - 2;
        EXPECT_EQ(screenText(catcher.picture, top, left, 18), "▄▄▄ ▄▄▄ ▄▄▄ ▄▄ ▄▄ ");
        EXPECT_EQ(screenText(catcher.picture, top + 1, left, 18), "█▄▀ █ █ █ █ █ █ █ ");
        EXPECT_EQ(screenText(catcher.picture, top + 2, left, 18), "█▄█ █▄█ █▄█ █   █ ");
        for (int row = top; row <= top + 2; ++row)
            EXPECT_EQ(test::spanAttribute(catcher.picture, row, left, 18), test::attributeOf(13, 1)) << row;
        EXPECT_EQ(catcher.lines, (std::vector<std::string>{"tone 1000 1", "tone 260 1", "tone 100 2"}));
    }
}

TEST(CrashTest, ScreenIsClearedAtOnceInGreyOnBlack) {
    auto rig = rigFor("");
    TraceLog trace;
    rig->setObserver(&trace);
    // Other colours and some blocks are put on the screen first, so that a clear that misses the
    // cells or the current colour is noticed.
    rig->console().setColour(PcColour::lightCyan, PcColour::blue);
    rig->console().printAt(3, 10, "████"_cp);
    GameState game = crashingShip(10, 20, 3);
    runCrash(game, rig->services());
    // A new console is the reference, and the equal hashes compare the whole screen at once.
    Console cleared;
    EXPECT_EQ(rig->console().hash(), cleared.hash());
    EXPECT_EQ(rig->console().attribute(), test::attributeOf(7, 0));
    EXPECT_EQ(std::count(trace.lines.begin(), trace.lines.end(), "pause 1"), 0);
}

struct LivesCase {
    int lives;
    Phase next;
    int livesAfter;
    std::string keyAfter;
};

TEST(CrashTest, TakesALifeAndRestartsTheFlightKeepingWavesAndKing) {
    const LivesCase cases[] = {
        {3, Phase::stageScreen, 2, ""},
        {2, Phase::stageScreen, 1, ""},
        {1, Phase::gameOver, 0, "8"},  // the last life: no stage screen, the key stays
    };
    for (const LivesCase& c : cases) {
        auto rig = rigFor("");
        GameState game = crashingShip(10, 20, c.lives);
        EXPECT_EQ(runCrash(game, rig->services()), c.next) << "lives " << c.lives;
        EXPECT_EQ(game.lives, c.livesAfter);
        EXPECT_EQ(game.key, c.keyAfter);
        // Only the first four lanes start again; the last two keep their steps 9 and 10. The
        // builder's different value for each lane shows which were touched.
        EXPECT_EQ(game.laneStep, (std::array<int, kLaneCount>{0, 0, 0, 0, 9, 10}));
        EXPECT_EQ(game.bombStep, (std::array<int, kBombCount>{0, 0, 0}));
        EXPECT_EQ(game.kingX, 3);
        EXPECT_EQ(game.bulletActive, 0);
        EXPECT_EQ(game.fireLatch, 0);
        // kept
        EXPECT_EQ(game.waveCount, 9);
        EXPECT_EQ(game.thunder, 2);
        EXPECT_EQ(game.kingEnergy, 70);
        EXPECT_EQ(game.kingDir, -1);
        EXPECT_EQ(game.kingName, "TALON ");
        EXPECT_EQ(game.laneCol, (std::array<int, kLaneCount>{12, 13, 14, 15, 16, 17}));
        EXPECT_EQ(game.bombCol, (std::array<int, kBombCount>{20, 21, 22}));
    }
}

TEST(CrashTest, StageScreenAfterACrashShowsNoBanners) {
    auto rig = rigFor("");
    TraceLog trace;
    rig->setObserver(&trace);
    GameState game = crashingShip(10, 20, 3);
    game.shipSprite = kAlphaRocket;
    game.waveCount = 0;
    Phase phase = runCrash(game, rig->services());
    // The phase runCrash returned is run on the same rig, so the log and the screen cover the
    // crash and the stage screen together.
    EXPECT_EQ(runPhase(phase, game, rig->services()), Phase::meteorField);
    // Banners would show up as pauses of 5 in the log and as text in the two places checked next.
    EXPECT_EQ(std::count(trace.lines.begin(), trace.lines.end(), "pause 5"), 0);
    EXPECT_EQ(screenText(rig->console(), 10, 20, 12), "            ");
    EXPECT_EQ(screenText(rig->console(), 11, 18, 12), "            ");
    EXPECT_EQ(screenText(rig->console(), 18, 23, 3), "▄░▄");
    // Each remaining life is a ship of three columns and a blank, so two lives fill eight columns.
    EXPECT_EQ(screenText(rig->console(), 10, 43, 8), "▄░▄ ▄░▄ ") << "two lives left";
}

}  // namespace
}  // namespace nova
