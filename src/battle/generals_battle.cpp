/*
 * Both teams must stand in the game state before the first duel reads them.
 */
#include "battle/generals_battle.h"

#include "battle/battle_outcome.h"
#include "battle/team_selection.h"

namespace nova {

Phase runGeneralsBattle(GameState& game, Services& services) {
    selectTeams(game, services);
    return fightBattle(game, services);
}

}  // namespace nova
