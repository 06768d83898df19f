// The sound card. Through SDL's audio subsystem the player's square wave reaches the
// speakers, and the audio stream itself is the player's time base. Muted, or where no
// audio device can be opened (no sound server, CI), the game stays silent and the player
// runs on the real-time clock, at the same pace.
#pragma once

#include <memory>
#include <string>

namespace nova {

class Sound;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;  // closes if close() was not called

    // Whether the game is heard (false when muted or when no device could be opened).
    virtual bool audible() const = 0;
    // Why the game is silent; empty when it is heard.
    virtual const std::string& silenceReason() const = 0;
    // Samples per second of the stream; 0 when silent.
    virtual int sampleRate() const = 0;

    // At program end, after Sound::drain(): lets the device play what it still holds, then
    // releases it; the sound service goes on with the clock. Without a drain (the run was
    // interrupted) it stops at once. A second call does nothing.
    virtual void close() = 0;
};

// Opens the audio device for `sound` (which must outlive the result), or falls back to
// the silent clock-driven player; never fails.
std::unique_ptr<AudioOutput> openAudio(Sound& sound, bool mute);

}  // namespace nova
