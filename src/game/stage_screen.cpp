/*
 * Redraws the playfield and the status panel for a flight and puts the ship at its start. The
 * frame comes first, as its sides blank the whole interior; the banners are shown and wiped before
 * the ship is drawn. They appear only when lane A stands at step 1 with no waves counted, which is
 * how the stage set-ups leave a fresh stage.
 */
#include "game/stage_screen.h"

#include <string>

#include "console/services.h"
#include "game/game_state.h"
#include "game/logo.h"
#include "game/playfield.h"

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

// Goes by the sprite alone: a picture that is neither the Zetta nor the Super one is named ALPHA.
std::string_view rocketName(const std::string& shipSprite) {
    if (shipSprite == kZettaRocket) return "ZETTA ROCKET";
    if (shipSprite == kSuperRocket) return "SUPER ROCKET";
    return "ALPHA ROCKET";
}

void drawFrame(Console& console) {
    console.setColour(PcColour::lightCyan, PcColour::blue);
    drawFrameSides(console);
    drawFrameBars(console);
}

void drawPanel(Console& console, const GameState& game) {
    console.setColour(PcColour::yellow, PcColour::black);
    console.printAt(2, 42, " STAGE : ", game.stage);
    drawLogoAndMotto(console, 42);
    console.setColour(PcColour::white, PcColour::blue);
    for (int i = 0; i < 6; ++i) console.printAt(16 + i, 42, kKeyHelp[static_cast<std::size_t>(i)]);
    console.setColour(PcColour::lightRed, PcColour::blue);
    // Rows 18 and 19 of the key help are blank from column 67. This text goes there, so it has to
    // be drawn after the help.
    console.printAt(18, 67, " 5 AUTOSHOTS");
    console.setColour(PcColour::yellow, PcColour::blue);
    console.printAt(19, 67, " DEACTIVATED");
}

// The row 11 blanks cover columns 18-29, which takes in the whole prompt at 19-29.
void clearBanners(Console& console) {
    console.setColour(PcColour::lightCyan, PcColour::blue);
    console.printAt(10, 20, "            ");
    console.printAt(11, 18, "            ");
}

void showGetReady(Services& services, const GameState& game) {
    services.console.setColour(blinking(PcColour::lightCyan), PcColour::blue);
    services.console.printAt(11, 19, "GET READY !");
    services.pacing.pause(5, game.speedUnit);
    clearBanners(services.console);
}

// Stage 1 gets the prompt twice. The first showing ends by wiping both rows, so the second appears
// without the stage number.
void showStageBanners(Services& services, const GameState& game) {
    services.console.setColour(PcColour::lightRed, PcColour::blue);
    services.console.printAt(10, 20, "STAGE ", game.stage);
    showGetReady(services, game);
    if (game.stage == 1) showGetReady(services, game);
}

void drawShipStatus(Console& console, const GameState& game) {
    console.setColour(PcColour::lightCyan, PcColour::blue);
    // One ship per life, four columns apart: three lives draw at columns 43, 47 and 51, and zero
    // draws none.
    for (int i = 1; i <= game.lives; ++i) console.printAt(10, 43 + 4 * (i - 1), game.shipSprite);
    console.setColour(PcColour::yellow, PcColour::black);
    console.printAt(9, 42, "SPACE LIFE:", "      THUNDER: ", game.thunder);
    console.setColour(PcColour::white, PcColour::black);
    console.printAt(11, 42, rocketName(game.shipSprite));
}

}  // namespace

Phase runStageScreen(GameState& game, Services& services) {
    Console& console = services.console;
    drawFrame(console);
    drawPanel(console, game);
    // The stage-2 set-up leaves the ship's position alone, so the start position is set here for
    // every flight.
    game.shipRow = kShipStartRow;
    game.shipCol = kShipStartColumn;
    if (game.laneStep[laneA] == 1 && game.waveCount == 0) showStageBanners(services, game);
    drawShipStatus(console, game);
    // The ship, and after it the whole meteor field, draw in the playfield's colours.
    console.setColour(PcColour::lightCyan, PcColour::blue);
    console.printAt(game.shipRow, game.shipCol, game.shipSprite);
    return Phase::meteorField;
}

}  // namespace nova
