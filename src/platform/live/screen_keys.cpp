/*
 * Looks up a screen's name and key card by game phase, and turns arrow keys into steering digits.
 * The cards are constant tables in static storage, so the spans handed out stay valid for the
 * whole run and nothing is copied. They are text only: changing a line changes what is shown, not
 * what a key does. steeringKey() does not look at the phase; shipSteers() answers that separately.
 */
#include "platform/live/screen_keys.h"

#include <array>

namespace nova {

namespace {

constexpr std::array<KeyCardLine, 1> kTitleKeys = {{{"1 - 9", "choose the speed and start (9 is fastest)"}}};
// One line with an empty keys column, so a screen without keys still has a card to show.
constexpr std::array<KeyCardLine, 1> kNoKeys = {{{"", "none: this screen goes on by itself"}}};
constexpr std::array<KeyCardLine, 1> kMeteorKeys = {{{"8 2 4 6", "steer the ship up, down, left, right"}}};
constexpr std::array<KeyCardLine, 3> kKingKeys = {{
    {"8 2 4 6", "steer the ship up, down, left, right"},
    {"space", "fire at the king"},
    {"5", "thunder attack: clears the bombs"},
}};
constexpr std::array<KeyCardLine, 1> kAnyKey = {{{"any key", "go on"}}};
constexpr std::array<KeyCardLine, 2> kBattleKeys = {{
    {"1 - 5", "pick three different warriors"},
    {"any key", "the next exchange"},
}};
constexpr std::array<KeyCardLine, 5> kUpgradeKeys = {{
    {"1", "attack +5 for every warrior"},
    {"2", "a better rocket"},
    {"3", "power +5 for every warrior"},
    {"4", "two more lives"},
    {"5", "two more thunders"},
}};
constexpr std::array<KeyCardLine, 2> kGameOverKeys = {{{"Y", "continue from stage 1"}, {"N", "end the game"}}};
constexpr std::array<KeyCardLine, 3> kVictoryKeys = {{
    {"any key", "close the story"},
    {"Y", "play again, harder"},
    {"N", "end the game"},
}};
constexpr std::array<KeyCardLine, 5> kWatcherKeys = {{
    {"space", "pause or go on"},
    {"- +", "slower or faster"},
    {". or S", "one poll at a time, paused"},
    {"N or Tab", "on to the next wait"},
    {"Q", "stop watching"},
}};

struct Steering {
    std::uint8_t scanCode;
    char digit;
};
constexpr std::array<Steering, 4> kSteering = {{{scan::up, '8'}, {scan::down, '2'}, {scan::left, '4'}, {scan::right, '6'}}};

}  // namespace

std::string_view screenName(Phase phase) {
    switch (phase) {
        case Phase::title: return "the title";
        case Phase::meteorField: return "the meteor field";
        case Phase::kingBattle1:
        case Phase::kingBattle2: return "the king battle";
        case Phase::kingDestroyed:
        case Phase::capture: return "the king destroyed";
        case Phase::generalsBattle: return "the General's battle";
        case Phase::upgradeHq: return "Upgrade HQ";
        case Phase::gameOver: return "game over";
        case Phase::victory: return "the ending";
        case Phase::crash: return "a crash";
        // A phase without a case of its own gets this general name, so a newly added one still has
        // something to show.
        default: return "this screen";
    }
}

std::span<const KeyCardLine> keyCard(Phase phase) {
    switch (phase) {
        case Phase::title: return kTitleKeys;
        case Phase::meteorField: return kMeteorKeys;
        case Phase::kingBattle1:
        case Phase::kingBattle2: return kKingKeys;
        case Phase::kingDestroyed:
        case Phase::capture: return kAnyKey;
        case Phase::generalsBattle: return kBattleKeys;
        case Phase::upgradeHq: return kUpgradeKeys;
        case Phase::gameOver: return kGameOverKeys;
        case Phase::victory: return kVictoryKeys;
        // Phase::crash ends here too: screenName() names it, but its card is kNoKeys.
        default: return kNoKeys;
    }
}

std::span<const KeyCardLine> watcherKeyCard() { return kWatcherKeys; }

// These are the phases whose cards list 8 2 4 6; keep the two in step.
bool shipSteers(Phase phase) {
    return phase == Phase::meteorField || phase == Phase::kingBattle1 || phase == Phase::kingBattle2;
}

KeyPress steeringKey(const KeyPress& key) {
    // An arrow is told by its scan code alone. A key that carries a character or a function key
    // number passes through unchanged, even if its scan code is in the table.
    if (key.code != 0 || key.functionKey != 0) return key;
    for (const Steering& steering : kSteering)
        if (steering.scanCode == key.scanCode) return KeyPress::character(static_cast<std::uint8_t>(steering.digit));
    return key;
}

}  // namespace nova
