#include "battle/team_selection.h"

#include <array>
#include <string_view>

#include "game/playfield.h"

namespace nova {

namespace {


constexpr std::array<std::string_view, 16> kBriefingAndPickTable = {
    "█  THE GENERAL'S BATTLE    █"_cp,
    "█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█"_cp,
    "█ THE COMMANDERS WON'T     █"_cp,
    "█ SURRENDER ,THEY WANT TO  █"_cp,
    "█ FIGHT US !               █"_cp,
    "█ ASSIGN WHO TO FIGHT THE  █"_cp,
    "█ ENEMIES ( 3 VS 3 )       █"_cp,
    "█ IF WE WON 2 FIGHTS ,THEY █"_cp,
    "█ WILL SURRENDER TO US !   █"_cp,
    "█▀▀▀▀▀▀▀▀▀▀▀▀▀▀█▀▀▀▀▀█▀▀▀▀▀█"_cp,
    "█ CHOOSE 3 :   █ POW █ ATT █"_cp,
    "█ (1) ROLF     █     █     █"_cp,
    "█ (2) MARLO    █     █     █"_cp,
    "█ (3) BENJI    █     █     █"_cp,
    "█ (4) OSKAR    █     █     █"_cp,
    "█ (5) PELLE    █     █     █"_cp,
};

struct CommanderEntry {
    std::string_view name;
    int power;
    int attack;
};

// Each stage's Commanders 1-3; they never change.
constexpr std::array<std::array<CommanderEntry, 3>, 2> kCommanders = {{
    {{{"VOKRA  ", 100, 30}, {"HALVERN", 40, 20}, {"T.GRUN ", 180, 10}}},
    {{{"MASTER ", 180, 25}, {"MICRO  ", 80, 30}, {"MACRO  ", 30, 50}}},
}};

// The commanders panel stands right of the playfield, from column 42.
constexpr int kPanelColumn = 42;
constexpr std::string_view kPanelSide = "█"_cp;

constexpr std::array<std::string_view, 2> kPanelTop = {
    "█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█"_cp,
    "█         COMMANDER BATTLERS          █"_cp,
};

constexpr std::array<std::string_view, 7> kPanelBottom = {
    "█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█"_cp,
    "█      (A)    CONTESTANTS    (B)      █"_cp,
    "█  1.             VS  1.              █"_cp,
    "█  2.             VS  2.              █"_cp,
    "█  3.             VS  3.              █"_cp,
    "█    WINNER RESULT TABLE :            █"_cp,
    "█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█"_cp,
};

constexpr std::string_view kCredits = " NOVA-GATE  (C) THE NOVA-GATE TEAM     ";

struct PickTone {
    int frequency;
    int ticks;
};

// The two tones of the first, second and third pick.
constexpr std::array<std::array<PickTone, 2>, 3> kPickTones = {{
    {{{100, 1}, {400, 1}}},
    {{{500, 1}, {900, 1}}},
    {{{950, 1}, {1900, 2}}},
}};

constexpr std::string_view kBattleTune = "T100 O3 EEDCD";

std::size_t stageIndex(const GameState& game) { return game.stage == 2 ? 1 : 0; }

// Rows 3-20 of the frame: whatever the king battle left inside it is overwritten.
void drawBriefingAndPickTable(Console& console) {
    console.setColour(PcColour::white, PcColour::blue);
    drawFrameBars(console);
    for (std::size_t i = 0; i < kBriefingAndPickTable.size(); ++i)
        console.printAt(kFrameTopRow + 1 + static_cast<int>(i), kFrameColumn, kBriefingAndPickTable[i]);
}

void showRosterValues(Console& console, const GameState& game) {
    console.setColour(PcColour::yellow, PcColour::blue);
    for (std::size_t i = 0; i < game.roster.size(); ++i) {
        const int row = 15 + static_cast<int>(i);
        console.printAt(row, 26, game.roster[i].power);
        console.printAt(row, 32, game.roster[i].attack);
    }
}

// A value and blanks after it, five cells in all: "100  ", "40   ".
std::string valueField(int value) {
    std::string text = std::to_string(value);
    text.resize(5, ' ');
    return text;
}

// "█  (1) VOKRA     POWER:100  ATT: 30   █": Commander `slot` of the stage, by its values.
std::string commanderRow(const CommanderEntry& commander, std::size_t slot) {
    const std::string number = std::to_string(slot + 1);
    return std::string(kPanelSide) + "  (" + number + ") " + std::string(commander.name) + "   POWER:" +
           valueField(commander.power) + "ATT: " + valueField(commander.attack) + std::string(kPanelSide);
}

void printRows(Console& console, int firstRow, const auto& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) console.printAt(firstRow + static_cast<int>(i), kPanelColumn, rows[i]);
}

// The stage screen's rows 1-8 from column 42 stay visible above the panel.
void drawCommandersPanel(Console& console, const GameState& game) {
    console.setColour(PcColour::white, PcColour::blue);
    printRows(console, 9, kPanelTop);
    const auto& commanders = kCommanders[stageIndex(game)];
    for (std::size_t i = 0; i < commanders.size(); ++i)
        console.printAt(11 + static_cast<int>(i), kPanelColumn, commanderRow(commanders[i], i));
    printRows(console, 14, kPanelBottom);
    console.setColour(PcColour::white, PcColour::black);
    console.printAt(21, kPanelColumn, kCredits);
}

// A key "1"-"5" that is not among the picks so far.
bool isFreshPick(const GameState& game, int picksSoFar) {
    if (game.key.size() != 1 || game.key[0] < '1' || game.key[0] > '5') return false;
    for (int i = 0; i < picksSoFar; ++i)
        if (game.pickKeys[static_cast<std::size_t>(i)] == game.key) return false;
    return true;
}

// Other keys are dropped without a sound; the screen shows nothing of the picks yet.
void pickWarrior(GameState& game, Services& services, int pick) {
    do {
        game.key = services.keyboard.waitKey();
    } while (!isFreshPick(game, pick));
    game.pickKeys[static_cast<std::size_t>(pick)] = game.key;
    for (const PickTone& tone : kPickTones[static_cast<std::size_t>(pick)]) services.sound.tone(tone.frequency, tone.ticks);
}

// Copies, so the duels never touch the roster.
void fillSideA(GameState& game) {
    for (std::size_t i = 0; i < game.sideA.size(); ++i) {
        const std::size_t warrior = static_cast<std::size_t>(game.pickKeys[i][0] - '1');
        game.sideA[i] = game.roster[warrior];
    }
}

// Line-up 2 comes up twice as often as 1 or 3.
void drawLineUp(GameState& game, Services& services) {
    game.enemyOrder = 1 + static_cast<int>(roundHalfEven(2 * services.pacing.nextRandom()));
}

void showContestants(Console& console, const GameState& game) {
    console.setColour(PcColour::white, PcColour::blue);
    for (std::size_t i = 0; i < game.sideA.size(); ++i) {
        const int row = 16 + static_cast<int>(i);
        console.printAt(row, 47, game.sideA[i].name);
        console.printAt(row, 67, game.sideB[i].name);
    }
}

}  // namespace

// Line-up n rotates the list: Commander c goes to slot ((c - 1 + n - 1) mod 3) + 1.
void fillSideB(GameState& game) {
    const auto& commanders = kCommanders[stageIndex(game)];
    for (std::size_t c = 0; c < commanders.size(); ++c) {
        const std::size_t slot = (c + static_cast<std::size_t>(game.enemyOrder - 1)) % 3;
        game.sideB[slot] = Commander{std::string(commanders[c].name), commanders[c].power, commanders[c].attack};
    }
}

void selectTeams(GameState& game, Services& services) {
    drawBriefingAndPickTable(services.console);
    showRosterValues(services.console, game);
    drawCommandersPanel(services.console, game);
    for (int pick = 0; pick < 3; ++pick) pickWarrior(game, services, pick);
    fillSideA(game);
    drawLineUp(game, services);
    fillSideB(game);
    services.sound.playMusic(kBattleTune);
    showContestants(services.console, game);
}

}  // namespace nova
