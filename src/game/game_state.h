// GameState: the one record of every game value that outlives a screen step, with the
// starting roster and the rockets. One instance lives for the whole run; every phase
// gets it by reference. Numbers are whole numbers; strings are code page 437 bytes.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/cp437.h"

namespace nova {

struct Fighter {
    std::string name;
    int power = 0;
    int attack = 0;
    friend bool operator==(const Fighter&, const Fighter&) = default;
};
using Warrior = Fighter;
using Commander = Fighter;

struct StartingWarrior {
    std::string_view name;
    int power;
    int attack;
};

// Slot number = the key that picks the Warrior.
inline constexpr std::array<StartingWarrior, 5> kStartingRoster{{
    {"ROLF ", 120, 25},
    {"MARLO", 75, 30},
    {"BENJI", 150, 15},
    {"OSKAR", 40, 50},
    {"PELLE", 50, 25},
}};

std::array<Warrior, 5> startingRoster();

// The three rockets, told apart by the ship's picture.
inline constexpr std::string_view kAlphaRocket = "▄░▄"_cp;
inline constexpr std::string_view kZettaRocket = "▐▄▌"_cp;
inline constexpr std::string_view kSuperRocket = "▐_▌"_cp;

enum Lane { laneA, laneB, laneC, laneD, laneE, laneF, kLaneCount };
inline constexpr int kBombCount = 3;  // bomb 3 falls in stage 2 only

struct GameState {
    // Setting and input
    int speedUnit = 0;
    std::string key;

    std::array<Warrior, 5> roster{};

    // Ship and weapon
    std::string shipSprite;
    int shipRow = 0;
    int shipCol = 0;
    std::string bulletGlyph;
    int bulletDamage = 0;

    // Progress counters
    int lives = 0;
    int thunder = 0;
    int stage = 0;
    int waveCount = 0;
    int duelTally = 0;

    // Meteor lanes A-F
    std::array<int, kLaneCount> laneStep{};
    std::array<int, kLaneCount> laneCol{};

    // King
    std::string kingName;
    int kingEnergy = 0;
    int kingEnergyMax = 0;
    int kingX = 0;
    int kingDir = 0;

    // Bombs 1-3 (index 0-2)
    std::array<int, kBombCount> bombStep{};
    std::array<int, kBombCount> bombCol{};

    // Player's bullet
    int bulletActive = 0;
    int fireLatch = 0;
    int bulletRow = 0;
    int bulletCol = 0;

    // General's battle
    std::array<std::string, 3> pickKeys{};
    std::array<Fighter, 3> sideA{};
    std::array<Commander, 3> sideB{};
    int enemyOrder = 0;
    int dmgByA = 0;
    int dmgByB = 0;
    std::string shoutA;
    std::string shoutB;

    friend bool operator==(const GameState&, const GameState&) = default;
};

}  // namespace nova
