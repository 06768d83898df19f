// A bounded soak in every test run; tools/soak.cpp runs as many games as asked.
#include <gtest/gtest.h>

#include "random_demo.h"

namespace nova::soak {
namespace {

constexpr std::uint64_t kGames = 64;
constexpr long kPolls = 100000;

TEST(SoakTest, RandomGamesEndByThemselvesAndTheirRecordingsReplayTheSame) {
    std::array<int, kPhaseCount> gamesReaching{};
    for (std::uint64_t seed = 1; seed <= kGames; ++seed) {
        const SoakGame game = soakGame(seed, kPolls);
        for (const std::string& problem : game.problems)
            ADD_FAILURE() << "seed " << seed << ": " << problem << "\n" << game.finalScreen;
        for (std::size_t phase = 0; phase < gamesReaching.size(); ++phase)
            gamesReaching[phase] += game.played.entered[phase] > 0 ? 1 : 0;
    }
    // Random play is only worth its time if it gets everywhere in the game (the end is
    // the last phase, which no game enters).
    for (std::size_t phase = 0; phase + 1 < gamesReaching.size(); ++phase)
        EXPECT_GT(gamesReaching[phase], 0) << "no game reached the " << kPhases[phase].name;
}

}  // namespace
}  // namespace nova::soak
