#include "platform/export/wav_sink.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <span>

#include "console/sound.h"
#include "console/sound_wave.h"
#include "platform/demo/pending_file.h"
#include "platform/demo/printable.h"

namespace nova {
namespace {

constexpr std::size_t kBlockFrames = 4096;
// After the run: the wave fades out within a few milliseconds; this bounds the wait.
constexpr std::uint64_t kFadeLimitFrames = WavSink::kSampleRate;
constexpr std::uint64_t kFadeStepFrames = 16;

// Samples of `rate` per second in a span of time (rounded down), exactly for any span.
std::uint64_t framesIn(std::chrono::nanoseconds span, int rate) {
    constexpr std::uint64_t kSecond = 1'000'000'000;
    const auto ns = static_cast<std::uint64_t>(std::max<std::int64_t>(span.count(), 0));
    const auto perSecond = static_cast<std::uint64_t>(rate);
    return ns / kSecond * perSecond + ns % kSecond * perSecond / kSecond;
}

}  // namespace

// The open file, its encoder in the module and the first thing that went wrong.
struct WavSink::File {
    std::string target;
    FileWriters writers;
    std::optional<PendingFile> pending;
    NovaWav* wav = nullptr;
    std::optional<std::string> problem;

    File(std::string path, const FileWriters& fileWriters) : target(std::move(path)), writers(fileWriters) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    // A pending file never committed goes with its temporary.
    ~File() {
        closeWav();
    }

    int fd() const { return ::fileno(pending->stream()); }

    void closeWav() {
        if (wav == nullptr) return;
        char message[seam::kMessageSize] = "";
        if (writers.wavClose(std::exchange(wav, nullptr), message, sizeof message) != nova_ok) fail(message);
    }

    void fail(const std::string& what) {
        if (!problem) problem = "writing WAV file '" + printable(target) + "' failed: " + what;
    }
};

std::variant<std::unique_ptr<WavSink>, std::string> WavSink::open(const std::string& path, const FileWriters& writers,
                                                                    int volumePercent) {
    auto file = std::make_unique<File>(path, writers);
    const auto cannot = [&](const std::string& why) { return "cannot write WAV file '" + printable(path) + "': " + why; };
    // The same rule as every output: a regular file, replaced whole (pending_file.h).
    auto created = PendingFile::create(path);
    if (auto* problem = std::get_if<std::string>(&created)) return cannot(*problem);
    file->pending.emplace(std::get<PendingFile>(std::move(created)));
    char message[seam::kMessageSize] = "";
    file->wav = writers.wavOpen(file->fd(), kSampleRate, message, sizeof message);
    if (file->wav == nullptr) return cannot(message);
    return std::unique_ptr<WavSink>(new WavSink(std::move(file), volumePercent));
}

WavSink::WavSink(std::unique_ptr<File> file, int volumePercent)
    : file_(std::move(file)), volumePercent_(volumePercent), block_(kBlockFrames) {}

WavSink::~WavSink() = default;

void WavSink::started(HeadlessRig& rig) {
    wave_ = std::make_unique<SquareWave>(rig.services().sound.player(), kSampleRate, volumePercent_);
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
        char message[seam::kMessageSize] = "";
        if (file_->writers.wavWrite(file_->wav, block.data(), count, message, sizeof message) != nova_ok) file_->fail(message);
    }
}

std::optional<std::string> WavSink::commit() {
    File& file = *file_;
    file.closeWav();
    if (file.problem) return file.problem;
    if (const auto problem = file.pending->commit()) file.fail(*problem);
    file.pending.reset();
    return file.problem;
}

}  // namespace nova
