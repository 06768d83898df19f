/*
 * Takes a new run from the title screen to the stage screen. The title loops until a speed key is
 * pressed and stores its pause unit; the set-up then loads the stage-1 values and the function-key
 * texts. The set-up does not touch speedUnit, so a continue, which enters there, keeps the chosen
 * speed.
 */
#include "game/start.h"

#include "console/services.h"
#include "game/game_state.h"
#include "game/logo.h"
#include "game/stage1_setup.h"

namespace nova {

namespace {

// Function-key texts given at every new game to F5-F10; F10 hands out three characters.
constexpr int kFirstGivenFunctionKey = 5;
constexpr std::array<std::string_view, 6> kFunctionKeyTexts = {
    "█"_cp, "▄"_cp, "▌"_cp, "▐"_cp, "▀"_cp, "░▒▓"_cp,
};

void drawTitle(Console& console) {
    drawLogoAndMotto(console, 12);
    console.setColour(PcColour::lightGrey, PcColour::black);
    console.printAt(17, 12, " PRESS NUMLOCK TO ACTIVATE KEY (1-9)");
    console.setColour(PcColour::white, PcColour::black);
    console.printAt(9, 15, " SETUP : ENTER SPEED (1-9)  ");
    console.printAt(10, 15, " 1-SLOWEST      9-FASTEST             386DX-CHOOSE 8");
    console.printAt(11, 15, "                                      PENTIUM-CHOOSE 1");
}

// The table value of a speed key "1"-"9"; 0 for any other key.
int speedOfKey(const std::string& key) {
    // The length test comes first, so an empty string is never indexed. '1' gives 4000 and '9'
    // gives 100.
    if (key.size() != 1 || key[0] < '1' || key[0] > '9') return 0;
    return kSpeedTable[static_cast<std::size_t>(key[0] - '1')];
}

}  // namespace

Phase runTitle(GameState& game, Services& services) {
    services.console.setColour(PcColour::lightGrey, PcColour::black);
    services.console.clearScreen();
    services.pacing.seedFromClock();
    drawTitle(services.console);
    for (;;) {
        game.key = services.keyboard.waitKey();
        // No table entry is 0, so 0 can stand for a rejected key and the loop waits again.
        if (const int speed = speedOfKey(game.key); speed != 0) {
            game.speedUnit = speed;
            return Phase::newGameSetup;
        }
    }
}

Phase runNewGameSetup(GameState& game, Services& services) {
    setUpStage1(game, services, kNewGameLoadout);
    for (std::size_t i = 0; i < kFunctionKeyTexts.size(); ++i)
        services.keyboard.setFunctionKey(kFirstGivenFunctionKey + static_cast<int>(i), kFunctionKeyTexts[i]);
    return Phase::stageScreen;
}

}  // namespace nova
