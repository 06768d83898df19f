// A live run that wanted sound and had none says so once, on standard error after the
// front-end is given back; a muted run, or one with no sound card asked for, says nothing.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/audio/sdl_audio.h"
#include "platform/live/live.h"

namespace nova {
namespace {

// Ends the run at the first look at the input, as Ctrl-C at the title screen would.
class InterruptedFrontEnd final : public FrontEnd {
public:
    std::optional<std::string> open() override { return std::nullopt; }
    void close(const Console*) override { closed = true; }
    void present(const Console&) override {}
    FrontEndInput readInput() override {
        FrontEndInput input;
        input.interruptSignal = SIGINT;
        return input;
    }
    void waitUntil(const Console&, std::optional<std::chrono::nanoseconds>) override {}
    void showStatus(std::string_view) override {}
    bool closed = false;
};

std::unique_ptr<AudioOutput> failingOpener(Sound& sound, Clock& clock, bool mute) {
    if (mute) return openSilentAudio(sound, clock, "muted");
    return openAudioFallback(sound, clock, "no audio device could be opened (SDL: no such driver)");
}

int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// What a run with these options writes on standard error.
std::string standardErrorOf(const LiveOptions& options) {
    InterruptedFrontEnd frontEnd;
    testing::internal::CaptureStderr();
    const int status = runLive(frontEnd, options);
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, kSignalStatusBase + SIGINT);
    EXPECT_TRUE(frontEnd.closed);
    return written;
}

TEST(SilentPlayNoticeTest, AFailedSoundCardIsToldOnce) {
    LiveOptions options;
    options.openAudio = failingOpener;
    EXPECT_EQ(standardErrorOf(options),
              "nova-gate: the game played silently: no audio device could be opened (SDL: no such driver)\n");
}

TEST(SilentPlayNoticeTest, SilenceAskedForIsNotTold) {
    LiveOptions muted;
    muted.openAudio = failingOpener;
    muted.mute = true;
    EXPECT_EQ(standardErrorOf(muted), "");
    EXPECT_EQ(standardErrorOf(LiveOptions{}), "");  // no sound card for this run
}

#ifdef NOVA_HAVE_SDL2
// SDL's own reason reaches the player.
TEST(SilentPlayNoticeTest, AnAudioDriverThatDoesNotExistIsTold) {
    ::setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    LiveOptions options;
    options.openAudio = openSdlAudio;
    const std::string written = standardErrorOf(options);
    ::unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(countOf(written, "nova-gate: the game played silently: no audio device could be opened (SDL: "), 1)
        << written;
    EXPECT_EQ(countOf(written, "\n"), 1) << written;
}
#endif

}  // namespace
}  // namespace nova
