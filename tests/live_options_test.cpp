// The command line as the live options: one mapping for the live module and the page, so
// each option means the same on both (the page once dropped --no-hold).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/run/live_options.h"

namespace nova {
namespace {

TEST(LiveOptionsTest, EachOptionReachesTheRunner) {
    const struct {
        std::vector<std::string> words;
        bool mute;
        int speedKey;
        int pacePercent;
        bool holdInstants;
        int volumePercent;
    } cases[] = {
        {{}, false, 0, 100, true, 100},
        {{"--no-hold"}, false, 0, 100, false, 100},
        {{"--mute", "--speed", "3"}, true, 3, 100, true, 100},
        {{"--pace", "250", "--no-hold", "--mute"}, true, 0, 250, false, 100},
        {{"--volume", "0"}, false, 0, 100, true, 0},
        {{"--volume=35", "--pace", "200"}, false, 0, 200, true, 35},
    };
    for (const auto& c : cases) {
        const auto line = std::get<CommandLine>(parseCommandLine(c.words));
        const DemoScript demo;
        const LiveOptions options = liveOptionsFor(line, nullptr, &demo, [](Sound& sound, Clock& clock, bool) {
            return openSilentAudio(sound, clock, "the test's");
        });
        const std::string words = c.words.empty() ? "(none)" : c.words.front();
        EXPECT_EQ(options.mute, c.mute) << words;
        EXPECT_EQ(options.speedKey, c.speedKey) << words;
        EXPECT_EQ(options.pacePercent, c.pacePercent) << words;
        EXPECT_EQ(options.holdInstants, c.holdInstants) << words;
        EXPECT_EQ(options.volumePercent, c.volumePercent) << words;
        EXPECT_EQ(options.replay, &demo) << words;
        EXPECT_EQ(options.recording, nullptr) << words;
        ASSERT_TRUE(options.openAudio) << words;
    }
}

}  // namespace
}  // namespace nova
