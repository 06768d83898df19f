// The duel of the General's battle: the duel panel, and one duel fought exchange by
// exchange between side A's and side B's fighter of the same slot, with its key waits,
// its display and its outcome marks in the contestants table. Deciding the battle from
// the duels is left to the battle outcome.
#pragma once

#include "console/services.h"
#include "game/game_state.h"

namespace nova {

enum class DuelOutcome { aDown, bothDown, bDown };

// Side A's blow: 5 up to its attack. Side B's blow: 6 up to its attack. r is 0 <= r < 1.
int sideADamage(int attack, double r);
int sideBDamage(int attack, double r);

// Rows 4-12 of the frame, drawn once per battle before duel 1.
void drawDuelPanel(Console& console);

// Duel 1, 2 or 3: fought to its end; moves `duelTally` and leaves the colour red on blue.
DuelOutcome fightDuel(GameState& game, Services& services, int duel);

}  // namespace nova
