// The meteor field: the first phase of every stage. Meteors fall down six lanes while the
// player steers; a hit hands over to the crash, the stage's wave threshold to its king
// battle. Every pass also sets up the coming king. The lanes' steps and columns live in
// the game state, so whatever ends the phase leaves them where the next one finds them.
// The crash and the king battles are phases of their own.
#pragma once

#include <array>

#include "console/services.h"
#include "game/game_state.h"
#include "game/phase.h"

namespace nova {

// How one lane's meteor falls: its row at step s is s + rowOffset.
struct LaneRule {
    int rowOffset;
    int firstDrawn;
    int lastDrawn;
    int resetStep;
    bool pausesAfter;  // a pause(1) follows the lane's hit test
};

inline constexpr std::array<LaneRule, kLaneCount> kLaneRules = {{
    {3, 1, 16, 17, true},    // A: rows 4-19
    {3, 1, 16, 17, true},    // B: rows 4-19
    {-1, 6, 20, 21, false},  // C: rows 5-19
    {-5, 10, 24, 25, true},  // D: rows 5-19; its reset step completes a wave
    {-2, 7, 21, 22, false},  // E: rows 5-19
    {1, 4, 18, 19, false},   // F: rows 5-19
}};

// What a pass returns when the phase goes on with another pass.
inline constexpr Phase kNextPass = Phase::meteorField;

int meteorRow(Lane lane, int step);

// Entry: new columns for lanes A-D, bombs 1-2, lanes E-F and bomb 3, in that order.
void chooseMeteorColumns(GameState& game, Pacing& pacing);

// The lane procedure: draws the meteor when its step is a drawn one, then tests it
// against the ship. True when the ship is hit.
bool runLane(GameState& game, Console& console, Lane lane);

// One pass; kNextPass while the phase goes on, else the phase that follows it.
Phase meteorPass(GameState& game, Services& services);

Phase runMeteorField(GameState& game, Services& services);

}  // namespace nova
