// Every path through the game, in one screenful.
#include "loop/phase_loop.h"

#include "battle/generals_battle.h"
#include "flight/crash.h"
#include "flight/meteor_field.h"
#include "game/game_over.h"
#include "game/game_state.h"
#include "game/start.h"
#include "game/stage_screen.h"
#include "game/stage2_setup.h"
#include "game/victory.h"
#include "king/king_battle1.h"
#include "king/king_battle2.h"
#include "king/king_destroyed.h"
#include "console/services.h"
#include "upgrade/upgrade_hq.h"

namespace nova {

// Sends each phase to the function that plays it, and takes that function's return value as the
// next phase. The loop in playGame feeds the result back in, so the order of play is decided
// inside the phases and not here. What one phase leaves for the next travels in the shared
// GameState.
Phase runPhase(Phase phase, GameState& game, Services& services) {
    switch (phase) {
        case Phase::title: return runTitle(game, services);
        case Phase::newGameSetup: return runNewGameSetup(game, services);
        case Phase::stageScreen: return runStageScreen(game, services);
        case Phase::meteorField: return runMeteorField(game, services);
        case Phase::crash: return runCrash(game, services);
        case Phase::kingBattle1: return runKingBattle1(game, services);
        case Phase::kingBattle2: return runKingBattle2(game, services);
        case Phase::kingDestroyed: return runKingDestroyed(game, services);
        case Phase::capture: return runCapture(game, services);
        case Phase::generalsBattle: return runGeneralsBattle(game, services);
        case Phase::stage2Setup: return runStage2Setup(game, services);
        case Phase::upgradeHq: return runUpgradeHq(game, services);
        case Phase::gameOver: return runGameOver(game, services);
        case Phase::victory: return runVictory(game, services);
        case Phase::replaySetup: return runReplaySetup(game, services);
        // The loop in playGame stops before passing this value; a direct caller gets it back
        // unchanged, with nothing run.
        case Phase::end: return Phase::end;
    }
    // Reached only by a value outside the cases above, since each of them returns; it ends the
    // game instead of running off the function's end.
    return Phase::end;
}

void playGame(GameState& game, Services& services, const std::function<void(Phase)>& entering) {
    Phase phase = Phase::title;
    while (phase != Phase::end) {
        // An empty std::function throws when called, hence the test. Phase::end is not announced,
        // as the loop has stopped by then.
        if (entering) entering(phase);
        // For example, kingBattle1 returns kingDestroyed once the king's energy is gone, and that
        // returns generalsBattle.
        phase = runPhase(phase, game, services);
    }
}

}  // namespace nova
