// The video sink: the frame each picture lands on, the container a name asks for, and a
// failed export that says why in one line and leaves no file behind. What the file holds
// is read back by FFmpeg's own tools in tests/video_checks.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/export/video_sink.h"
#include "export_run.h"

namespace nova {
namespace {

using exports::demo;
using std::chrono::nanoseconds;

TEST(FrameAt, APictureLandsOnTheFirstRefreshAtOrAfterIt) {
    constexpr int kRate = VideoSink::kFramesPerSecond;
    const struct {
        nanoseconds at;
        std::int64_t frame;
    } cases[] = {
        {nanoseconds(0), 0},
        {nanoseconds(1), 1},
        {nanoseconds(16'666'666), 1},  // the first refresh is at 16.666... ms
        {nanoseconds(16'666'667), 2},
        {std::chrono::seconds(1), kRate},
        {std::chrono::seconds(1) + nanoseconds(1), kRate + 1},
        {std::chrono::hours(24), std::int64_t{24} * 3600 * kRate},  // no overflow on a long run
        {nanoseconds(-5), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(frameAt(c.at, kRate), c.frame) << c.at.count() << " ns";
}

TEST(VideoContainerFor, TheNamesEndingChoosesInAnyCase) {
    const struct {
        const char* path;
        std::optional<std::string> container;
    } cases[] = {
        {"run.webm", "webm"}, {"dir.x/RUN.WebM", "webm"}, {"run.mp4", "mp4"}, {"run.MP4", "mp4"},
        {"run.mkv", std::nullopt}, {"webm", std::nullopt}, {"run.mp4.part", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(videoContainerFor(c.path), c.container) << c.path;
}

using VideoExportTest = exports::ExportTest;

TEST_F(VideoExportTest, FailuresSayWhyInOneLineAndLeaveNoFileBehind) {
    const std::string target = (dir / "run.webm").string();
    const std::string replay = "--replay " + demo("title_to_stage.demo");
    expectFailuresLeaveNoFile({
        {replay + " --export-video " + (dir / "run.avi").string(), "", ".webm or .mp4"},
        {replay + " --export-video " + (dir / "none" / "run.webm").string(), "", "none/run.webm"},
        // A file size limit stands in for a full disk; the signal it sends is ignored.
        {replay + " --export-video " + target, "ulimit -f 16; trap '' XFSZ; ", "failed"},
        {"--replay " + (dir / "bad.demo").string() + " --export-video " + target, "", "line 1"},
    }, target);
}

}  // namespace
}  // namespace nova
