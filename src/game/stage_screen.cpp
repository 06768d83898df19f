#include "game/stage_screen.h"

#include <string>

#include "console/services.h"
#include "game/game_state.h"

namespace nova {

namespace {

constexpr std::array<std::string_view, 6> kKeyHelp = {
    "      8      SHOT (SPASI)              "_cp,
    "      █      ░▒▓░▒▓░▒░▒▓               "_cp,
    " 4 ▄▄▄█▄▄▄ 6                           "_cp,
    "      █      THUNDER (5)               "_cp,
    "      ▀       ███ (1X)                 "_cp,
    "      2                                "_cp,
};

constexpr std::array<int, 3> kLogoColours = {14, 12, 4};

std::string_view rocketName(const std::string& shipSprite) {
    if (shipSprite == kZettaRocket) return "ZETTA ROCKET";
    if (shipSprite == kSuperRocket) return "SUPER ROCKET";
    return "ALPHA ROCKET";
}

void drawFrame(Console& console) {
    console.setColour(11, 1);
    console.printAt(3, 10, kFrameBar);
    for (int row = 4; row <= 20; ++row) console.printAt(row, 10, kFrameSide);
    console.printAt(20, 10, kFrameBar);
}

void drawPanel(Console& console, const GameState& game) {
    console.setColour(14, 0);
    console.printAt(2, 42, " STAGE : ", game.stage);
    drawLogo(console, 42);
    console.setColour(15, 0);
    console.printAt(7, 42, kMotto);
    console.setColour(15, 1);
    for (int i = 0; i < 6; ++i) console.printAt(16 + i, 42, kKeyHelp[static_cast<std::size_t>(i)]);
    console.setColour(12, 1);
    console.printAt(18, 67, " 5 AUTOSHOTS");
    console.setColour(14, 1);
    console.printAt(19, 67, " DEACTIVATED");
}

void clearBanners(Console& console) {
    console.printAt(10, 20, "            ");
    console.printAt(11, 18, "            ");
}

void showGetReady(Services& services, const GameState& game) {
    services.console.setColour(27, 1);
    services.console.printAt(11, 19, "GET READY !");
    services.console.setColour(11, 1);
    services.pacing.pause(5, game.speedUnit);
    clearBanners(services.console);
}

void showStageBanners(Services& services, const GameState& game) {
    services.console.setColour(12, 1);
    services.console.printAt(10, 20, "STAGE ", game.stage);
    showGetReady(services, game);
    if (game.stage == 1) showGetReady(services, game);
}

void drawShipStatus(Console& console, const GameState& game) {
    console.setColour(11, 1);
    for (int i = 1; i <= game.lives; ++i) console.printAt(10, 43 + 4 * (i - 1), game.shipSprite);
    console.setColour(14, 0);
    console.printAt(9, 42, "SPACE LIFE:", "      THUNDER: ", game.thunder);
    console.setColour(11, 1);
    console.setColour(15, 0);
    console.printAt(11, 42, rocketName(game.shipSprite));
    console.setColour(11, 1);
}

}  // namespace

void drawLogo(Console& console, int column) {
    for (std::size_t i = 0; i < kLogo.size(); ++i) {
        console.setColour(kLogoColours[i], 0);
        console.printAt(4 + static_cast<int>(i), column, kLogo[i]);
    }
}

Phase runStageScreen(GameState& game, Services& services) {
    Console& console = services.console;
    drawFrame(console);
    drawPanel(console, game);
    game.shipRow = 18;
    game.shipCol = 23;
    if (game.laneStep[laneA] == 1 && game.waveCount == 0) showStageBanners(services, game);
    drawShipStatus(console, game);
    console.printAt(game.shipRow, game.shipCol, game.shipSprite);
    return Phase::meteorField;
}

}  // namespace nova
