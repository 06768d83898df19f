/*
 * Draws the screen once, then loops on key reads until one is Y or N in either case; other keys
 * overwrite game.key and are otherwise ignored.
 */
#include "game/game_over.h"

#include "console/services.h"
#include "game/game_state.h"

namespace nova {

namespace {

void drawGameOver(Console& console) {
    console.setColour(PcColour::lightGrey, PcColour::black);
    console.clearScreen();
    console.setColour(PcColour::yellow, PcColour::green);
    for (std::size_t i = 0; i < kGameOverPicture.size(); ++i)
        console.printAt(5 + static_cast<int>(i), 10, kGameOverPicture[i]);
    console.setColour(PcColour::lightGrey, PcColour::black);
    console.printAt(12, 10, "   YOU HAVE FAILED YOUR MISSION !!!!");
    console.printAt(15, 10, "         CONTINUE (Y/N)");
}

// The new-game set-up that follows gives lives and thunder their values once more.
Phase continueGame(GameState& game) {
    // Has to be cleared here, as the stage-1 set-up leaves it alone: the stage screen shows its
    // banners only when this is 0 and lane A is at step 1.
    game.waveCount = 0;
    game.lives = 3;
    game.thunder = 3;
    return Phase::newGameSetup;
}

}  // namespace

Phase runGameOver(GameState& game, Services& services) {
    drawGameOver(services.console);
    for (;;) {
        game.key = services.keyboard.waitKey();
        if (game.key == "Y" || game.key == "y") return continueGame(game);
        if (game.key == "N" || game.key == "n") {
            services.sound.beep();
            return Phase::end;
        }
    }
}

}  // namespace nova
