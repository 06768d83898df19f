#include "king/king_battle1.h"

#include <optional>

#include "console/services.h"
#include "flight/ship_control.h"
#include "game/game_state.h"
#include "king/king_picture.h"
#include "king/king_weapons.h"

namespace nova {

namespace {

constexpr BombLook kBombLook = {"█▄▄▄█"_cp, PcColour::white};
constexpr HitWindow kBombWindow = {-2, 4};  // the ship's three cells overlap the bomb's five
constexpr WeakSpot kWeakSpot = {19, 7};
constexpr KingRange kRange = {7, 2};

// One half-move of the king; the top overlay is left to the caller's timing.
void moveKing(GameState& game, Console& console) {
    game.kingX += game.kingDir;
    drawPicture(console, kTalonPicture, game.kingX);
    drawOverlay(console, kTalonWindow, game.kingX);
    drawOverlay(console, kTalonWeakSpot, game.kingX);
}

void controlWithWeapons(GameState& game, Services& services) {
    shipControlStep(game, services, MoveForm::kingBattle);
    fireCheck(game);
    thunderAttackCheck(game, services);
}

bool bombsHitShip(const GameState& game) {
    return bombHitsShip(game, kBomb1, kBombWindow) || bombHitsShip(game, kBomb2, kBombWindow);
}

// Bomb 1's first test of the pass also crashes a ship that has come up into the
// king's rows.
bool shipHitOrTooClose(const GameState& game) {
    const bool bomb1 = bombHitsShip(game, kBomb1, kBombWindow) || game.shipRow <= kKingBottomRow;
    return bomb1 || bombHitsShip(game, kBomb2, kBombWindow);
}

void advanceBombs(GameState& game, Pacing& pacing) {
    game.bombStep[kBomb1] += 1;
    game.bombStep[kBomb2] += 1;
    restartFallenBomb(game, pacing, kBomb1);
    restartFallenBomb(game, pacing, kBomb2);
}

void firstHalf(GameState& game, Services& services) {
    moveKing(game, services.console);
    drawOverlay(services.console, kTalonTop, game.kingX);
    services.pacing.pause(2, game.speedUnit);
    drawBomb(game, services.console, kBomb1, kBombLook);
    drawBomb(game, services.console, kBomb2, kBombLook);
    controlWithWeapons(game, services);
}

void secondHalf(GameState& game, Services& services) {
    turnAtRightEnd(game, kRange);
    moveKing(game, services.console);
    services.pacing.pause(1, game.speedUnit);
    drawOverlay(services.console, kTalonTop, game.kingX);
    controlWithWeapons(game, services);
    limitEnergyToZero(game);
    showEnergyLine(game, services.console);
}

constexpr PassTail kPassTail = {shipHitOrTooClose, bombsHitShip, kWeakSpot, advanceBombs, kRange};

}  // namespace

Phase runKingBattle1(GameState& game, Services& services) {
    showActivated(services.console);
    for (;;) {
        firstHalf(game, services);
        secondHalf(game, services);
        // The energy check comes before the bomb tests: a king drained by a thunder is
        // destroyed even when a bomb would have hit the ship in the same pass.
        if (game.kingEnergy <= 0) return Phase::kingDestroyed;
        if (const auto next = finishPass(game, services, kPassTail)) return *next;
    }
}

}  // namespace nova
