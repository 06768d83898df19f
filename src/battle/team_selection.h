// Team selection: the General's battle screen with its briefing, pick table and
// commanders panel, the player's three picks, side A copied from the roster, the
// commanders' line-up drawn at random into side B, the tune and the contestants table.
// The duels and the outcome are left to the battle outcome.
#pragma once

#include "console/services.h"
#include "game/game_state.h"

namespace nova {

// Every step from the empty screen to the filled contestants table; colour left white on blue.
void selectTeams(GameState& game, Services& services);

// Side B from the current stage's Commanders in the line-up `enemyOrder` (1-3).
void fillSideB(GameState& game);

}  // namespace nova
