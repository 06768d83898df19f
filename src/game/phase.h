// The phases of the game and the one loop that drives them. Each phase is a procedure
// that takes the state and the services and returns the phase that comes next.
#pragma once

namespace nova {

struct GameState;
struct Services;

enum class Phase {
    title,
    newGameSetup,
    stageScreen,
    meteorField,
    crash,
    kingBattle1,
    kingBattle2,
    kingDestroyed,
    capture,
    generalsBattle,
    stage2Setup,
    upgradeHq,
    gameOver,
    victory,
    replaySetup,
    end,
};

// Runs the game from the title screen until a phase ends the program.
void playGame(GameState& game, Services& services);

// One step of the loop: runs `phase` and returns the next.
Phase runPhase(Phase phase, GameState& game, Services& services);

}  // namespace nova
