// Wing audio/: the sound card as the live runner sees it, silent or through SDL2.
// The sound card as the live runner sees it: where the player's square wave is heard,
// or silence that keeps the same time. SDL's audio (sdl_audio.h) and the page's Web Audio
// are implementations; the silent one here needs no device at all.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace nova {

class Clock;
class Sound;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;  // closes if close() was not called

    // Whether the game is heard (false when muted or when no device could be opened).
    virtual bool audible() const = 0;
    // Why the game is silent; empty when it is heard.
    virtual const std::string& silenceReason() const = 0;
    // Whether sound was wanted and could not be had (no device): the player is told once.
    // Not when muted, nor where silence is the way a device starts.
    virtual bool soundFailed() const { return false; }
    // Samples per second of the stream; 0 when silent.
    virtual int sampleRate() const = 0;

    // While the game is paused nothing is heard and the player stands still; it goes on
    // where it stopped.
    virtual void setPaused(bool paused) = 0;
    // Silent, the player follows the run's clock unheard (a replay watched faster or
    // slower than it was played); heard again, it follows the sound card.
    virtual void setSilent(bool silent) = 0;
    // The level heard, 0-100 percent of the game's own; a change while a sound plays
    // glides there without a click. Silence has no level to change.
    virtual void setVolume(int /*percent*/) {}

    // At program end, after Sound::drain(): lets the device play what it still holds, then
    // releases it; the sound service goes on with the clock. Without a drain (the run was
    // interrupted) it stops at once. A second call does nothing.
    virtual void close() = 0;
};

// Nothing is heard; the player keeps `clock`'s time.
std::unique_ptr<AudioOutput> openSilentAudio(Sound& sound, Clock& clock, std::string reason);
// The same, in place of a sound card that could not be had, for `reason`.
std::unique_ptr<AudioOutput> openAudioFallback(Sound& sound, Clock& clock, std::string reason);

// The line that tells the player their game had no sound, and why.
std::string silentPlayNotice(const AudioOutput& audio);

// How a live run gets its sound: `sound` and `clock` outlive the result; never fails
// (falls back to silence).
using AudioOpener = std::function<std::unique_ptr<AudioOutput>(Sound& sound, Clock& clock, bool mute)>;

}  // namespace nova
