/*
 * Turns the latest key into at most one one-cell move of the ship per step. A step stores the
 * polled key in game.key and offers it to each table entry; an entry acts only on its own key and
 * within the ship's limits.
 */
#include "flight/ship_control.h"

#include "game/playfield.h"

namespace nova {

namespace {

struct Move {
    char key;
    int rowStep;
    int columnStep;
};

// Tests one direction, since a table entry changes a row or a column but not both. At column 34
// the ship covers 34-36, so '6' is refused.
bool allowed(const GameState& game, const Move& move) {
    if (move.rowStep < 0) return game.shipRow > kShipTopRow;
    if (move.rowStep > 0) return game.shipRow < kShipBottomRow;
    if (move.columnStep < 0) return game.shipCol > kShipLeftColumn;
    return game.shipCol < kShipRightColumn;
}

constexpr Move kMoves[] = {{'8', -1, 0}, {'2', 1, 0}, {'4', 0, -1}, {'6', 0, 1}};

}  // namespace

void tryMove(GameState& game, Console& console, char moveKey, MoveForm form) {
    for (const Move& move : kMoves) {
        if (move.key != moveKey) continue;
        if (game.key.size() != 1 || game.key[0] != moveKey || !allowed(game, move)) return;
        if (form == MoveForm::kingBattle) console.setColour(PcColour::lightCyan, PcColour::blue);
        // Blank the old three cells before the position changes, or they would stay on screen.
        console.printAt(game.shipRow, game.shipCol, "   ");
        game.shipRow += move.rowStep;
        game.shipCol += move.columnStep;
        console.printAt(game.shipRow, game.shipCol, game.shipSprite);
    }
}

void applyMoves(GameState& game, Console& console, MoveForm form) {
    for (const Move& move : kMoves) tryMove(game, console, move.key, form);
}

void shipControlStep(GameState& game, Services& services, MoveForm form) {
    game.key = services.keyboard.pollKey();
    applyMoves(game, services.console, form);
}

}  // namespace nova
