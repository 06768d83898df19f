/*
 * Builds the five roster slots from the constant table, copying each name into a string the state
 * can own.
 */
#include "game/game_state.h"

namespace nova {

std::array<Warrior, 5> startingRoster() {
    std::array<Warrior, 5> roster;
    for (std::size_t i = 0; i < roster.size(); ++i) {
        const StartingWarrior& start = kStartingRoster[i];
        roster[i] = Warrior{std::string(start.name), start.power, start.attack};
    }
    return roster;
}

}  // namespace nova
