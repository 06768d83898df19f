#include "game/start.h"

#include "console/services.h"
#include "game/game_state.h"
#include "game/stage_screen.h"

namespace nova {

namespace {

// Function-key texts given at every new game; F10 hands out three characters.
constexpr std::array<std::string_view, 6> kFunctionKeyTexts = {
    "█"_cp, "▄"_cp, "▌"_cp, "▐"_cp, "▀"_cp, "░▒▓"_cp,
};

void drawTitle(Console& console) {
    drawLogo(console, 12);
    console.setColour(15, 0);
    console.printAt(7, 12, kMotto);
    console.setColour(7, 0);
    console.printAt(17, 12, " PRESS NUMLOCK TO ACTIVATE KEY (1-9)");
    console.setColour(15, 0);
    console.printAt(9, 15, " SETUP : ENTER SPEED (1-9)  ");
    console.printAt(10, 15, " 1-SLOWEST      9-FASTEST             386DX-CHOOSE 8");
    console.printAt(11, 15, "                                      PENTIUM-CHOOSE 1");
}

// The table value of a speed key "1"-"9"; 0 for any other key.
int speedOfKey(const std::string& key) {
    if (key.size() != 1 || key[0] < '1' || key[0] > '9') return 0;
    return kSpeedTable[static_cast<std::size_t>(key[0] - '1')];
}

}  // namespace

Phase runTitle(GameState& game, Services& services) {
    services.console.setColour(7, 0);
    services.console.clearScreen();
    services.pacing.seedFromClock();
    drawTitle(services.console);
    for (;;) {
        game.key = services.keyboard.waitKey();
        if (const int speed = speedOfKey(game.key); speed != 0) {
            game.speedUnit = speed;
            return Phase::newGameSetup;
        }
    }
}

Phase runNewGameSetup(GameState& game, Services& services) {
    game.roster = startingRoster();
    game.duelTally = 0;
    game.shipSprite = kAlphaRocket;
    game.shipRow = 18;
    game.shipCol = 23;
    game.bulletGlyph = "!";
    game.bulletDamage = 10;
    services.console.setColour(7, 0);
    services.console.clearScreen();
    services.pacing.seedFromClock();
    for (int i = 0; i < 6; ++i) services.keyboard.setFunctionKey(5 + i, kFunctionKeyTexts[static_cast<std::size_t>(i)]);
    game.laneStep[laneA] = 1;
    game.lives = 3;
    game.stage = 1;
    game.bulletActive = 0;
    game.thunder = 3;
    return Phase::stageScreen;
}

}  // namespace nova
