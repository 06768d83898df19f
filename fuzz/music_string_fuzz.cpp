// Music strings: any bytes must be read as a tune or refused whole, never crash or hang.
// The input is cut at line breaks into strings played one after another, each from the
// music state the one before left, as the game plays its tunes.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/music_string.h"
#include "console/run_end.h"
#include "console/sound.h"

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

bool stateInRange(const nova::MusicState& state) {
    return state.tempo >= 32 && state.tempo <= 255 && state.octave >= 0 && state.octave <= 6 &&
           state.wholeNote == nova::wholeNoteAt(state.tempo) && state.defaultLength == 4;
}

std::size_t noteLetters(std::string_view music) {
    return static_cast<std::size_t>(std::count_if(music.begin(), music.end(), [](char c) {
        return (c >= 'A' && c <= 'G') || (c >= 'a' && c <= 'g');
    }));
}

// Every note sounds at least one sub-tick, keeps its eighth of silence and lasts between
// a 64th and a whole note of the slowest tempo.
void checkTune(const nova::MusicTune& tune, std::string_view music) {
    require(stateInRange(tune.after));
    require(tune.notes.size() <= noteLetters(music));
    for (const nova::ToneEntry& note : tune.notes) {
        const std::uint32_t length = note.soundLength + note.silenceLength;
        require(note.soundLength >= 1);
        require(note.silenceLength == length / 8);
        require(length >= static_cast<std::uint32_t>(nova::wholeNoteAt(255) / 64));
        require(length <= static_cast<std::uint32_t>(nova::wholeNoteAt(32)));
        require(note.divisor >= nova::kSilenceDivisor);
    }
}

std::string swapCase(std::string_view music) {
    std::string swapped(music);
    for (char& c : swapped) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return swapped;
}

// Two strings that are read alone are read the same way one after the other; one that is
// refused spoils any string it starts.
void checkJoined(std::string_view first, std::string_view second, const nova::MusicState& state) {
    const auto alone = nova::readMusic(first, state);
    const auto next = alone ? nova::readMusic(second, alone->after) : nova::readMusic(second, state);
    if (!next) return;
    const auto joined = nova::readMusic(std::string(first) + std::string(second), state);
    if (!alone) {
        require(!joined);
        return;
    }
    require(joined.has_value());
    std::vector<nova::ToneEntry> notes = alone->notes;
    notes.insert(notes.end(), next->notes.begin(), next->notes.end());
    require(joined->notes == notes && joined->after == next->after);
}

// The sound service plays an accepted tune to its tail and keeps its state; a refused
// one ends the run as an error and changes nothing.
void checkService(nova::Sound& sound, std::string_view music, const std::optional<nova::MusicTune>& tune) {
    const nova::MusicState before = sound.musicState();
    bool refused = false;
    try {
        sound.playMusic(music);
    } catch (const nova::RunEnd& end) {
        require(end.reason == nova::EndReason::error);
        refused = true;
    }
    require(refused == !tune.has_value());
    require(sound.musicState() == (tune ? tune->after : before));
    if (tune) require(sound.player().tuneNearlyOver());
    sound.drain();
    require(sound.player().idle());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> strings;
    for (std::size_t start = 0; start <= input.size() && strings.size() < 8;) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        strings.push_back(input.substr(start, end - start));
        start = end + 1;
    }

    nova::Console console;
    nova::Sound sound(console);
    nova::MusicState state;
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const std::string_view music = strings[i];
        const auto tune = nova::readMusic(music, state);
        if (tune) checkTune(*tune, music);
        const auto swapped = nova::readMusic(swapCase(music), state);
        require(swapped.has_value() == tune.has_value());
        if (tune) require(swapped->notes == tune->notes && swapped->after == tune->after);
        if (i + 1 < strings.size()) checkJoined(music, strings[i + 1], state);
        checkService(sound, music, tune);
        if (tune) state = tune->after;
    }
    return 0;
}
