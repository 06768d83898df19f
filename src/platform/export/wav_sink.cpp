/*
 * Writes the sound of a run to a WAV file through the encoder functions in WavWriters. open()
 * creates a pending file and hands its descriptor to the encoder; started() hooks the sound to the
 * rig, each rendered block then passes through write(), and ended() adds the fade-out, so it has
 * to come before commit(). The first failure is kept in File, where it stops further writes and is
 * what commit() returns.
 */
#include "platform/export/wav_sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <span>

#include "platform/demo/pending_file.h"
#include "platform/demo/printable.h"

namespace nova {

// The open file, its encoder in the module and the first thing that went wrong.
struct WavSink::File {
    std::string target;
    WavWriters writers;
    std::optional<PendingFile> pending;
    NovaWav* wav = nullptr;
    std::optional<std::string> problem;

    File(std::string path, const WavWriters& wavWriters) : target(std::move(path)), writers(wavWriters) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    // A pending file never committed goes with its temporary.
    ~File() {
        // The encoder holds the descriptor of the pending stream, so it closes here, before the
        // members are destroyed.
        closeWav();
    }

    int fd() const { return ::fileno(pending->stream()); }

    void closeWav() {
        if (wav == nullptr) return;
        char message[seam::kMessageSize] = "";
        // The pointer is cleared before the result is known, so the destructor's call after
        // commit() does nothing.
        if (writers.close(std::exchange(wav, nullptr), message, sizeof message) != nova_ok) fail(message);
    }

    void fail(const std::string& what) {
        // Only the first problem is kept; a later one, as from closing after a failed write, does
        // not replace it.
        if (!problem) problem = "writing WAV file '" + printable(target) + "' failed: " + what;
    }
};

std::variant<std::unique_ptr<WavSink>, std::string> WavSink::open(const std::string& path, const WavWriters& writers,
                                                                    int volumePercent) {
    auto file = std::make_unique<File>(path, writers);
    const auto cannot = [&](const std::string& why) { return "cannot write WAV file '" + printable(path) + "': " + why; };
    // The same rule as every output: a regular file, replaced whole (pending_file.h).
    auto created = PendingFile::create(path);
    if (auto* problem = std::get_if<std::string>(&created)) return cannot(*problem);
    file->pending.emplace(std::get<PendingFile>(std::move(created)));
    char message[seam::kMessageSize] = "";
    file->wav = writers.open(file->fd(), kSampleRate, message, sizeof message);
    if (file->wav == nullptr) return cannot(message);
    return std::unique_ptr<WavSink>(new WavSink(std::move(file), volumePercent));
}

WavSink::WavSink(std::unique_ptr<File> file, int volumePercent)
    : file_(std::move(file)), sound_(volumePercent, [this](std::span<const std::int16_t> block) { write(block); }) {}

WavSink::~WavSink() = default;

void WavSink::started(HeadlessRig& rig) { sound_.listen(rig); }

void WavSink::ended(HeadlessRig& /*rig*/) { sound_.end(); }

// After a failed write the run still ends as it would have, writing nothing more.
void WavSink::write(std::span<const std::int16_t> block) {
    if (file_->problem) return;
    char message[seam::kMessageSize] = "";
    // The size counts samples, not bytes: a full block of 4096 is 8192 bytes.
    if (file_->writers.write(file_->wav, block.data(), block.size(), message, sizeof message) != nova_ok)
        file_->fail(message);
}

std::optional<std::string> WavSink::commit() {
    File& file = *file_;
    // Closing can itself fail, so it comes before the check that lets the pending file replace the
    // target.
    file.closeWav();
    if (file.problem) return file.problem;
    if (const auto problem = file.pending->commit()) file.fail(*problem);
    file.pending.reset();
    return file.problem;
}

}  // namespace nova
