// Game states for the tests to start a phase from, set group by group as the game sets
// them: the stage with its waves flown, the rocket and its weapon, the stage's king, the
// lanes and the bombs. What no call sets stays as a fresh GameState has it.
//   GameState game = GameBuilder().speed(100).stage(1).rocket(kAlphaRocket).shipAt(18, 23).build();
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "game/game_state.h"

namespace nova::support {

// Each stage's waves before its king battle, and its king as the meteor field sets him up.
struct StageKing {
    int waves;
    std::string_view name;
    int energy;
};
inline constexpr std::array<StageKing, 2> kStageKings = {{{9, "TALON ", 250}, {12, "SPIDER STAR", 300}}};

class GameBuilder {
public:
    GameBuilder() = default;
    explicit GameBuilder(GameState start) : game_(std::move(start)) {}

    GameBuilder& speed(int unit) {
        game_.speedUnit = unit;
        return *this;
    }
    GameBuilder& key(std::string_view key) {
        game_.key = key;
        return *this;
    }
    // The starting roster, each Warrior's attack raised by `attackUpgrade`.
    GameBuilder& roster(int attackUpgrade = 0) {
        game_.roster = startingRoster();
        for (Warrior& warrior : game_.roster) warrior.attack += attackUpgrade;
        return *this;
    }
    // Stage 1 or 2 with all its waves flown: at its king battle's threshold.
    GameBuilder& stage(int number) {
        game_.stage = number;
        game_.waveCount = stageKing().waves;
        return *this;
    }
    GameBuilder& rocket(std::string_view sprite) {
        game_.shipSprite = sprite;
        return *this;
    }
    GameBuilder& shipAt(int row, int column) {
        game_.shipRow = row;
        game_.shipCol = column;
        return *this;
    }
    GameBuilder& weapon(std::string_view bulletGlyph, int damage) {
        game_.bulletGlyph = bulletGlyph;
        game_.bulletDamage = damage;
        return *this;
    }
    GameBuilder& lives(int lives, int thunder) {
        game_.lives = lives;
        game_.thunder = thunder;
        return *this;
    }
    GameBuilder& duelTally(int tally) {
        game_.duelTally = tally;
        return *this;
    }
    GameBuilder& laneSteps(const std::array<int, kLaneCount>& steps) {
        game_.laneStep = steps;
        return *this;
    }
    GameBuilder& laneColumns(const std::array<int, kLaneCount>& columns) {
        game_.laneCol = columns;
        return *this;
    }
    // The stage's king at full energy, moving right, as the meteor field leaves him.
    GameBuilder& freshKing() {
        game_.kingName = stageKing().name;
        game_.kingEnergy = stageKing().energy;
        game_.kingEnergyMax = stageKing().energy;
        game_.kingDir = 1;
        return *this;
    }
    // A king in the middle of a battle: named, with the energy he has left.
    GameBuilder& king(std::string_view name, int energy) {
        game_.kingName = name;
        game_.kingEnergy = energy;
        return *this;
    }
    GameBuilder& kingAt(int x, int direction) {
        game_.kingX = x;
        game_.kingDir = direction;
        return *this;
    }
    GameBuilder& bombSteps(const std::array<int, kBombCount>& steps) {
        game_.bombStep = steps;
        return *this;
    }
    GameBuilder& bombColumns(const std::array<int, kBombCount>& columns) {
        game_.bombCol = columns;
        return *this;
    }
    // A bullet on its way, fired by the key still held.
    GameBuilder& bulletFlying(int row = 0, int column = 0) {
        game_.bulletActive = 1;
        game_.fireLatch = 1;
        game_.bulletRow = row;
        game_.bulletCol = column;
        return *this;
    }

    GameState build() const { return game_; }

private:
    const StageKing& stageKing() const { return kStageKings.at(static_cast<std::size_t>(game_.stage - 1)); }

    GameState game_;
};

}  // namespace nova::support
