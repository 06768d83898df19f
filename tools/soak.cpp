// Soak: plays as many random headless games as asked (random_demo.h), on every core, and
// checks that each ends by itself (its keys used up, or "N" at a closing question)
// without breaking a console or sound limit, and that the recording of each replays the
// same game. A failing game's demo is written to soak-SEED.demo, its final screen printed.
// At the end: how many games reached each phase.
//
// Usage: nova-soak [GAMES [POLLS [FIRST_SEED [JOBS]]]]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "random_demo.h"

namespace {

struct Totals {
    std::mutex mutex;
    long failures = 0;
    std::array<long, 4> endings{};  // by EndReason
    std::array<long, nova::soak::kPhaseCount> gamesReaching{};
    std::array<long, nova::soak::kPhaseCount> entries{};
};

void reportFailure(std::uint64_t seed, const nova::soak::SoakGame& game) {
    const std::string file = "soak-" + std::to_string(seed) + ".demo";
    std::ofstream(file) << game.demo;
    std::printf("seed %llu failed (demo in %s):\n", static_cast<unsigned long long>(seed), file.c_str());
    for (const auto& problem : game.problems) std::printf("  %s\n", problem.c_str());
    std::printf("%s", game.finalScreen.c_str());
}

void playGames(std::atomic<long>& next, long games, long polls, std::uint64_t first, Totals& totals) {
    for (long index = next++; index < games; index = next++) {
        const std::uint64_t seed = first + static_cast<std::uint64_t>(index);
        const nova::soak::SoakGame game = nova::soak::soakGame(seed, polls);
        std::lock_guard lock(totals.mutex);
        ++totals.endings[static_cast<std::size_t>(game.played.reason)];
        for (std::size_t phase = 0; phase < game.played.entered.size(); ++phase) {
            totals.gamesReaching[phase] += game.played.entered[phase] > 0 ? 1 : 0;
            totals.entries[phase] += game.played.entered[phase];
        }
        if (game.problems.empty()) continue;
        ++totals.failures;
        reportFailure(seed, game);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const long games = argc > 1 ? std::atol(argv[1]) : 1000;
    const long polls = argc > 2 ? std::atol(argv[2]) : 200000;
    const std::uint64_t first = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    const long jobs = argc > 4 ? std::atol(argv[4]) : std::max(1U, std::thread::hardware_concurrency());

    Totals totals;
    std::atomic<long> next = 0;
    std::vector<std::thread> workers;
    for (long job = 0; job < jobs; ++job)
        workers.emplace_back([&] { playGames(next, games, polls, first, totals); });
    for (auto& worker : workers) worker.join();

    std::printf("%-18s %8s %10s\n", "phase", "games", "entered");
    for (std::size_t phase = 0; phase + 1 < totals.entries.size(); ++phase)
        std::printf("%-18s %8ld %10ld\n", std::string(nova::soak::kPhases[phase].name).c_str(),
                    totals.gamesReaching[phase], totals.entries[phase]);
    std::printf("ended: %ld with their keys used up, %ld by the game, %ld broke a limit, %ld interrupted\n",
                totals.endings[0], totals.endings[1], totals.endings[2], totals.endings[3]);
    std::printf("%ld games of %ld polls from seed %llu, %ld failed\n", games, polls,
                static_cast<unsigned long long>(first), totals.failures);
    return totals.failures == 0 ? 0 : 1;
}
