// A bounded soak in every test run; tools/soak.cpp runs as many games as asked.
#include <gtest/gtest.h>

#include "platform/demo_file.h"
#include "platform/headless.h"
#include "random_demo.h"

namespace nova {
namespace {

TEST(SoakTest, RandomGamesEndWhenTheirKeysAreUsedUp) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        auto script = std::get<DemoScript>(parseDemo(randomDemo(seed, 20000)));
        std::string finalScreen;
        const TextSink sink = [&](std::string_view text) { finalScreen = text; };
        // "n" at the game-over screen may end a game early; anything but an error is fine.
        const EndReason reason = runHeadless(std::move(script), {}, sink);
        EXPECT_NE(reason, EndReason::error) << "seed " << seed << "\n" << finalScreen;
    }
}

}  // namespace
}  // namespace nova
