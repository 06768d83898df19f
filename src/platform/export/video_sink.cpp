#include "platform/export/video_sink.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "platform/demo/pending_file.h"
#include "platform/demo/printable.h"
#include "platform/demo/replay_controls.h"

namespace nova {

namespace {

// How often the progress line is written again, at most.
constexpr std::chrono::milliseconds kProgressInterval{250};
constexpr int kSecondsPerMinute = 60;
constexpr int kPercent = 100;

bool endsWith(const std::string& text, std::string_view ending) {
    if (text.size() < ending.size()) return false;
    return std::equal(ending.begin(), ending.end(), text.end() - static_cast<std::ptrdiff_t>(ending.size()),
                      [](char wanted, char c) { return wanted == std::tolower(static_cast<unsigned char>(c)); });
}

}  // namespace

std::optional<std::string> videoContainerFor(const std::string& path) {
    if (endsWith(path, ".webm")) return "webm";
    if (endsWith(path, ".mp4")) return "mp4";
    return std::nullopt;
}

std::int64_t frameAt(std::chrono::nanoseconds at, int framesPerSecond) {
    constexpr std::int64_t kSecond = 1'000'000'000;
    const std::int64_t ns = std::max<std::int64_t>(at.count(), 0);
    return ns / kSecond * framesPerSecond + (ns % kSecond * framesPerSecond + kSecond - 1) / kSecond;
}

// The open file, its encoder in the module and the first thing that went wrong.
struct VideoSink::File {
    std::string target;
    VideoWriters writers;
    std::optional<PendingFile> pending;
    NovaVideo* video = nullptr;
    std::optional<std::string> problem;

    File(std::string path, const VideoWriters& videoWriters) : target(std::move(path)), writers(videoWriters) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    // A video never completed is abandoned, and its pending file goes with its temporary.
    ~File() { closeVideo(false); }

    void closeVideo(bool complete) {
        if (video == nullptr) return;
        char message[seam::kMessageSize] = "";
        if (writers.close(std::exchange(video, nullptr), complete ? 1 : 0, message, sizeof message) != nova_ok)
            fail(message);
    }

    void fail(const std::string& what) {
        if (!problem) problem = "writing video file '" + printable(target) + "' failed: " + what;
    }
};

std::variant<std::unique_ptr<VideoSink>, std::string> VideoSink::open(const VideoRequest& request,
                                                                      const VideoWriters& writers) {
    const auto cannot = [&](const std::string& why) {
        return "cannot write video file '" + printable(request.path) + "': " + why;
    };
    const auto container = videoContainerFor(request.path);
    if (!container) return cannot("its name must end in .webm or .mp4");
    auto file = std::make_unique<File>(request.path, writers);
    // The same rule as every output: a regular file, replaced whole (pending_file.h).
    auto created = PendingFile::create(request.path);
    if (auto* problem = std::get_if<std::string>(&created)) return cannot(*problem);
    file->pending.emplace(std::get<PendingFile>(std::move(created)));
    char message[seam::kMessageSize] = "";
    file->video = writers.open(::fileno(file->pending->stream()), container->c_str(), kScreenWidth, kScreenHeight,
                                    request.scale, kFramesPerSecond, WatchedSound::kSampleRate, message, sizeof message);
    if (file->video == nullptr) return cannot(message);
    return std::unique_ptr<VideoSink>(new VideoSink(std::move(file), request));
}

VideoSink::VideoSink(std::unique_ptr<File> file, const VideoRequest& request)
    : file_(std::move(file)),
      moments_(
          request.holdInstants, [this](Console& console, std::chrono::nanoseconds at) { return show(console, at); },
          [this] { return shown_.anyBlinking(); }),
      sound_(request.volumePercent, [this](std::span<const std::int16_t> block) { writeSound(block); }),
      showProgress_(request.showProgress) {}

VideoSink::~VideoSink() { clearProgress(); }

void VideoSink::started(HeadlessRig& rig) {
    sound_.listen(rig);
    pollsInDemo_ = pollsIn(rig.script());
    moments_.watch(rig, [this, &rig](std::uint64_t poll) { reportProgress(poll, rig.clock().now()); });
}

// The picture waits for its frame to pass: another shown before the same refresh replaces it.
bool VideoSink::show(Console& console, std::chrono::nanoseconds at) {
    const BlinkPhase phase = blinkPhaseAt(at);
    if (!shown_.outdated(console, phase)) return false;
    console.markShown();
    const std::int64_t frame = std::max(frameAt(at, kFramesPerSecond), pictureFrame_.value_or(0));
    if (pictureFrame_ && frame > *pictureFrame_) writePicture(*pictureFrame_);
    shown_.drawChanges(console, cp437Font(), phase, rgbaPalette(), picture_.pixels, [](int, int, int) {});
    pictureFrame_ = frame;
    return true;
}

void VideoSink::writePicture(std::int64_t frame) {
    lastWrittenFrame_ = frame;
    if (file_->problem) return;
    char message[seam::kMessageSize] = "";
    if (file_->writers.picture(file_->video, frame, picture_.pixels.data(), message, sizeof message) != nova_ok)
        file_->fail(message);
}

// After a failed write the run still ends as it would have, writing nothing more.
void VideoSink::writeSound(std::span<const std::int16_t> block) {
    if (file_->problem) return;
    char message[seam::kMessageSize] = "";
    if (file_->writers.sound(file_->video, block.data(), block.size(), message, sizeof message) != nova_ok)
        file_->fail(message);
}

// The video ends on the refresh that follows the end of the run: the last picture stands
// until then, written again for its last frame where it came sooner.
void VideoSink::ended(HeadlessRig& rig) {
    const std::int64_t endFrame = frameAt(moments_.end(rig), kFramesPerSecond);
    sound_.end();
    const std::int64_t lastFrame = std::max(endFrame - 1, lastWrittenFrame_.value_or(-1) + 1);
    if (pictureFrame_) writePicture(std::min(*pictureFrame_, lastFrame));
    if (lastWrittenFrame_ && *lastWrittenFrame_ < lastFrame) writePicture(lastFrame);
    clearProgress();
}

std::optional<std::string> VideoSink::commit() {
    File& file = *file_;
    file.closeVideo(!file.problem);
    if (file.problem) return file.problem;
    if (const auto problem = file.pending->commit()) file.fail(*problem);
    file.pending.reset();
    return file.problem;
}

// "nova-gate: writing FILE: 42% (1:23 of the run)", a few times a second, over itself.
void VideoSink::reportProgress(std::uint64_t poll, std::chrono::nanoseconds at) {
    if (!showProgress_) return;
    const auto now = std::chrono::steady_clock::now();
    if (progressShownAt_ && now - *progressShownAt_ < kProgressInterval) return;
    progressShownAt_ = now;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(at).count();
    const auto percent = pollsInDemo_ == 0 ? 0 : std::min<std::uint64_t>(poll * kPercent / pollsInDemo_, kPercent);
    std::fprintf(stderr, "\rnova-gate: writing %s: %3llu%% (%lld:%02lld of the run)", printable(file_->target).c_str(),
                 static_cast<unsigned long long>(percent), static_cast<long long>(seconds / kSecondsPerMinute),
                 static_cast<long long>(seconds % kSecondsPerMinute));
    std::fflush(stderr);
}

// The line goes once the run is written, or before a message takes its place.
void VideoSink::clearProgress() {
    if (!progressShownAt_) return;
    progressShownAt_.reset();
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
}

}  // namespace nova
