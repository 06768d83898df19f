// The stage-1 set-up shared by a new game and a replay after the victory: the state gets
// its stage-1 starting values with the rocket, lives and thunders of a loadout, the screen
// is cleared and the generator seeded afresh. What only one of them does (the function
// keys of a new game, the faster pace of a replay) is left to its phase.
#pragma once

#include <string_view>

#include "console/cp437.h"
#include "game/game_state.h"

namespace nova {

struct Services;

struct Loadout {
    std::string_view shipSprite;
    std::string_view bulletGlyph;
    int bulletDamage;
    int lives;
    int thunder;
};

inline constexpr Loadout kNewGameLoadout = {kAlphaRocket, "!", 10, 3, 3};
inline constexpr Loadout kReplayLoadout = {kSuperRocket, "^", 20, 1, 5};

void setUpStage1(GameState& game, Services& services, const Loadout& loadout);

}  // namespace nova
