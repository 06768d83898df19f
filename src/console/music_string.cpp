#include "console/music_string.h"

#include <array>

namespace nova {
namespace {

// Divisors of octave 0, C to B; octave k halves them k times.
constexpr std::array<std::uint16_t, 12> kOctaveZero = {
    18078, 17016, 16070, 15225, 14463, 13559, 12761, 12052, 11418, 10847, 10220, 9642};

// Semitone of each letter A-G within the octave, which starts at C.
constexpr std::array<int, 7> kLetterSemitone = {9, 11, 0, 2, 4, 5, 7};

struct Limits {
    int low;
    int high;
};
constexpr Limits kNoteLength{1, 64};
constexpr Limits kOctave{0, 6};
constexpr Limits kTempo{32, 255};

// Walks a music string; every read skips the blanks in front of what it reads.
class MusicReader {
public:
    explicit MusicReader(std::string_view text) : text_(text) {}

    bool atEnd() {
        skipBlanks();
        return pos_ == text_.size();
    }
    char command() {
        skipBlanks();
        return upper(text_[pos_++]);
    }
    bool numberFollows() {
        skipBlanks();
        return pos_ < text_.size() && isDigit(text_[pos_]);
    }
    // Digits as far as they go. Anything past four digits is out of every range, so the
    // value stops growing there instead of overflowing.
    int number() {
        skipBlanks();
        int value = 0;
        while (pos_ < text_.size() && isDigit(text_[pos_])) {
            if (value < 10000) value = value * 10 + (text_[pos_] - '0');
            ++pos_;
        }
        return value;
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
    void skipBlanks() {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// The number after O or T, which must be there and within its limits.
std::optional<int> requiredNumber(MusicReader& reader, Limits limits) {
    if (!reader.numberFollows()) return std::nullopt;
    const int value = reader.number();
    if (value < limits.low || value > limits.high) return std::nullopt;
    return value;
}

// The note length in sub-ticks: from the length after the letter, or the default one.
std::optional<std::uint32_t> noteLength(MusicReader& reader, const MusicState& state) {
    int length = state.defaultLength;
    if (reader.numberFollows()) {
        length = reader.number();
        if (length < kNoteLength.low || length > kNoteLength.high) return std::nullopt;
    }
    return static_cast<std::uint32_t>(state.wholeNote / length);
}

}  // namespace

int wholeNoteAt(int tempo) { return 139825 / tempo; }

std::uint16_t noteDivisor(char letter, int octave) {
    const int semitone = kLetterSemitone[static_cast<std::size_t>(letter - 'A')];
    return static_cast<std::uint16_t>(kOctaveZero[static_cast<std::size_t>(semitone)] >> octave);
}

ToneEntry noteEntry(std::uint16_t divisor, std::uint32_t length) {
    const std::uint32_t silence = length >> 3;
    return ToneEntry{divisor, length - silence, static_cast<std::uint16_t>(silence)};
}

std::optional<MusicTune> readMusic(std::string_view music, MusicState state) {
    MusicTune tune;
    MusicReader reader(music);
    while (!reader.atEnd()) {
        const char command = reader.command();
        if (command >= 'A' && command <= 'G') {
            const auto length = noteLength(reader, state);
            if (!length) return std::nullopt;
            tune.notes.push_back(noteEntry(noteDivisor(command, state.octave), *length));
        } else if (command == 'O') {
            const auto octave = requiredNumber(reader, kOctave);
            if (!octave) return std::nullopt;
            state.octave = *octave;
        } else if (command == 'T') {
            const auto tempo = requiredNumber(reader, kTempo);
            if (!tempo) return std::nullopt;
            state.tempo = *tempo;
            state.wholeNote = wholeNoteAt(*tempo);
        } else {
            return std::nullopt;
        }
    }
    tune.after = state;
    return tune;
}

}  // namespace nova
