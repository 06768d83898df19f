#include "upgrade/upgrade_hq.h"

#include <array>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "console/services.h"
#include "game/game_state.h"

namespace nova {

namespace {

struct ScreenLine {
    int row;
    int column;
    PcColour foreground;
    PcColour background;
    std::string_view text;
};

// The logo, the five items above their labels and keys, and the warriors box.
constexpr std::array<ScreenLine, 17> kHqScreen = {{
    {4, 12, PcColour::yellow, PcColour::black, " █ █ █▀█ █▀▀ █▀█ █▀█ █▀▄ █▀         "_cp},
    {5, 12, PcColour::lightRed, PcColour::black, " █ █ █▀  █ █ ██  █▄█ █ █ █▀   HQ    "_cp},
    {6, 12, PcColour::red, PcColour::black, " ███ █   █▄█ █ █ █ █ █▄▀ █▄         "_cp},
    {8, 12, PcColour::white, PcColour::black, "   ▌      █     ▄▄  ▄▄   ▄▄▄▄▄▄▄▄    ▄▄"_cp},
    {9, 12, PcColour::white, PcColour::black, "   ▌      █      ████    █ LIFE █   █▄ "_cp},
    {10, 12, PcColour::white, PcColour::black, "  ▀█▀     ▄       ██     █▄▄▄▄▄▄█  ▄▄▀ "_cp},
    {11, 12, PcColour::white, PcColour::black, " SWORD  ROCKET  ARMOR     LIFE    THUNDER"},
    {12, 12, PcColour::yellow, PcColour::black, " (1)    (2)     (3)       (4)     (5) "},
    {13, 10, PcColour::lightCyan, PcColour::blue, "█▀▀▀▀▀▀▀▀▀▀▀▀▀▀█▀▀▀▀▀█▀▀▀▀▀█"_cp},
    {14, 10, PcColour::lightCyan, PcColour::blue, "█ WARRIORS :   █ POW █ ATT █"_cp},
    {15, 10, PcColour::lightCyan, PcColour::blue, "█ (1) ROLF     █     █     █"_cp},
    {16, 10, PcColour::lightCyan, PcColour::blue, "█ (2) MARLO    █     █     █"_cp},
    {17, 10, PcColour::lightCyan, PcColour::blue, "█ (3) BENJI    █     █     █"_cp},
    {18, 10, PcColour::lightCyan, PcColour::blue, "█ (4) OSKAR    █     █     █"_cp},
    {19, 10, PcColour::lightCyan, PcColour::blue, "█ (5) PELLE    █     █     █"_cp},
    {20, 10, PcColour::lightCyan, PcColour::blue, "█  JET (LF/TH) █     █     █"_cp},
    {21, 10, PcColour::lightCyan, PcColour::blue, "█▄▄▄▄▄▄▄▄▄▄▄▄▄▄█▄▄▄▄▄█▄▄▄▄▄█"_cp},
}};

constexpr int kPowerColumn = 26;
constexpr int kAttackColumn = 32;
constexpr std::string_view kJingle = " T180 C7D3E7 F7G7";

void drawHqScreen(Console& console) {
    for (const ScreenLine& line : kHqScreen) {
        console.setColour(line.foreground, line.background);
        console.printAt(line.row, line.column, line.text);
    }
}

// The values in the warriors box: each Warrior's power and attack, and in the ship's row
// its lives and thunders, refreshed whole so a LIFE or THUNDER choice shows at once.
void drawBoxValues(Console& console, const GameState& game) {
    console.setColour(PcColour::yellow, PcColour::blue);
    for (int slot = 0; slot < 5; ++slot) {
        const Warrior& warrior = game.roster[static_cast<std::size_t>(slot)];
        console.printAt(15 + slot, kPowerColumn, warrior.power);
        console.printAt(15 + slot, kAttackColumn, warrior.attack);
    }
    console.printAt(20, kPowerColumn, game.lives);
    console.printAt(20, kAttackColumn, game.thunder);
}

// Both prompts stand from the first choice on; that is how the screen has always looked.
void showPrompts(Console& console) {
    console.setColour(PcColour::lightGrey, PcColour::black);
    console.printAt(14, 45, "CHOOSE UPGRADATION (1-5)");
    console.printAt(13, 45, "    DOUBLE UPGRADATION  ");
}

void raiseAttacks(GameState& game) {
    for (Warrior& warrior : game.roster) warrior.attack += 5;
}

void raisePowers(GameState& game) {
    for (Warrior& warrior : game.roster) warrior.power += 5;
}

// Replaces whatever rocket is fitted, the super rocket of a replay too.
void fitZettaRocket(GameState& game) {
    game.bulletGlyph = "│"_cp;
    game.shipSprite = kZettaRocket;
    game.bulletDamage += 5;
}

// Applies the item of key "1"-"5"; false for any other key, which changes nothing.
bool applyUpgrade(GameState& game, const std::string& key) {
    if (key.size() != 1) return false;
    switch (key[0]) {
        case '1': raiseAttacks(game); return true;
        case '2': fitZettaRocket(game); return true;
        case '3': raisePowers(game); return true;
        case '4': game.lives += 2; return true;
        case '5': game.thunder += 2; return true;
        default: return false;
    }
}

// One choice: prompts, a key "1"-"5" (others are dropped without a sound), the new values.
void chooseUpgrade(GameState& game, Services& services) {
    showPrompts(services.console);
    do {
        game.key = services.keyboard.waitKey();
    } while (!applyUpgrade(game, game.key));
    drawBoxValues(services.console, game);
}

}  // namespace

Phase runUpgradeHq(GameState& game, Services& services) {
    Console& console = services.console;
    drawHqScreen(console);
    drawBoxValues(console, game);
    chooseUpgrade(game, services);
    services.sound.tone(500, 1);
    services.sound.tone(300, 1);
    chooseUpgrade(game, services);
    services.sound.playMusic(kJingle);
    console.setColour(PcColour::lightGrey, PcColour::black);
    console.clearScreen();
    return Phase::stageScreen;
}

}  // namespace nova
