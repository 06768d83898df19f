#include "king/king_destroyed.h"

#include <array>

#include "console/services.h"
#include "game/game_state.h"
#include "game/playfield.h"
#include "king/king_picture.h"

namespace nova {

namespace {

struct ExplosionRow {
    int row;
    int columnFromKing;
    std::string_view text;
};

// Rows 2 and 3 stand above the playfield; row 3's text reaches kingX + 29.
constexpr std::array<ExplosionRow, 5> kExplosion = {{
    {2, 11, "▄▀▀▀▀▀▄▀▀▀▀▀▄▀▀▀▄▄"_cp},
    {3, 12, "█ █▀▄ █▀█ █▀█ █   "_cp},
    {4, 11, "█  █ █ █ █ █▀▄  █▄"_cp},
    {5, 12, "▌ ▀▀▀ ▀▀▀ ▀ ▀ ▐"_cp},
    {6, 12, "█▄▀▀▄▀▄▀▄▀▄▀▄▄▀ █"_cp},
}};

constexpr std::array<PictureRow, 4> kDamagedTalon = {{
    {4, " ▄ ▄▄█▄███▌█▄▄█▄▄▄▄ "_cp, PcColour::lightGreen},
    {5, "  ▄▄▄█▄█▌█▐█▄▄█▄▌▄▄ "_cp, PcColour::red},
    {6, " █▄█ ▀█▌    ▐█▀ █▄█ "_cp, PcColour::red},
    {7, "  ▌▌   ▀▀▄▄▀▀   ▐▐▐ "_cp, PcColour::red},
}};

// Under the flashes the weak spot shows red, not green as in the battle.
constexpr Overlay kRedWeakSpot = {7, 19, "▄▄"_cp, PcColour::red, PcColour::white};

constexpr std::string_view kBlankRow = "                            ";
constexpr int kFlashes = 10;

void drawExplosion(const GameState& game, Console& console) {
    console.setColour(PcColour::lightRed, PcColour::red);
    for (const ExplosionRow& line : kExplosion) console.printAt(line.row, game.kingX + line.columnFromKing, line.text);
}

// Wipes the playfield's interior and its bottom bar, and shows the ship alone.
void wipePlayfield(const GameState& game, Console& console) {
    console.setColour(PcColour::lightCyan, PcColour::blue);
    drawFrameSides(console);
    console.printAt(game.shipRow, game.shipCol, game.shipSprite);
}

void flash(const GameState& game, Services& services) {
    Console& console = services.console;
    drawPicture(console, kTalonPicture, game.kingX);
    drawOverlay(console, kTalonWindow, game.kingX);
    drawOverlay(console, kRedWeakSpot, game.kingX);
    services.pacing.pause(2, game.speedUnit);
    services.sound.tone(100, 2);
    services.sound.tone(250, 1);
    services.sound.tone(600, 1);
    drawExplosion(game, console);
    console.setColour(PcColour::lightCyan, PcColour::black);
    console.printAt(2, 10, kBlankRow);
    console.printAt(3, 10, kBlankRow);
    console.setColour(PcColour::lightCyan, PcColour::blue);
    drawFrameBars(console);
}

void showDamagedKing(const GameState& game, Services& services) {
    drawPicture(services.console, kDamagedTalon, game.kingX);
    drawOverlay(services.console, kTalonWindow, game.kingX);
    drawOverlay(services.console, kRedWeakSpot, game.kingX);
    // The top of the explosion still shows above the damaged king during this pause.
    services.pacing.pause(3, game.speedUnit);
}

// Rows 2-3 and the bottom bar are put back on black, not on the stage screen's blue;
// the full blocks look the same either way.
void restoreFrameTop(Console& console) {
    console.setColour(PcColour::lightCyan, PcColour::black);
    console.printAt(2, 10, kBlankRow);
    drawFrameBars(console);
}

void destroyKing(GameState& game, Services& services) {
    wipePlayfield(game, services.console);
    for (int i = 0; i < kFlashes; ++i) flash(game, services);
    drawExplosion(game, services.console);
    wipePlayfield(game, services.console);
    showDamagedKing(game, services);
    restoreFrameTop(services.console);
}

// The ship flies up to row 7; a ship already on rows 4-6 stays where it is.
void climb(GameState& game, Services& services) {
    const int steps = game.shipRow - 6;
    services.console.setColour(PcColour::lightCyan, PcColour::blue);
    for (int i = 0; i < steps; ++i) {
        services.console.printAt(game.shipRow, game.shipCol, game.shipSprite);
        services.console.printAt(game.shipRow + 1, game.shipCol, "   ");
        game.shipRow -= 1;
        services.pacing.pause(1, game.speedUnit);
    }
}

Phase showCaptureText(GameState& game, Services& services) {
    services.console.setColour(PcColour::yellow, PcColour::blue);
    services.console.printAt(18, 11, "  NOW CAPTURING ALL OF ");
    services.pacing.pause(2, game.speedUnit);
    services.console.printAt(19, 11, "    OF THE COMMANDER   ");
    game.key = services.keyboard.waitKey();
    return Phase::generalsBattle;
}

}  // namespace

Phase runKingDestroyed(GameState& game, Services& services) {
    destroyKing(game, services);
    climb(game, services);
    return showCaptureText(game, services);
}

Phase runCapture(GameState& game, Services& services) {
    climb(game, services);
    return showCaptureText(game, services);
}

}  // namespace nova
