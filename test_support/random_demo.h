// Random games for soak runs. A random player mostly plays like someone watching the
// screen (dodging meteors and bombs, aiming and firing at the king) and now and then
// presses whatever comes to hand, with a bias for the phase the game is in: bursts of
// steering in flight, the space bar and "5" in the king battles, digits where the game
// asks for a choice, mostly "Y" at the closing questions, and keys no screen knows.
// What it does is recorded as a demo, exactly as a live recording is, so a replay of
// that demo must give the same game; a failing game can be watched again with
// `nova-gate --replay`.
#pragma once

#include <stdio.h>  // open_memstream

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/run_observer.h"
#include "console/services.h"
#include "flight/meteor_field.h"
#include "game/game_state.h"
#include "game/playfield.h"
#include "king/king_picture.h"
#include "king/king_weapons.h"
#include "loop/phase_loop.h"
#include "platform/demo/demo_file.h"
#include "platform/demo/headless.h"

namespace nova::soak {

inline constexpr int kPhaseCount = static_cast<int>(Phase::end) + 1;

struct PhaseName {
    Phase phase;
    std::string_view name;
};

// Indexed by phase; each entry names its phase, so a phase added to the enumeration and
// not here stops the build instead of shifting the names.
inline constexpr std::array<PhaseName, kPhaseCount> kPhases = {{
    {Phase::title, "title"},
    {Phase::newGameSetup, "new game"},
    {Phase::stageScreen, "stage screen"},
    {Phase::meteorField, "meteor field"},
    {Phase::crash, "crash"},
    {Phase::kingBattle1, "king battle 1"},
    {Phase::kingBattle2, "king battle 2"},
    {Phase::kingDestroyed, "king destroyed"},
    {Phase::capture, "capture"},
    {Phase::generalsBattle, "General's battle"},
    {Phase::stage2Setup, "stage 2 setup"},
    {Phase::upgradeHq, "Upgrade HQ"},
    {Phase::gameOver, "game over"},
    {Phase::victory, "victory"},
    {Phase::replaySetup, "replay setup"},
    {Phase::end, "end"},
}};

constexpr bool everyPhaseNamedInOrder() {
    for (std::size_t i = 0; i < kPhases.size(); ++i)
        if (static_cast<std::size_t>(kPhases[i].phase) != i || kPhases[i].name.empty()) return false;
    return true;
}
static_assert(everyPhaseNamedInOrder(), "kPhases must name every Phase, in the enumeration's order");

inline std::string_view phaseName(Phase phase) { return kPhases[static_cast<std::size_t>(phase)].name; }

struct WeightedToken {
    std::string_view token;
    int weight;
};

// Keys that most screens ignore, and presses piling up before one poll; every phase gets a few.
inline constexpr std::array<std::string_view, 16> kStrayKeys = {
    "0", "x", "ENTER", "ESC", "TAB", "BKSP", "F5", "F10", "F12", "UP", "DEL", "HASH", "~", "8+8", "5+SPACE", "Z"};
inline constexpr std::string_view kStray = "";  // stands for one of the stray keys

inline constexpr WeightedToken kTitleKeys[] = {{".", 60}, {kStray, 10}, {"1", 1}, {"5", 1}, {"9", 2}, {"3", 1}};
inline constexpr WeightedToken kFlightKeys[] = {
    {".", 160}, {"8", 6}, {"2", 8}, {"4", 10}, {"6", 10}, {"SPACE", 1}, {"5", 1}, {kStray, 2}};
inline constexpr WeightedToken kKingKeys[] = {
    {".", 80}, {"SPACE", 30}, {"5", 2}, {"2", 8}, {"8", 2}, {"4", 8}, {"6", 8}, {"5+SPACE", 1}, {kStray, 2}};
inline constexpr WeightedToken kAnyKey[] = {{".", 40}, {"SPACE", 2}, {"ENTER", 2}, {"Y", 1}, {"N", 1}, {kStray, 4}};
inline constexpr WeightedToken kChoiceKeys[] = {
    {".", 30}, {"1", 6}, {"2", 6}, {"3", 6}, {"4", 6}, {"5", 6}, {"SPACE", 3}, {kStray, 4}};
inline constexpr WeightedToken kClosingKeys[] = {
    {".", 40}, {"Y", 30}, {"y", 10}, {"N", 1}, {"n", 1}, {"SPACE", 2}, {kStray, 6}};

inline std::span<const WeightedToken> keysFor(Phase phase) {
    switch (phase) {
        case Phase::title: return kTitleKeys;
        case Phase::stageScreen:
        case Phase::meteorField: return kFlightKeys;
        case Phase::kingBattle1:
        case Phase::kingBattle2: return kKingKeys;
        case Phase::generalsBattle:
        case Phase::upgradeHq: return kChoiceKeys;
        case Phase::gameOver:
        case Phase::victory: return kClosingKeys;
        default: return kAnyKey;
    }
}

// How a ship standing at (row, column) fares in the next passes: 0 when nothing can hit
// it there, more the sooner something would. The player reads the game's state only to
// guess what it would see on the screen.
struct Spot {
    int row;
    int col;
};

inline int meteorDanger(const GameState& game, Spot ship) {
    int danger = 0;
    for (int lane = 0; lane < kLaneCount; ++lane) {
        const int column = game.laneCol[lane];
        if (column < ship.col || column > ship.col + 2) continue;
        for (int ahead = 0; ahead <= 2; ++ahead) {
            const int step = game.laneStep[lane] + ahead;
            const int row = step + kLaneRules[lane].rowOffset;
            if (step <= kLaneRules[lane].resetStep && (ship.row == row || ship.row == row + 1)) danger += 4 >> ahead;
        }
    }
    return danger;
}

inline int bombDanger(const GameState& game, Spot ship) {
    const bool stage2 = game.stage == 2;
    int danger = stage2 || ship.row > kKingBottomRow ? 0 : 8;  // the king's rows are deadly in stage 1
    for (int bomb = 0; bomb < (stage2 ? 3 : 2); ++bomb) {
        const int left = game.bombCol[bomb] - (stage2 ? 1 : 2);
        const int right = game.bombCol[bomb] + (stage2 ? 3 : 4);
        if (ship.col < left || ship.col > right) continue;
        for (int ahead = 0; ahead <= 1; ++ahead)
            if (game.bombStep[bomb] + ahead < kBombSteps && ship.row == bombRowAt(game.bombStep[bomb] + ahead))
                danger += 4 >> ahead;
    }
    return danger;
}

// Where a bullet from the ship's middle meets the king's weak spot.
inline int aimColumn(const GameState& game) { return game.kingX + (game.stage == 2 ? 13 : 18); }

// Chooses the presses of each poll. Mostly it plays like someone watching the screen:
// dodging, aiming and firing in the battles; now and then it does something careless, and
// where the game waits for a choice it presses what comes to hand. Steering that comes
// to hand comes in bursts, as a held key would.
class RandomPlayer {
public:
    static constexpr int kCarelessPercent = 12;

