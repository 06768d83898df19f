// Which keys do what on each screen of the game: the arrow keys that steer in flight, and
// the key card the pause menu shows for the screen on show.
#pragma once

#include <span>
#include <string_view>

#include "console/keyboard.h"
#include "game/phase.h"

namespace nova {

// One line of a key card: the keys, and what they do here.
struct KeyCardLine {
    std::string_view keys;
    std::string_view meaning;
};

// What the screens of `phase` are called on the card, and their keys.
std::string_view screenName(Phase phase);
std::span<const KeyCardLine> keyCard(Phase phase);
// The keys of a watched demo, which the game never sees.
std::span<const KeyCardLine> watcherKeyCard();

// Whether the ship is steered on this screen: the meteor field and the king battles.
bool shipSteers(Phase phase);

// An arrow key as the keypad digit it stands for where the ship steers (up 8, down 2,
// left 4, right 6); any other key as it is.
KeyPress steeringKey(const KeyPress& key);

}  // namespace nova
