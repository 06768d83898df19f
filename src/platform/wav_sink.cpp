#include "platform/wav_sink.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>

#include "console/sound.h"
#include "console/sound_wave.h"
#include "platform/printable.h"

namespace nova {
namespace {

constexpr std::size_t kBlockFrames = 4096;
// After the run: the wave fades out within a few milliseconds; this bounds the wait.
constexpr std::uint64_t kFadeLimitFrames = WavSink::kSampleRate;
constexpr std::uint64_t kFadeStepFrames = 16;

std::string systemError() { return std::strerror(errno); }

// A file of our own beside the target, named after it, that a rename can put in its place.
int openTemporary(const std::filesystem::path& target, std::string& temporary) {
    const std::filesystem::path directory = target.has_parent_path() ? target.parent_path() : ".";
    std::string name = (directory / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return fd;
    // mkstemp makes the file private; the finished file gets the mode any new file would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    temporary = std::move(name);
    return fd;
}

// Samples of `rate` per second in a span of time (rounded down), exactly for any span.
std::uint64_t framesIn(std::chrono::nanoseconds span, int rate) {
    constexpr std::uint64_t kSecond = 1'000'000'000;
    const auto ns = static_cast<std::uint64_t>(std::max<std::int64_t>(span.count(), 0));
    const auto perSecond = static_cast<std::uint64_t>(rate);
    return ns / kSecond * perSecond + ns % kSecond * perSecond / kSecond;
}

}  // namespace

// The open file and the first thing that went wrong with it.
struct WavSink::File {
    std::string target;
    std::string temporary;  // empty when the target is written in place
    int fd = -1;
    SNDFILE* sound = nullptr;
    std::optional<std::string> problem;

    ~File() {
        if (sound != nullptr) sf_close(sound);
        if (fd >= 0) ::close(fd);
        if (!temporary.empty()) ::unlink(temporary.c_str());
    }

    void fail(const std::string& what) {
        if (!problem) problem = "writing WAV file '" + printable(target) + "' failed: " + what;
    }
};

std::variant<std::unique_ptr<WavSink>, std::string> WavSink::open(const std::string& path) {
    auto file = std::make_unique<File>();
    file->target = path;
    const auto cannot = [&](const std::string& why) { return "cannot write WAV file '" + printable(path) + "': " + why; };

    struct stat status {};
    const bool exists = ::stat(path.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) return cannot("it is a directory");
    if (exists && !S_ISREG(status.st_mode) && !S_ISCHR(status.st_mode)) return cannot("not a regular file");
    if (exists && S_ISCHR(status.st_mode)) {
        file->fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    } else {
        file->fd = openTemporary(path, file->temporary);
    }
    if (file->fd < 0) return cannot(systemError());

    SF_INFO format{};
    format.samplerate = kSampleRate;
    format.channels = 1;
    format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    errno = 0;
    file->sound = sf_open_fd(file->fd, SFM_WRITE, &format, SF_FALSE);
    if (file->sound == nullptr) {
        // libsndfile says "System error." where the system said more.
        return cannot(errno != 0 ? systemError() : sf_strerror(nullptr));
    }
    return std::unique_ptr<WavSink>(new WavSink(std::move(file)));
}

WavSink::WavSink(std::unique_ptr<File> file) : file_(std::move(file)), block_(kBlockFrames) {}

WavSink::~WavSink() = default;

void WavSink::started(HeadlessRig& rig) {
    wave_ = std::make_unique<SquareWave>(rig.services().sound.player(), kSampleRate);
    rig.playSoundThrough([this](std::chrono::nanoseconds span) { play(span); });
    rig.holdWaitsAsWatched();
}

// The run is over and its sound drained: what is left is the wave fading out.
void WavSink::ended(HeadlessRig& /*rig*/) {
    for (std::uint64_t frames = 0; !wave_->quiet() && frames < kFadeLimitFrames; frames += kFadeStepFrames) {
        render(kFadeStepFrames);
    }
    wave_.reset();  // it plays the rig's player, which goes with the rig
}

// Frames are counted from the start of the run, so no time is lost to rounding.
void WavSink::play(std::chrono::nanoseconds span) {
    elapsed_ += span;
    const std::uint64_t due = framesIn(elapsed_, kSampleRate);
    if (due > framesWritten_) render(due - framesWritten_);
}

// The player moves on with every frame rendered, written or not: after a failed write
// the run still ends as it would have.
void WavSink::render(std::uint64_t frames) {
    framesWritten_ += frames;
    while (frames > 0) {
        const std::size_t count = std::min<std::uint64_t>(frames, block_.size());
        const std::span<std::int16_t> block(block_.data(), count);
        wave_->render(block);
        frames -= count;
        if (file_->problem) continue;
        errno = 0;
        const auto written = sf_writef_short(file_->sound, block.data(), static_cast<sf_count_t>(count));
        if (written != static_cast<sf_count_t>(count)) file_->fail(errno != 0 ? systemError() : sf_strerror(file_->sound));
    }
}

std::optional<std::string> WavSink::commit() {
    File& file = *file_;
    if (const int error = sf_close(file.sound); error != 0) file.fail(sf_error_number(error));
    file.sound = nullptr;
    if (file.problem) return file.problem;
    // On the disk before its name is, so a crash cannot leave a named file half there.
    if (!file.temporary.empty() && ::fsync(file.fd) != 0) file.fail(systemError());
    if (::close(file.fd) != 0) file.fail(systemError());
    file.fd = -1;
    if (file.problem) return file.problem;
    if (file.temporary.empty()) return std::nullopt;
    if (std::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
        file.fail(systemError());
        return file.problem;
    }
    file.temporary.clear();
    return std::nullopt;
}

}  // namespace nova
