/*
 * Overwrites the stage-1 fields in place. Those it does not name, such as waveCount, speedUnit and
 * the steps of lanes B-F, keep their values, so the continue step and the replay set-up clear
 * waveCount themselves.
 */
#include "game/stage1_setup.h"

#include "console/services.h"
#include "game/playfield.h"

namespace nova {

void setUpStage1(GameState& game, Services& services, const Loadout& loadout) {
    game.roster = startingRoster();
    game.duelTally = 0;
    game.shipSprite = loadout.shipSprite;
    game.shipRow = kShipStartRow;
    game.shipCol = kShipStartColumn;
    game.bulletGlyph = loadout.bulletGlyph;
    game.bulletDamage = loadout.bulletDamage;
    services.console.setColour(PcColour::lightGrey, PcColour::black);
    services.console.clearScreen();
    services.pacing.seedFromClock();
    game.laneStep[laneA] = 1;  // with waveCount 0: the stage opens with its banners
    game.lives = loadout.lives;
    game.stage = 1;
    game.bulletActive = 0;
    game.thunder = loadout.thunder;
}

}  // namespace nova
