// The WAV sink: the run's sound as a watched replay would sound (watched_sound.h), which
// the WAV module encodes as 16-bit mono (seam/module_seam.h).
// The file reaches the target's place only whole (a PendingFile), so a failed run leaves
// no half-written file there. A device (say /dev/null) is written in place, as it cannot
// be renamed onto.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <span>

#include "console/volume.h"
#include "platform/demo/headless.h"
#include "platform/export/watched_sound.h"
#include "platform/seam/module_seam.h"

namespace nova {

class WavSink final : public FileSink {
public:
    static constexpr int kSampleRate = WatchedSound::kSampleRate;

    // Opens the target for writing through `writers`, or says in one line why it cannot be.
    // The sound is written at `volumePercent` (0-100) of the game's level, as it was heard.
    static std::variant<std::unique_ptr<WavSink>, std::string> open(const std::string& path, const WavWriters& writers,
                                                                    int volumePercent = kFullVolume);
    ~WavSink() override;  // removes the temporary file unless commit() put it in place
    WavSink(const WavSink&) = delete;
    WavSink& operator=(const WavSink&) = delete;

    void started(HeadlessRig& rig) override;
    void ended(HeadlessRig& rig) override;

    std::optional<std::string> commit() override;

private:
    struct File;

    WavSink(std::unique_ptr<File> file, int volumePercent);
    void write(std::span<const std::int16_t> block);

    std::unique_ptr<File> file_;
    WatchedSound sound_;
};

}  // namespace nova
