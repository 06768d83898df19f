// The WAV sink: the run's sound as a watched replay would sound. The live game's square
// wave renders the player's output as the headless runner lets virtual time pass (the
// pace of the speed key, the waits for the player of tones, the holds at the player's
// waits), and the file writers' module encodes it as 16-bit mono (seam/module_seam.h).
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
#include <vector>

#include "console/volume.h"
#include "platform/demo/headless.h"
#include "platform/seam/module_seam.h"

namespace nova {

class SquareWave;

class WavSink final : public FileSink {
public:
    static constexpr int kSampleRate = 48000;

    // Opens the target for writing through `writers`, or says in one line why it cannot be.
    // The sound is written at `volumePercent` (0-100) of the game's level, as it was heard.
    static std::variant<std::unique_ptr<WavSink>, std::string> open(const std::string& path, const FileWriters& writers,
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
    void play(std::chrono::nanoseconds span);
    void render(std::uint64_t frames);

    std::unique_ptr<File> file_;
    const int volumePercent_;
    std::unique_ptr<SquareWave> wave_;
    std::chrono::nanoseconds elapsed_{0};
    std::uint64_t framesWritten_ = 0;
    std::vector<std::int16_t> block_;
};

}  // namespace nova
