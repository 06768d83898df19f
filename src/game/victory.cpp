#include "game/victory.h"

#include <array>
#include <string_view>

#include "console/cp437.h"
#include "console/services.h"
#include "game/game_state.h"
#include "game/stage1_setup.h"

namespace nova {

namespace {

// Both panels fill rows 3-16 from column 10; the credits are drawn over the story.
using Panel = std::array<std::string_view, 14>;
constexpr int kPanelRow = 3;
constexpr int kPanelColumn = 10;

// Each replay takes this off the pause unit.
constexpr int kReplaySpeedUp = 50;

constexpr Panel kStoryPanel = {
    "████████████████████████████"_cp,
    "█                          █"_cp,
    "█ AFTER THIS LONG BATTLE   █"_cp,
    "█ OF 'NOVA-GATE' THE TEAM  █"_cp,
    "█ CAN RESTORED THE PEACE   █"_cp,
    "█ TALON AND KING SPIDER    █"_cp,
    "█ CAN BE DESTROYED .       █"_cp,
    "█                          █"_cp,
    "█ I WILL WAIT FOR YOU IN   █"_cp,
    "█ THE NEXT CHALLANGE OF    █"_cp,
    "█ NOVA-GATE 2 !!!          █"_cp,
    "█             THE CAPTAIN  █"_cp,
    "█                          █"_cp,
    "████████████████████████████"_cp,
};

constexpr Panel kCreditsPanel = {
    "████████████████████████████"_cp,
    "█                          █"_cp,
    "█ NOVA-GATE                █"_cp,
    "█ ALL RIGHTS RESERVED      █"_cp,
    "█ PROGRAM : NOVA-GATE TEAM █"_cp,
    "█ SPECIAL THANKS TO :      █"_cp,
    "█   ALL BRAVE PILOTS       █"_cp,
    "█   EVERY SOLDIER ON BOARD █"_cp,
    "█   THE TEST CREW          █"_cp,
    "█   AND YOU, THE PLAYER    █"_cp,
    "█                          █"_cp,
    "█                          █"_cp,  // "THANK YOU ! " goes here
    "█                          █"_cp,
    "████████████████████████████"_cp,
};

void drawPanel(Console& console, const Panel& panel) {
    console.setColour(PcColour::lightCyan, PcColour::blue);
    for (std::size_t i = 0; i < panel.size(); ++i)
        console.printAt(kPanelRow + static_cast<int>(i), kPanelColumn, panel[i]);
}

void thankThePlayer(Services& services) {
    services.console.setColour(PcColour::yellow, PcColour::blue);
    services.console.printAt(14, 19, "THANK YOU ! ");
    // No tempo or octave of its own: it plays as the General's battle tune left them.
    services.sound.playMusic("dde CDE GAB");
}

// "Y"/"y" plays again, "N"/"n" ends the program; every other key is ignored.
Phase answerContinue(GameState& game, Services& services) {
    services.console.setColour(PcColour::white, PcColour::blue);
    services.console.printAt(18, 19, "CONTINUE ? (Y/N)");
    for (;;) {
        game.key = services.keyboard.waitKey();
        if (game.key == "Y" || game.key == "y") {
            services.sound.beep();
            return Phase::replaySetup;
        }
        // Unlike the game-over screen, no beep on the way out: kept on purpose.
        if (game.key == "N" || game.key == "n") return Phase::end;
    }
}

}  // namespace

Phase runVictory(GameState& game, Services& services) {
    services.console.setColour(PcColour::lightGrey, PcColour::black);
    services.console.clearScreen();
    drawPanel(services.console, kStoryPanel);
    game.key = services.keyboard.waitKey();  // any key; it does not answer the question
    drawPanel(services.console, kCreditsPanel);
    thankThePlayer(services);
    return answerContinue(game, services);
}

// The function keys keep the texts of the last new game; they are not given again.
Phase runReplaySetup(GameState& game, Services& services) {
    setUpStage1(game, services, kReplayLoadout);
    game.speedUnit -= kReplaySpeedUp;  // no floor: at 0 and below every pause is empty
    game.waveCount = 0;
    return Phase::stageScreen;
}

}  // namespace nova
