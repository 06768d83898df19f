// Music strings: notes A-G with an optional length, O for the octave and T for the tempo,
// read against the music state that the previous tune left. Only these commands exist;
// a string with anything else, or a number out of its range, is refused whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "console/sound_player.h"

namespace nova {

struct MusicState {
    int tempo = 120;        // quarter notes per minute, 32-255
    int wholeNote = 1165;   // sub-ticks: floor(139825 / tempo)
    int octave = 4;         // 0-6
    int defaultLength = 4;  // a note without a length lasts 1 / defaultLength of a whole note
    friend bool operator==(const MusicState&, const MusicState&) = default;
};

struct MusicTune {
    std::vector<ToneEntry> notes;
    MusicState after;  // the state the next string starts from
};

// Sub-ticks of a whole note at a tempo.
int wholeNoteAt(int tempo);

// Divisor of note letter 'A'-'G' (upper case) in an octave 0-6.
std::uint16_t noteDivisor(char letter, int octave);

// A note of d sub-ticks sounds d - d/8 and is silent for d/8, so notes stay apart.
ToneEntry noteEntry(std::uint16_t divisor, std::uint32_t length);

// The notes of a string played from `state`, or nothing when the string breaks a limit.
std::optional<MusicTune> readMusic(std::string_view music, MusicState state);

}  // namespace nova
