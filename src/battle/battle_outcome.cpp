#include "battle/battle_outcome.h"

#include <string_view>

#include "battle/duel.h"

namespace nova {

namespace {

// No wait follows a result text: the next screen clears it at once.
void showResult(Console& console, std::string_view result) {
    console.setColour(PcColour::white, PcColour::blue);
    console.printAt(19, 70, result);
}

void waitForKey(GameState& game, Services& services) { game.key = services.keyboard.waitKey(); }

// A won stage 2 goes straight to the ending without "A WIN".
Phase decide(GameState& game, Services& services) {
    if (game.duelTally >= 1 && game.stage == 2) return Phase::victory;
    if (game.duelTally >= 1) {
        showResult(services.console, "A WIN");
        return Phase::stage2Setup;
    }
    showResult(services.console, "B WIN");
    return Phase::gameOver;
}

}  // namespace

Phase fightBattle(GameState& game, Services& services) {
    drawDuelPanel(services.console);
    fightDuel(game, services, 1);
    waitForKey(game, services);
    fightDuel(game, services, 2);
    if (game.duelTally == 2) return decide(game, services);
    if (game.duelTally == -2) {
        showResult(services.console, "B WIN");
        return Phase::gameOver;
    }
    waitForKey(game, services);
    // A last duel that both sides lose ends the battle without a result text.
    if (fightDuel(game, services, 3) == DuelOutcome::bothDown) return Phase::gameOver;
    return decide(game, services);
}

}  // namespace nova
