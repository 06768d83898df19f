#include "flight/meteor_field.h"

#include <algorithm>

#include <string_view>

#include "flight/ship_control.h"
#include "game/drop_columns.h"
#include "game/playfield.h"

namespace nova {

namespace {

// The wave count that ends the meteor phase of each stage, and what it resets.
struct StageThreshold {
    int stage;
    int waves;
    int lanesReset;  // lanes A.. reset to step 0; the others keep their steps
    Phase kingBattle;
};

constexpr std::array<StageThreshold, 2> kThresholds = {{
    {1, 9, 4, Phase::kingBattle1},
    {2, 12, 6, Phase::kingBattle2},
}};

void drawMeteor(const GameState& game, Console& console, Lane lane) {
    const LaneRule& rule = kLaneRules[lane];
    const int step = game.laneStep[lane];
    // The trail blank belongs to the draw: no blank on the steps before or after the fall.
    if (step < rule.firstDrawn || step > rule.lastDrawn) return;
    const int row = meteorRow(lane, step);
    console.printAt(row, game.laneCol[lane], "*");
    // The blank wipes whatever stands there, a cell of the ship included; the ship is
    // whole again when it next moves. Kept on purpose.
    if (step > 1) console.printAt(row - 1, game.laneCol[lane], " ");
}

// A meteor hits a ship on its own row or the row just below it. The test runs on every
// step, so a ship on rows 4-5 can be hit by a meteor not yet on screen: kept on purpose.
bool meteorHitsShip(const GameState& game, Lane lane) {
    const int row = meteorRow(lane, game.laneStep[lane]);
    const int column = game.laneCol[lane];
    const bool onShipColumns = column >= game.shipCol && column <= game.shipCol + 2;
    return onShipColumns && (game.shipRow == row || game.shipRow == row + 1);
}

// A lane's procedure and the pause after it, if it has one. False when the ship is hit.
bool laneFalls(GameState& game, Services& services, Lane lane) {
    if (runLane(game, services.console, lane)) return false;
    if (kLaneRules[lane].pausesAfter) services.pacing.pause(1, game.speedUnit);
    return true;
}

// A lane that missed its reset counts on until a set-up, however long the game runs: it
// stops at this step instead, which changes nothing, as a step past every reset step
// and every drawn step only puts the meteor far below the screen.
constexpr int kStuckLaneStep = 1 << 20;
static_assert(std::all_of(kLaneRules.begin(), kLaneRules.end(), [](const LaneRule& rule) {
    return kStuckLaneStep > rule.resetStep && kStuckLaneStep > rule.lastDrawn && kStuckLaneStep + rule.rowOffset > Console::kRows;
}));

// Equality on purpose: a lane whose reset step is skipped by a hit keeps counting and
// falls no more until a set-up resets its step. Players know it; keep it.
void resetCheck(GameState& game, Pacing& pacing, Lane lane) {
    if (game.laneStep[lane] != kLaneRules[lane].resetStep) return;
    game.laneCol[lane] = laneColumn(pacing);
    game.laneStep[lane] = 0;
}

// The test does not wait for a wave to complete, so a phase entered at the threshold
// (after a crash in a king battle) hands over on its first pass.
Phase stageThreshold(GameState& game, Services& services) {
    for (const StageThreshold& threshold : kThresholds) {
        if (game.stage != threshold.stage || game.waveCount != threshold.waves) continue;
        services.sound.beep();
        for (int lane = laneA; lane < threshold.lanesReset; ++lane) game.laneStep[lane] = 0;
        return threshold.kingBattle;
    }
    return kNextPass;
}

void setKing(GameState& game, std::string_view name, int energy) {
    game.kingEnergy = energy;
    game.kingEnergyMax = energy;
    game.kingName = name;
    game.kingDir = 1;
}

// Repeated on every pass; the last one before the threshold counts.
void setUpKing(GameState& game) {
    if (game.stage == 1) setKing(game, "TALON ", 250);
    if (game.shipSprite == kSuperRocket && game.stage == 1) setKing(game, "TALON SUPER", 550);
    if (game.stage == 2) setKing(game, "SPIDER STAR", 300);
}

}  // namespace

int meteorRow(Lane lane, int step) { return step + kLaneRules[lane].rowOffset; }

void chooseMeteorColumns(GameState& game, Pacing& pacing) {
    for (const Lane lane : {laneA, laneB, laneC, laneD}) game.laneCol[lane] = laneColumn(pacing);
    game.bombCol[0] = bombColumn(pacing);
    game.bombCol[1] = bombColumn(pacing);
    for (const Lane lane : {laneE, laneF}) game.laneCol[lane] = laneColumn(pacing);
    game.bombCol[2] = bombColumn(pacing);
}

bool runLane(GameState& game, Console& console, Lane lane) {
    drawMeteor(game, console, lane);
    return meteorHitsShip(game, lane);
}

// Lanes A, B, E and F meet the ship where the first step left it, C and D where the
// second step left it.
Phase meteorPass(GameState& game, Services& services) {
    shipControlStep(game, services, MoveForm::meteorField);
    services.console.printAt(kBottomRow, kInteriorColumn, kBottomRowBlanks);
    for (int& step : game.laneStep) step = step < kStuckLaneStep ? step + 1 : kStuckLaneStep;
    for (const Lane lane : {laneA, laneB, laneE, laneF}) {
        if (!laneFalls(game, services, lane)) return Phase::crash;
        resetCheck(game, services.pacing, lane);
    }
    shipControlStep(game, services, MoveForm::meteorField);
    if (!laneFalls(game, services, laneC)) return Phase::crash;
    resetCheck(game, services.pacing, laneC);
    if (!laneFalls(game, services, laneD)) return Phase::crash;
    if (game.laneStep[laneD] == kLaneRules[laneD].resetStep) ++game.waveCount;
    if (const Phase king = stageThreshold(game, services); king != kNextPass) return king;
    resetCheck(game, services.pacing, laneD);
    setUpKing(game);
    return kNextPass;
}

Phase runMeteorField(GameState& game, Services& services) {
    chooseMeteorColumns(game, services.pacing);
    Phase next = kNextPass;
    while (next == kNextPass) next = meteorPass(game, services);
    return next;
}

}  // namespace nova
