#include "game/stage2_setup.h"

#include "console/services.h"
#include "game/game_state.h"

namespace nova {

// Lane F, bomb 3, kingX and fireLatch keep their values, kept on purpose: the stage-2 king
// starts where the stage-1 king was destroyed, and a fire latch still set from that
// battle fires the first bullet of the next one by itself.
Phase runStage2Setup(GameState& game, Services& services) {
    services.console.setColour(PcColour::lightGrey, PcColour::black);
    services.console.clearScreen();
    game.roster = startingRoster();  // earlier upgrades are gone
    game.duelTally = 0;
    game.laneStep[laneA] = 1;  // with waveCount 0: stage 2 opens with its banner
    game.laneStep[laneB] = 0;
    game.laneStep[laneC] = 0;
    game.laneStep[laneD] = 0;
    game.bombStep[0] = 0;
    game.bombStep[1] = 0;
    game.laneStep[laneE] = 0;
    game.waveCount = 0;
    game.thunder = 3;  // thunders left over from stage 1 are lost
    game.bulletActive = 0;
    game.stage = 2;
    return Phase::upgradeHq;
}

}  // namespace nova