    // Half the players never answer "N", so their games end only when the keys run out.
    explicit RandomPlayer(std::uint64_t seed) : random_(seed), stubborn_(roll(2) == 0) {}

    std::string nextToken(Phase phase, const GameState& game) {
        const bool flying = phase == Phase::meteorField || phase == Phase::stageScreen;
        const bool fighting = phase == Phase::kingBattle1 || phase == Phase::kingBattle2;
        if (burstLeft_ > 0 && flying) {
            --burstLeft_;
            return burstToken_;
        }
        if ((flying || fighting) && roll(100) >= kCarelessPercent) return watchfulToken(game, fighting);
        std::string token = pick(keysFor(phase));
        if (flying && token != ".") {
            burstToken_ = token;
            burstLeft_ = roll(6);
        }
        return token;
    }

    std::uint32_t timeOfDay() { return static_cast<std::uint32_t>(roll(kMaxTimeOfDayTicks + 1)); }

private:
    int roll(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

    // The safest of staying and the four moves; among equals the one nearer the aim.
    std::string watchfulToken(const GameState& game, bool fighting) {
        struct Move {
            std::string_view key;
            Spot spot;
        };
        const Spot here{game.shipRow, game.shipCol};
        const std::array<Move, 5> moves = {{{".", here},
                                            {"8", {std::max(here.row - 1, kShipTopRow), here.col}},
                                            {"2", {std::min(here.row + 1, kShipBottomRow), here.col}},
                                            {"4", {here.row, std::max(here.col - 1, kShipLeftColumn)}},
                                            {"6", {here.row, std::min(here.col + 1, kShipRightColumn)}}}};
        if (roll(40) == 0) cruiseColumn_ = kShipLeftColumn + roll(kShipRightColumn - kShipLeftColumn + 1);  // somewhere to drift to, now and then another
        const int aim = fighting ? aimColumn(game) : cruiseColumn_;
        const Move* best = nullptr;
        int bestScore = 0;
        for (const Move& move : moves) {
            const int danger = fighting ? bombDanger(game, move.spot) : meteorDanger(game, move.spot);
            const int score = danger * 100 + std::abs(move.spot.col - aim) + roll(2);
            if (best == nullptr || score < bestScore) {
                best = &move;
                bestScore = score;
            }
        }
        if (fighting && bestScore >= 100 && game.thunder > 0) return "5";
        if (fighting && best->key == "." && game.fireLatch == 0) return "SPACE";
        return std::string(best->key);
    }

    std::string pick(std::span<const WeightedToken> keys) {
        int total = 0;
        for (const auto& key : keys) total += key.weight;
        int left = roll(total);
        for (const auto& key : keys) {
            if (left >= key.weight) {
                left -= key.weight;
                continue;
            }
            if (stubborn_ && (key.token == "N" || key.token == "n")) return "Y";
            return std::string(key.token == kStray ? stray() : key.token);
        }
        return ".";
    }
    std::string_view stray() { return kStrayKeys[static_cast<std::size_t>(roll(static_cast<int>(kStrayKeys.size())))]; }

    std::mt19937_64 random_;
    bool stubborn_;
    int cruiseColumn_ = 23;
    std::string burstToken_;
    int burstLeft_ = 0;
};

// What a game did, the same for the game played and its replay.
struct GameRecord {
    EndReason reason = EndReason::quit;
    std::array<int, kPhaseCount> entered{};  // how often each phase was entered
    Phase last = Phase::title;
    std::uint64_t events = 0xcbf29ce484222325ULL;  // FNV-1a over seeds, pauses, sounds, screens
    std::uint64_t finalScreen = 0;
};

// Digests every event of a run, as a trace would show them. Hashing the whole screen at
// every pause would take most of a soak's time: each pause adds the count of drawing
// requests so far, and every 64th the screen itself.
class EventDigest : public RunObserver {
public:
    EventDigest(const Console& console, std::uint64_t& digest) : console_(console), digest_(digest) {}
    void seeded(std::uint32_t state) override { mix('s', state); }
    void paused(int units) override {
        mix('p', static_cast<std::uint64_t>(units));
        mix('r', console_.revision());
        if (++pauses_ % 64 == 0) mix('h', console_.hash());
    }
    void toneRequested(int frequency, double ticks) override {
        mix('t', static_cast<std::uint64_t>(frequency));
        mix('d', static_cast<std::uint64_t>(ticks * 1024));
    }
    void beeped() override { mix('b', 0); }
    void musicPlayed(std::string_view music) override {
        for (char c : music) mix('m', static_cast<unsigned char>(c));
    }

private:
    void mix(char kind, std::uint64_t value) {
        digest_ = (digest_ ^ static_cast<unsigned char>(kind)) * 0x100000001b3ULL;
        for (int byte = 0; byte < 8; ++byte) digest_ = (digest_ ^ ((value >> (8 * byte)) & 0xFF)) * 0x100000001b3ULL;
    }
    const Console& console_;
    std::uint64_t& digest_;
    std::uint64_t pauses_ = 0;
};

// The game from the title screen to its end, as the headless runner plays it, noting
// each phase before it runs.
inline void playRecorded(Services& services, GameState& game, GameRecord& record, Phase* current = nullptr) {
    Phase phase = Phase::title;
    try {
        while (phase != Phase::end) {
            ++record.entered[static_cast<std::size_t>(phase)];
            record.last = phase;
            if (current != nullptr) *current = phase;
            phase = runPhase(phase, game, services);
        }
        record.reason = EndReason::quit;
    } catch (const RunEnd& end) {
        record.reason = end.reason;
    }
    services.sound.drain();
    record.finalScreen = services.console.hash();
}

// The services of a headless run whose keys and clock readings come from a random
// player, written down as a demo while the game runs.
class PlayerRig : public KeySource, public Clock {
public:
    PlayerRig(std::uint64_t seed, long polls) : player_(seed), pollsLeft_(polls) {
        demoFile_ = open_memstream(&demoText_, &demoSize_);
        if (demoFile_ == nullptr) std::abort();
        writer_.emplace(demoFile_);
        keyboard_.attach(*this);
        clockPassed_ = [this](std::chrono::nanoseconds span) { sound_.passTime(span); };
    }
    ~PlayerRig() override {
        if (demoFile_ != nullptr) std::fclose(demoFile_);
        std::free(demoText_);
    }
    PlayerRig(const PlayerRig&) = delete;
    PlayerRig& operator=(const PlayerRig&) = delete;

