#include "king/king_battle2.h"

#include <array>
#include <optional>

#include "console/pacing.h"
#include "console/services.h"
#include "flight/ship_control.h"
#include "game/game_state.h"
#include "game/playfield.h"
#include "king/king_picture.h"
#include "king/king_weapons.h"

namespace nova {

namespace {

constexpr std::array<PictureRow, 4> kPictureA = {{
    {4, "  ▀█ ▄ █▀  "_cp, PcColour::red},
    {5, "  ▄▄███▄▄  "_cp, PcColour::red},
    {6, " ▀  █▄█  ▀ "_cp, PcColour::red},
    {7, "  ▄▀ │ ▀▄  "_cp, PcColour::red},
}};
constexpr std::array<PictureRow, 4> kPictureB = {{
    {4, "  ▄█ ▄ █▄  "_cp, PcColour::red},
    {5, " ▄  ███  ▄ "_cp, PcColour::red},
    {6, "  ▀▀█▄█▀▀  "_cp, PcColour::red},
    {7, " ▄▀▀ │ ▀▀▄ "_cp, PcColour::red},
}};
constexpr Overlay kCore = {6, 15, "▄"_cp, PcColour::red, PcColour::cyan};
constexpr Overlay kWeakSpotMark = {7, 15, "│"_cp, PcColour::yellow, PcColour::blue};

constexpr std::array<BombLook, 3> kBombLooks = {{{"|||", PcColour::white}, {"|||", PcColour::white}, {"│││"_cp, PcColour::cyan}}};
constexpr HitWindow kBombWindow = {-1, 3};
constexpr WeakSpot kWeakSpot = {14, 6};
constexpr KingRange kRange = {16, 2};

void drawBombs(const GameState& game, Console& console) {
    for (int bomb = kBomb1; bomb <= kBomb3; ++bomb) drawBomb(game, console, bomb, kBombLooks[bomb]);
}

bool bombsHitShip(const GameState& game) {
    for (int bomb = kBomb1; bomb <= kBomb3; ++bomb)
        if (bombHitsShip(game, bomb, kBombWindow)) return true;
    return false;
}

void weaponChecks(GameState& game, Services& services) {
    fireCheck(game);
    thunderAttackCheck(game, services);
}

// Bomb 3 comes back over the ship: its column, one or two to the right, kept off the
// frame's right side.
void aimBomb3(GameState& game, Pacing& pacing) {
    if (game.bombStep[kBomb3] != kBombSteps) return;
    game.bombCol[kBomb3] = game.shipCol + static_cast<int>(roundHalfEven(2.0 * pacing.nextRandom()));
    game.bombStep[kBomb3] = 0;
    if (game.bombCol[kBomb3] >= kShipRightColumn) game.bombCol[kBomb3] -= 4;
}

void advanceBombs(GameState& game, Pacing& pacing) {
    for (int& step : game.bombStep) step += 1;
    restartFallenBomb(game, pacing, kBomb1);
    restartFallenBomb(game, pacing, kBomb2);
    aimBomb3(game, pacing);
}

constexpr PassTail kPassTail = {bombsHitShip, bombsHitShip, kWeakSpot, advanceBombs, kRange};

// The king steps on in picture A, the bombs show, and poll 1 steers the ship.
void moveKingDrawBombsAndSteer(GameState& game, Services& services) {
    game.kingX += game.kingDir;
    drawPicture(services.console, kPictureA, game.kingX);
    drawOverlay(services.console, kCore, game.kingX);
    drawOverlay(services.console, kWeakSpotMark, game.kingX);
    services.pacing.pause(2, game.speedUnit);
    drawBombs(game, services.console);
    shipControlStep(game, services, MoveForm::kingBattle);
}

// Poll 1's key drives a second set of moves and a second round of checks: a "5" with
// two thunders left spends both. Kept on purpose.
void pictureBAndPoll1Again(GameState& game, Services& services) {
    turnAtRightEnd(game, kRange);
    drawPicture(services.console, kPictureB, game.kingX);
    services.pacing.pause(2, game.speedUnit);
    weaponChecks(game, services);
    limitEnergyToZero(game);
    showEnergyLine(game, services.console);
    applyMoves(game, services.console, MoveForm::kingBattle);
    weaponChecks(game, services);
    // Not limited to 0: a thunder here may show a negative energy just before the climb.
    showEnergyLine(game, services.console);
}

void move(GameState& game, Services& services, char moveKey) {
    tryMove(game, services.console, moveKey, MoveForm::kingBattle);
}

// With the alpha rocket a "6" read here is lost and no third poll follows: the upgraded
// rockets steer better. A thunder read here comes after the bombs have advanced, so its
// blanks fall a row below their images, which stay as lifeless debris. Both kept on purpose.
void steerOnExtraPolls(GameState& game, Services& services) {
    game.key = services.keyboard.pollKey();
    move(game, services, '8');
    move(game, services, '2');
    move(game, services, '4');
    if (game.shipSprite == kAlphaRocket) return;
    move(game, services, '6');
    thunderAttackCheck(game, services);
    fireCheck(game);
    game.key = services.keyboard.pollKey();
    move(game, services, '8');
    move(game, services, '2');
    thunderAttackCheck(game, services);
    move(game, services, '4');
    move(game, services, '6');
}

// The two bullet steps at the end of a pass have no top check: a bullet may climb to
// row 1, above the frame, before the next pass ends it. Kept on purpose.
void bomb3AndPoll4(GameState& game, Services& services) {
    drawBomb(game, services.console, kBomb3, kBombLooks[kBomb3]);
    fireCheck(game);
    bulletStep(game, services, kWeakSpot, BulletForm::withoutFlashOrTop);
    shipControlStep(game, services, MoveForm::kingBattle);
    fireCheck(game);
    bulletStep(game, services, kWeakSpot, BulletForm::withoutFlashOrTop);
}

}  // namespace

Phase runKingBattle2(GameState& game, Services& services) {
    game.stage = 2;
    showActivated(services.console);
    for (;;) {
        moveKingDrawBombsAndSteer(game, services);
        pictureBAndPoll1Again(game, services);
        if (game.kingEnergy <= 0) return Phase::capture;
        drawOverlay(services.console, kWeakSpotMark, game.kingX);
        if (const auto next = finishPass(game, services, kPassTail)) return *next;
        steerOnExtraPolls(game, services);
        bomb3AndPoll4(game, services);
    }
}

}  // namespace nova
