// The settings and the command line as the live options: one mapping for the live module
// and the page, so each option means the same on both (the page once dropped --no-hold).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/run/live_options.h"

namespace nova {
namespace {

// The settings, then the command line over them: an option given wins for its run.
TEST(LiveOptionsTest, EachOptionReachesTheRunner) {
    Settings kept;
    kept.pacePercent = 200;
    kept.volumePercent = 40;
    kept.instantHoldMs = 100;
    Settings quiet;
    quiet.mute = true;
    quiet.arrowKeysSteer = false;
    const struct {
        Settings settings;
        std::vector<std::string> words;
        bool mute;
        int speedKey;
        int pacePercent;
        bool holdInstants;
        int volumePercent;
        bool arrowKeysSteer;
    } cases[] = {
        {{}, {}, false, 0, 100, true, 100, true},
        {{}, {"--no-hold"}, false, 0, 100, false, 100, true},
        {{}, {"--mute", "--speed", "3"}, true, 3, 100, true, 100, true},
        {{}, {"--pace", "250", "--no-hold", "--mute"}, true, 0, 250, false, 100, true},
        {{}, {"--volume", "0"}, false, 0, 100, true, 0, true},
        {{}, {"--volume=35", "--pace", "200"}, false, 0, 200, true, 35, true},
        {{}, {"--original-keys"}, false, 0, 100, true, 100, false},
        {kept, {}, false, 0, 200, true, 40, true},
        {kept, {"--pace", "50"}, false, 0, 50, true, 40, true},
        {kept, {"--volume=0", "--mute", "--original-keys"}, true, 0, 200, true, 0, false},
        {kept, {"--replay", "a.demo", "--pace", "100"}, false, 0, 100, true, 40, true},
        {quiet, {}, true, 0, 100, true, 100, false},
    };
    for (const auto& c : cases) {
        const auto line = std::get<CommandLine>(parseCommandLine(c.words));
        const DemoScript demo;
        const LiveOptions options = liveOptionsFor(c.settings, line, nullptr, &demo, [](Sound& sound, Clock& clock, bool) {
            return openSilentAudio(sound, clock, "the test's");
        });
        const std::string words = c.words.empty() ? "(none)" : c.words.front();
        EXPECT_EQ(options.mute, c.mute) << words;
        EXPECT_EQ(options.speedKey, c.speedKey) << words;
        EXPECT_EQ(options.pacePercent, c.pacePercent) << words;
        EXPECT_EQ(options.holdInstants, c.holdInstants) << words;
        EXPECT_EQ(options.volumePercent, c.volumePercent) << words;
        EXPECT_EQ(options.arrowKeysSteer, c.arrowKeysSteer) << words;
        EXPECT_EQ(options.instantHold, std::chrono::milliseconds(c.settings.instantHoldMs)) << words;
        EXPECT_EQ(options.replay, &demo) << words;
        EXPECT_EQ(options.recording, nullptr) << words;
        ASSERT_TRUE(options.openAudio) << words;
    }
}

}  // namespace
}  // namespace nova