    Services& services() { return services_; }
    Console& console() { return console_; }
    Phase* phase() { return &phase_; }
    GameState& game() { return game_; }
    void setObserver(RunObserver* observer) {
        pacing_.setObserver(observer);
        sound_.setObserver(observer);
    }

    // The demo written so far.
    std::string demo() {
        writer_->finish();
        return std::string(demoText_, demoSize_);
    }

    void deliverPresses(Keyboard& keyboard) override {
        if (pollsLeft_-- <= 0) throw RunEnd{EndReason::keys};
        const std::string token = player_.nextToken(phase_, game_);
        writer_->poll(token);
        const auto presses = parsePollToken(token);  // read back, as a replay will read it
        for (const KeyPress& press : *presses) keyboard.press(press);
    }

    std::uint32_t timeOfDayTicks() override {
        const std::uint32_t ticks = player_.timeOfDay();
        writer_->timeOfDay(ticks);
        return ticks;
    }
    std::chrono::nanoseconds now() override { return now_; }
    void sleepUntil(std::chrono::nanoseconds deadline) override {
        if (deadline <= now_) return;
        clockPassed_(deadline - now_);
        now_ = deadline;
    }

private:
    RandomPlayer player_;
    long pollsLeft_;
    Phase phase_ = Phase::title;
    GameState game_;
    char* demoText_ = nullptr;
    std::size_t demoSize_ = 0;
    std::FILE* demoFile_ = nullptr;
    std::optional<DemoWriter> writer_;
    std::chrono::nanoseconds now_{0};
    std::function<void(std::chrono::nanoseconds)> clockPassed_;

