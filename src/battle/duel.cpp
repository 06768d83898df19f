#include "battle/duel.h"

#include <array>
#include <string_view>

#include "battle/shouts.h"

namespace nova {

namespace {

constexpr std::array<std::string_view, 9> kDuelPanel = {
    "█  THE GENERAL'S BATTLE    █"_cp,
    "█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█"_cp,
    "█ (A)                      █"_cp,
    "█  POWER:      ATTACK:     █"_cp,
    "█                          █"_cp,
    "█          VS              █"_cp,
    "█ (B)                      █"_cp,
    "█  POWER:      ATTACK:     █"_cp,
    "█                          █"_cp,
};

constexpr std::string_view kBlanks20 = "                    ";
constexpr std::string_view kBlanks21 = "                     ";

// Marks over a name in the contestants table: a duel both sides lost marks side A's
// name with one blank less.
constexpr std::string_view kLoseMark = "LOSE    ";
constexpr std::string_view kBothDownMark = "LOSE   ";

// The digit a both-down duel leaves over side B's power. Duel 2 shows "3" and duel 3
// shows "2": the digits do not follow the duel's number, and that is kept on purpose.
constexpr std::array<std::string_view, 3> kBothDownDigit = {"1  ", "3  ", "2  "};

int contestantsRow(int duel) { return 15 + duel; }

void printPowerAndAttack(Console& console, int row, const Fighter& fighter) {
    console.printAt(row, 19, fighter.power, " ");
    console.printAt(row, 32, fighter.attack);
}

void introduceFighters(Console& console, const Fighter& a, const Fighter& b) {
    console.setColour(PcColour::red, PcColour::blue);
    console.printAt(6, 16, a.name);
    console.setColour(PcColour::yellow, PcColour::blue);
    printPowerAndAttack(console, 7, a);
    console.setColour(PcColour::red, PcColour::blue);
    console.printAt(10, 16, b.name);
    console.setColour(PcColour::yellow, PcColour::blue);
    printPowerAndAttack(console, 11, b);
}

void waitForKey(GameState& game, Services& services) { game.key = services.keyboard.waitKey(); }

void loseFloored(Fighter& fighter, int damage) {
    fighter.power -= damage;
    if (fighter.power < 0) fighter.power = 0;
}

// The "VS" of the panel goes with the first blanks of row 9 and is not drawn again.
void clearShoutLines(Console& console) {
    // The introduction already left these colours; set here as the exchange's display
    // (showExchange) relies on them, whatever comes before it.
    console.setColour(PcColour::yellow, PcColour::blue);
    console.printAt(9, 12, kBlanks20);
    console.printAt(12, 12, kBlanks21);
}

// A critical hit takes the blow a second time after the floor, so side B can go below 0.
void shoutSideA(GameState& game, Services& services, int duel, Fighter& a, Fighter& b) {
    const SideATest test = sideATest(a.attack, game.dmgByA);
    game.shoutA = sideAShout(test, duel);
    if (test != SideATest::critical) return;
    b.power -= game.dmgByA;
    services.sound.tone(1000, 1);
}

// An equal blow hits side A a second time, below 0 if it comes to that.
void shoutSideB(GameState& game, Services& services, int duel, Fighter& a) {
    if (game.dmgByB == game.dmgByA) {
        a.power -= game.dmgByB;
        game.shoutB = kEqualBlowShout;
        services.sound.tone(500, 1);
        return;
    }
    if (const std::string_view shout = sideBShout(game.dmgByB, duel); !shout.empty()) game.shoutB = shout;
}

// The new powers and both shouts, in the colours the shout lines were cleared in; each
// shout line is blanked, then its text printed over.
void showExchange(Console& console, const GameState& game, const Fighter& a, const Fighter& b) {
    printPowerAndAttack(console, 7, a);
    console.printAt(8, 12, kBlanks20);
    console.printAt(8, 12, game.shoutA);
    printPowerAndAttack(console, 11, b);
    console.printAt(12, 12, kBlanks21);
    console.printAt(12, 12, game.shoutB);
}

void fightExchange(GameState& game, Services& services, int duel, Fighter& a, Fighter& b) {
    game.dmgByA = sideADamage(a.attack, services.pacing.nextRandom());
    loseFloored(b, game.dmgByA);
    clearShoutLines(services.console);
    shoutSideA(game, services, duel, a, b);
    // Side B strikes back even when it is already down.
    game.dmgByB = sideBDamage(b.attack, services.pacing.nextRandom());
    loseFloored(a, game.dmgByB);
    shoutSideB(game, services, duel, a);
    showExchange(services.console, game, a, b);
    waitForKey(game, services);
}

// The first tone asks for 1 Hz, which the sound service plays as a tick of silence.
void playRisingSweep(Sound& sound) {
    for (int frequency = 1; frequency <= 1000; frequency += 100) sound.tone(frequency, 1);
}

void markADown(GameState& game, Services& services, int duel) {
    game.duelTally -= 1;
    if (duel < 3) services.sound.tone(300, 2);
    services.console.setColour(PcColour::red, PcColour::blue);
    services.console.printAt(contestantsRow(duel), 47, kLoseMark);
}

// Both down counts as a lost duel for side A.
void markBothDown(GameState& game, Services& services, int duel) {
    if (duel < 3) playRisingSweep(services.sound);
    services.console.setColour(PcColour::red, PcColour::blue);
    services.console.printAt(11, 19, kBothDownDigit[static_cast<std::size_t>(duel - 1)]);
    services.console.printAt(contestantsRow(duel), 47, kBothDownMark);
    game.duelTally -= 1;
}

void markBDown(GameState& game, Services& services, int duel) {
    game.duelTally += 1;
    services.console.setColour(PcColour::red, PcColour::blue);
    services.console.printAt(contestantsRow(duel), 67, kLoseMark);
}

DuelOutcome outcomeOf(const Fighter& a, const Fighter& b) {
    if (a.power <= 0 && b.power > 0) return DuelOutcome::aDown;
    if (a.power <= 0) return DuelOutcome::bothDown;
    return DuelOutcome::bDown;
}

void markOutcome(GameState& game, Services& services, int duel, DuelOutcome outcome) {
    switch (outcome) {
        case DuelOutcome::aDown: markADown(game, services, duel); break;
        case DuelOutcome::bothDown: markBothDown(game, services, duel); break;
        case DuelOutcome::bDown: markBDown(game, services, duel); break;
    }
}

}  // namespace

int sideADamage(int attack, double r) { return 5 + static_cast<int>(roundHalfEven((attack - 5) * r)); }

int sideBDamage(int attack, double r) { return 6 + static_cast<int>(roundHalfEven((attack - 6) * r)); }

void drawDuelPanel(Console& console) {
    console.setColour(PcColour::white, PcColour::blue);
    for (std::size_t i = 0; i < kDuelPanel.size(); ++i) console.printAt(4 + static_cast<int>(i), 10, kDuelPanel[i]);
}

DuelOutcome fightDuel(GameState& game, Services& services, int duel) {
    Fighter& a = game.sideA[static_cast<std::size_t>(duel - 1)];
    Fighter& b = game.sideB[static_cast<std::size_t>(duel - 1)];
    // The shout lines are not cleared: the previous duel's last shouts stay until the
    // first exchange replaces them. Kept on purpose.
    introduceFighters(services.console, a, b);
    waitForKey(game, services);
    do {
        fightExchange(game, services, duel, a, b);
    } while (a.power > 0 && b.power > 0);
    const DuelOutcome outcome = outcomeOf(a, b);
    markOutcome(game, services, duel, outcome);
    return outcome;
}

}  // namespace nova
