// What both king battles share: the bombs (draw, hit test, restart), the fire and
// thunder checks, the player's bullet and the panel lines of the battle. Each battle
// passes in how its bombs look, where they hit and where its king's weak spot lies.
#pragma once

#include <optional>
#include <string_view>

#include "console/services.h"
#include "game/game_state.h"
#include "game/phase.h"

namespace nova {

inline constexpr int kBomb1 = 0, kBomb2 = 1, kBomb3 = 2;
inline constexpr int kBombSteps = 12;  // a bomb falls on steps 0-11, rows 8-19
inline constexpr int bombRowAt(int step) { return step + 8; }

struct BombLook {
    std::string_view picture;
    PcColour foreground;  // always on blue
};

// Ship columns that meet a bomb, as offsets from its column.
struct HitWindow {
    int left;
    int right;
};

// A bullet hurts the king in columns kingX + column and the next, on rows topRow and
// the next.
struct WeakSpot {
    int column;
    int topRow;
};

// Where a king turns back: moving right once kingX reaches turnLeftAt, moving left once
// it is down to turnRightAt.
struct KingRange {
    int turnLeftAt;
    int turnRightAt;
};

enum class BulletForm {
    full,               // launch, flight, hit with flash and beep, top check
    withoutFlashOrTop,  // a hit only takes the energy; no top check
};

// " ACTIVATED    " over the panel's " DEACTIVATED": the auto-shot is on.
void showActivated(Console& console);

void drawBomb(const GameState& game, Console& console, int bomb, const BombLook& look);
bool bombHitsShip(const GameState& game, int bomb, HitWindow window);
// A new column by the bomb column rule and step 0, once a bomb has passed row 19.
void restartFallenBomb(GameState& game, Pacing& pacing, int bomb);

void fireCheck(GameState& game);
void thunderAttackCheck(GameState& game, Services& services);
void bulletStep(GameState& game, Services& services, WeakSpot spot, BulletForm form);

void limitEnergyToZero(GameState& game);
void showEnergyLine(const GameState& game, Console& console);
void showKingName(const GameState& game, Console& console);
// Row 19 of the playfield, where the bombs' last images lie.
void clearBottomRow(Console& console);

void turnAtRightEnd(GameState& game, KingRange range);
void turnAtEnds(GameState& game, KingRange range);

// How a battle ends its passes: its bomb tests around the bullet's step, its weak spot,
// how its bombs fall on and where its king turns.
struct PassTail {
    bool (*firstBombTest)(const GameState& game);  // true when the ship is hit
    bool (*secondBombTest)(const GameState& game);
    WeakSpot weakSpot;
    void (*advanceBombs)(GameState& game, Pacing& pacing);
    KingRange range;
};

// The tail of a pass, the same in both battles: the king's name, a bomb test, the bullet's
// step, a bomb test again, the bottom row wiped, a pause, the bombs one step on and the
// king turned at its range's ends. The crash when a test finds the ship hit.
std::optional<Phase> finishPass(GameState& game, Services& services, const PassTail& tail);

}  // namespace nova