    Console console_;
    Keyboard keyboard_{console_};
    Sound sound_{console_};
    Pacing pacing_{*this};
    Services services_{console_, keyboard_, sound_, *this, pacing_};
};

struct SoakGame {
    GameRecord played;
    std::string demo;         // the recording of the game played
    std::string finalScreen;  // as the dump shows it
    std::vector<std::string> problems;
};

// Plays one random game of `polls` keyboard polls, then replays its recording headless.
inline SoakGame soakGame(std::uint64_t seed, long polls) {
    SoakGame result;
    {
        PlayerRig rig(seed, polls);
        EventDigest digest(rig.console(), result.played.events);
        rig.setObserver(&digest);
        playRecorded(rig.services(), rig.game(), result.played, rig.phase());
        result.demo = "# soak game " + std::to_string(seed) + ", " + std::to_string(polls) + " polls\n" + rig.demo();
        result.finalScreen = screenDump(rig.console());
    }
    const GameRecord& played = result.played;
    if (played.reason == EndReason::error) result.problems.emplace_back("a console or sound limit was broken");
    if (played.reason == EndReason::interrupted) result.problems.emplace_back("the run was interrupted");
    if (played.reason == EndReason::quit && played.last != Phase::gameOver && played.last != Phase::victory)
        result.problems.push_back("the game ended itself in phase " + std::string(phaseName(played.last)));

    auto parsed = parseDemo(result.demo);
    if (const auto* error = std::get_if<DemoError>(&parsed)) {
        result.problems.push_back("the recording does not read back: line " + std::to_string(error->line) + ": " +
                                  error->problem + ": " + error->token);
        return result;
    }
    HeadlessRig replay(std::get<DemoScript>(std::move(parsed)));
    GameRecord replayed;
    EventDigest digest(replay.console(), replayed.events);
    replay.setObserver(&digest);
    GameState game;
    playRecorded(replay.services(), game, replayed);
    if (replayed.reason != played.reason || replayed.entered != played.entered || replayed.events != played.events ||
        replayed.finalScreen != played.finalScreen)
        result.problems.emplace_back("the replay of the recording went another way");
    return result;
}

}  // namespace nova::soak
