// The phases of the game. Each phase is a procedure that takes the state and the services
// and returns the phase that comes next; the loop that drives them is loop/phase_loop.h.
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

}  // namespace nova
