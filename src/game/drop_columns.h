// Where meteors and bombs start to fall: the playfield's random column rules. Each rule
// takes one number from the generator, so the order of the calls is part of the game.
#pragma once

namespace nova {

class Pacing;

// A meteor lane's column, 12-36.
int laneColumn(Pacing& pacing);

// A bomb's column, 11-32.
int bombColumn(Pacing& pacing);

}  // namespace nova
