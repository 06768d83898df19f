#include "king/king_weapons.h"

#include "console/pacing.h"
#include "game/drop_columns.h"
#include "game/playfield.h"

namespace nova {

namespace {

constexpr std::string_view kFiveBlanks = "     ";

int bombRow(const GameState& game, int bomb) { return bombRowAt(game.bombStep[bomb]); }

// Columns 11-21 only: after a thunder bomb 2 comes down on the left half.
int thunderBomb2Column(Pacing& pacing) { return 11 + static_cast<int>(roundHalfEven(10.0 * pacing.nextRandom())); }

void clearBombsForThunder(const GameState& game, Console& console) {
    console.setColour(PcColour::lightCyan, PcColour::blue);
    console.printAt(bombRow(game, kBomb1), game.bombCol[kBomb1], kFiveBlanks);
    console.printAt(bombRow(game, kBomb2), game.bombCol[kBomb2], kFiveBlanks);
}

void thunderAttack(GameState& game, Services& services) {
    game.thunder -= 1;
    clearBombsForThunder(game, services.console);
    // The ship keeps the thunder's colour until its next move redraws it.
    services.console.setColour(PcColour::red, PcColour::blue);
    services.console.printAt(game.shipRow, game.shipCol, game.shipSprite);
    services.sound.tone(1000, 1);
    game.kingEnergy -= 10;
    game.bombStep[kBomb1] = 0;
    game.bombStep[kBomb2] = 0;
    game.bombCol[kBomb1] = bombColumn(services.pacing);
    game.bombCol[kBomb2] = thunderBomb2Column(services.pacing);
}

void endBullet(GameState& game) {
    game.fireLatch = 0;
    game.bulletActive = 0;
}

void launchBullet(GameState& game) {
    if (game.bulletActive != 0 || game.fireLatch != 1) return;
    game.bulletCol = game.shipCol + 1;
    game.bulletRow = game.shipRow - 1;
    game.bulletActive = 1;
}

void flyBullet(GameState& game, Console& console) {
    if (game.bulletActive != 1 || game.fireLatch != 1) return;
    // Only a stage-2 bullet can stand on row 1 here. Its flight to row 0 would leave the
    // screen and stop the game with a console error; it ends as at the top instead,
    // nothing drawn, its image on row 1 left standing.
    if (game.bulletRow <= 1) {
        endBullet(game);
        return;
    }
    game.bulletRow -= 1;
    console.setColour(PcColour::red, PcColour::blue);
    console.printAt(game.bulletRow, game.bulletCol, game.bulletGlyph);
    // The trail blank is blue on blue: it leaves holes in the king's picture on purpose.
    console.setColour(PcColour::blue, PcColour::blue);
    console.printAt(game.bulletRow + 1, game.bulletCol, " ");
}

bool bulletOnWeakSpot(const GameState& game, WeakSpot spot) {
    const int column = game.bulletCol - game.kingX - spot.column;
    const int row = game.bulletRow - spot.topRow;
    return (column == 0 || column == 1) && (row == 0 || row == 1);
}

void flashWeakSpot(const GameState& game, Services& services, WeakSpot spot) {
    // White on a white background that shows as light grey: a light flash, not a blank.
    services.console.setColour(PcColour::white, PcColour::white);
    services.console.printAt(7, game.kingX + spot.column, "  ");
    services.sound.beep();
}

void hitKing(GameState& game, Services& services, WeakSpot spot, BulletForm form) {
    if (game.bulletActive != 1 || game.fireLatch != 1 || !bulletOnWeakSpot(game, spot)) return;
    game.bulletActive = 0;  // fireLatch stays 1: the auto-shot launches the next bullet
    services.sound.tone(2000, 2);
    services.console.setColour(PcColour::lightCyan, PcColour::blue);
    services.console.printAt(game.bulletRow, game.bulletCol, " ");
    game.kingEnergy -= game.bulletDamage;
    if (form == BulletForm::full) flashWeakSpot(game, services, spot);
}

// The bullet's last image is not erased; the player must press space again to shoot.
void checkBulletTop(GameState& game) {
    if (game.bulletRow < 6) endBullet(game);
}

}  // namespace

void showActivated(Console& console) {
    console.setColour(PcColour::white, PcColour::blue);
    console.printAt(19, 67, " ACTIVATED    ");
}

// The blanks wipe the row above; at step 0 they bite into the king's bottom row until
// the king is drawn again. Kept on purpose.
void drawBomb(const GameState& game, Console& console, int bomb, const BombLook& look) {
    if (game.bombStep[bomb] >= kBombSteps) return;
    console.setColour(look.foreground, PcColour::blue);
    console.printAt(bombRow(game, bomb), game.bombCol[bomb], look.picture);
    console.printAt(bombRow(game, bomb) - 1, game.bombCol[bomb], kFiveBlanks);
}

// Tests the bomb where its step puts it, drawn there or not: after a thunder the new
// bombs hit a ship on row 8 before they first show on row 9. Kept on purpose.
bool bombHitsShip(const GameState& game, int bomb, HitWindow window) {
    const int offset = game.shipCol - game.bombCol[bomb];
    return game.shipRow == bombRow(game, bomb) && offset >= window.left && offset <= window.right;
}

void restartFallenBomb(GameState& game, Pacing& pacing, int bomb) {
    if (game.bombStep[bomb] != kBombSteps) return;
    game.bombCol[bomb] = bombColumn(pacing);
    game.bombStep[bomb] = 0;
}

void fireCheck(GameState& game) {
    if (game.key == " ") game.fireLatch = 1;
}

void thunderAttackCheck(GameState& game, Services& services) {
    if (game.thunder >= 1 && game.key == "5") thunderAttack(game, services);
}

void bulletStep(GameState& game, Services& services, WeakSpot spot, BulletForm form) {
    launchBullet(game);
    flyBullet(game, services.console);
    hitKing(game, services, spot, form);
    if (form == BulletForm::full) checkBulletTop(game);
}

void limitEnergyToZero(GameState& game) {
    if (game.kingEnergy <= 0) game.kingEnergy = 0;
}

void showEnergyLine(const GameState& game, Console& console) {
    console.setColour(PcColour::white, PcColour::black);
    console.printAt(13, 57, "ENERGY : ", game.kingEnergy, "/", game.kingEnergyMax);
    console.setColour(PcColour::yellow, PcColour::black);
    console.printAt(9, 68, game.thunder);
}

// "KING TALON SUPER" and "KING SPIDER STAR" cover the energy line's first letter.
// Kept on purpose.
void showKingName(const GameState& game, Console& console) {
    console.setColour(PcColour::yellow, PcColour::black);
    console.printAt(13, 42, "KING ", game.kingName);
}

void clearBottomRow(Console& console) {
    console.setColour(PcColour::lightCyan, PcColour::blue);
    console.printAt(kBottomRow, kInteriorColumn, kBottomRowBlanks);
}

void turnAtRightEnd(GameState& game, KingRange range) {
    if (game.kingX >= range.turnLeftAt) game.kingDir = -1;
}

void turnAtEnds(GameState& game, KingRange range) {
    turnAtRightEnd(game, range);
    if (game.kingX <= range.turnRightAt) game.kingDir = 1;
}

std::optional<Phase> finishPass(GameState& game, Services& services, const PassTail& tail) {
    showKingName(game, services.console);
    if (tail.firstBombTest(game)) return Phase::crash;
    bulletStep(game, services, tail.weakSpot, BulletForm::full);
    if (tail.secondBombTest(game)) return Phase::crash;
    clearBottomRow(services.console);
    services.pacing.pause(1, game.speedUnit);
    tail.advanceBombs(game, services.pacing);
    turnAtEnds(game, tail.range);
    return std::nullopt;
}

}  // namespace nova
