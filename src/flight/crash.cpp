#include "flight/crash.h"

#include "console/services.h"
#include "game/game_state.h"

namespace nova {

namespace {

// Drawn over whatever stands there, frame and panel included.
void drawCrashPicture(Console& console, const GameState& game) {
    console.setColour(PcColour::lightMagenta, PcColour::blue);
    for (std::size_t i = 0; i < kCrashPicture.size(); ++i)
        console.printAt(game.shipRow - 1 + static_cast<int>(i), game.shipCol - 2, kCrashPicture[i]);
}

// Only queued: the screen is cleared at once and the tones sound on over what follows.
void queueCrashTones(Sound& sound) {
    sound.tone(1000, 1);
    sound.tone(260, 1);
    sound.tone(100, 2);
}

// waveCount and the king's energy, name and direction survive on purpose: a crash in a
// king battle leads back into the same battle.
void resetFlight(GameState& game) {
    for (const Lane lane : {laneA, laneB, laneC, laneD}) game.laneStep[lane] = 0;
    game.bombStep.fill(0);
    game.kingX = 3;
    game.bulletActive = 0;
    game.fireLatch = 0;
}

}  // namespace

Phase runCrash(GameState& game, Services& services) {
    drawCrashPicture(services.console, game);
    queueCrashTones(services.sound);
    services.console.setColour(PcColour::lightGrey, PcColour::black);
    services.console.clearScreen();
    game.lives -= 1;
    resetFlight(game);
    if (game.lives <= 0) return Phase::gameOver;
    game.key.clear();
    return Phase::stageScreen;
}

}  // namespace nova
