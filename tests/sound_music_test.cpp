// Music strings: note divisors, the game's three tunes as the music state makes them
// sound, and what a string may hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/music_string.h"

namespace nova {
namespace {

// The tests pin the arithmetic that turns a music string into tone entries, from a single note's
// divisor and length up to whole tunes. readMusic() takes a string and a MusicState and gives the
// notes together with the state after them, which is passed on to the next string. So a tune's
// result depends on the tunes read before it. Lengths are counted in sub-ticks, and each division
// drops its remainder.
TEST(MusicTest, NoteDivisorsPerOctave) {
    struct Case {
        char letter;
        int octave;
        std::uint16_t divisor;
    };
    // An octave up halves the divisor of octave 0 again and drops the fraction: C goes 18078,
    // 9039, 4519, 2259, and A in octave 3 is 10847 / 8 = 1355.
    const Case cases[] = {
        {'C', 0, 18078}, {'D', 0, 16070}, {'E', 0, 14463}, {'F', 0, 13559}, {'G', 0, 12052},
        {'A', 0, 10847}, {'B', 0, 9642},  {'C', 1, 9039},  {'C', 2, 4519},  {'C', 3, 2259},
        {'D', 3, 2008},  {'E', 3, 1807},  {'F', 3, 1694},  {'G', 3, 1506},  {'A', 3, 1355},
        {'B', 3, 1205},  {'C', 4, 1129},  {'A', 4, 677},   {'C', 5, 564},   {'C', 6, 282},
        {'B', 6, 150},
    };
    for (const Case& c : cases) EXPECT_EQ(noteDivisor(c.letter, c.octave), c.divisor) << c.letter << c.octave;
}

TEST(MusicTest, WholeNoteAtTempo) {
    // A whole note is four beats. At tempo 100 that is 2.4 seconds, and at about 582.6 sub-ticks a
    // second it comes to 1398.
    const std::pair<int, int> cases[] = {{120, 1165}, {100, 1398}, {180, 776}, {32, 4369}, {255, 548}};
    for (const auto& [tempo, whole] : cases) EXPECT_EQ(wholeNoteAt(tempo), whole) << tempo;
}

// A note's last eighth is silence: the sounding part and the silence of each length.
TEST(MusicTest, NoteSoundAndSilence) {
    // The silence is the length divided by 8, rounded down, and the sound is the rest: 349 gives
    // 43 and 306. A note shorter than 8 has no silence.
    const std::pair<std::uint32_t, ToneEntry> cases[] = {
        {349, {1807, 306, 43}}, {110, {2259, 97, 13}}, {258, {2008, 226, 32}}, {7, {2008, 7, 0}}, {8, {2008, 7, 1}},
    };
    for (const auto& [length, entry] : cases) EXPECT_EQ(noteEntry(entry.divisor, length), entry) << length;
}

// Expected notes go through noteEntry() itself, so the tune tests check pitch and length but leave
// the split into sound and silence to the test above.
std::vector<ToneEntry> notes(std::initializer_list<std::pair<std::uint16_t, std::uint32_t>> list) {
    std::vector<ToneEntry> entries;
    for (const auto& [divisor, length] : list) entries.push_back(noteEntry(divisor, length));
    return entries;
}

// The game's tunes, each from the state that the tunes before it leave: the battle tune
// always comes first, the ending's tune after a battle tune.
TEST(MusicTest, TheGamesTunes) {
    constexpr std::uint16_t C = 2259, D = 2008, E = 1807, F = 1694, G = 1506, A = 1355, B = 1205;
    struct Case {
        std::vector<std::string> before;
        std::string music;
        std::vector<ToneEntry> notes;
        std::uint32_t total;
    };
    const std::string battle = "T100 O3 EEDCD";
    const std::string upgrade = " T180 C7D3E7 F7G7";
    // A plain note is a quarter: 1398 / 4 = 349 at T100. In the second tune the whole note is 776,
    // so a 7 gives 110 and a 3 gives 258. The last tune sets neither tempo nor octave, so it shows
    // what the battle tune left behind.
    const Case cases[] = {
        {{}, battle, notes({{E, 349}, {E, 349}, {D, 349}, {C, 349}, {D, 349}}), 1745},
        {{battle}, upgrade, notes({{C, 110}, {D, 258}, {E, 110}, {F, 110}, {G, 110}}), 698},
        {{battle}, "dde CDE GAB",
         notes({{D, 349}, {D, 349}, {E, 349}, {C, 349}, {D, 349}, {E, 349}, {G, 349}, {A, 349}, {B, 349}}), 3141},
        {{battle, upgrade, battle}, "dde CDE GAB",
         notes({{D, 349}, {D, 349}, {E, 349}, {C, 349}, {D, 349}, {E, 349}, {G, 349}, {A, 349}, {B, 349}}), 3141},
    };
    for (const Case& c : cases) {
        MusicState state;
        // The result is read without a check, so the row order matters: each earlier string has
        // already passed the ASSERT below in a row of its own.
        for (const std::string& earlier : c.before) state = readMusic(earlier, state)->after;
        const auto tune = readMusic(c.music, state);
        ASSERT_TRUE(tune) << c.music;
        EXPECT_EQ(tune->notes, c.notes) << c.music;
        std::uint32_t total = 0;
        for (const ToneEntry& note : tune->notes) total += note.soundLength + note.silenceLength;
        EXPECT_EQ(total, c.total) << c.music;
    }
}

TEST(MusicTest, WhatAStringMayHold) {
    struct Case {
        const char* music;
        bool accepted;
    };
    // The ranges are 0 to 6 for an octave, 32 to 255 for a tempo and 1 to 64 for a length, each
    // tried at both ends and, where possible, just outside. Spaces may stand anywhere here, but a
    // tab is refused.
    const Case cases[] = {
        {"", true},      {"   ", true},    {"cdefgab", true}, {"C 8", true},   {"o 3 t 200 a", true},
        {"O0", true},    {"O6", true},     {"T32", true},     {"T255", true},  {"C1", true},
        {"C64", true},   {"C064", true},   {"X", false},      {"O7", false},   {"T31", false},
        {"T256", false}, {"C65", false},   {"C0", false},     {"O", false},    {"T", false},
        {"OA", false},   {"C#", false},    {"C+", false},     {"C.", false},   {"L8", false},
        {"MB", false},   {"P4", false},    {"N20", false},    {">C", false},   {"3", false},
        {"C\t", false},  {"T99999999999", false},
    };
    for (const Case& c : cases) EXPECT_EQ(readMusic(c.music, MusicState{}).has_value(), c.accepted) << '"' << c.music << '"';
}

TEST(MusicTest, NumbersAfterBlanksBelongToTheirCommand) {
    const auto tune = readMusic("T 100 O 3 E 8 D", MusicState{});
    ASSERT_TRUE(tune);
    // The 8 holds for its own note only: E lasts 1398 / 8 = 174, and D is a quarter again.
    EXPECT_EQ(tune->notes, notes({{1807, 174}, {2008, 349}}));
    EXPECT_EQ(tune->after, (MusicState{100, 1398, 3, 4}));
}

}  // namespace
}  // namespace nova
