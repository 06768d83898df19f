// The video sink: a run as a video file, the VGA picture of the window (vga_renderer.h)
// scaled by a whole number, with the sound of the WAV export. The pictures come at the
// moments and times a watched replay shows them (watched_screen.h), blinking cells
// blinking at the PC's rate, and the run's time is that of the sound as heard
// (watched_sound.h), which a watched replay shares. Each picture stands from the first
// refresh of a 60 Hz display at or after its time, and a frame is written only when the
// picture changes, so a still screen costs nothing. The video module encodes it as
// WebM (VP9, Opus) or MP4 (H.264, AAC) (seam/module_seam.h); the file reaches its place
// only whole (a PendingFile).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "console/volume.h"
#include "platform/demo/headless.h"
#include "platform/export/watched_screen.h"
#include "platform/export/watched_sound.h"
#include "platform/pixels/cp437_font.h"
#include "platform/pixels/vga_renderer.h"
#include "platform/seam/module_seam.h"

namespace nova {

// The container a file's name asks for by its ending (".webm" or ".mp4", in any case):
// "webm" or "mp4"; nothing for any other name.
std::optional<std::string> videoContainerFor(const std::string& path);

// The frame of a video at `framesPerSecond` where a picture shown at `at` is first seen:
// the first refresh at or after it.
std::int64_t frameAt(std::chrono::nanoseconds at, int framesPerSecond);

struct VideoRequest {
    std::string path;
    int scale = 1;
    bool holdInstants = true;  // as the live game's (--no-hold: false)
    int volumePercent = kFullVolume;
    bool showProgress = false;  // a progress line on standard error
};

class VideoSink final : public FileSink {
public:
    static constexpr int kFramesPerSecond = 60;

    // Opens the target for writing through `writers`, or says in one line why it cannot be.
    static std::variant<std::unique_ptr<VideoSink>, std::string> open(const VideoRequest& request,
                                                                      const VideoWriters& writers);
    ~VideoSink() override;  // removes the temporary file unless commit() put it in place
    VideoSink(const VideoSink&) = delete;
    VideoSink& operator=(const VideoSink&) = delete;

    void started(HeadlessRig& rig) override;
    void ended(HeadlessRig& rig) override;

    std::optional<std::string> commit() override;

private:
    struct File;

    VideoSink(std::unique_ptr<File> file, const VideoRequest& request);
    bool show(Console& console, std::chrono::nanoseconds at);
    void writePicture(std::int64_t frame);
    void writeSound(std::span<const std::int16_t> block);
    void reportProgress(std::uint64_t poll, std::chrono::nanoseconds at);
    void clearProgress();

    std::unique_ptr<File> file_;
    WatchedScreen moments_;
    WatchedSound sound_;
    RgbaImage picture_{kScreenWidth, kScreenHeight};  // the picture of the frame not yet written
    ShownCells shown_;                                 // what it shows, drawn anew where it changes
    std::optional<std::int64_t> pictureFrame_;
    std::optional<std::int64_t> lastWrittenFrame_;
    // The progress line: the demo's polls, and when it was last written.
    bool showProgress_;
    std::uint64_t pollsInDemo_ = 0;
    std::optional<std::chrono::steady_clock::time_point> progressShownAt_;
};

}  // namespace nova
