/*
 * Picks the shout texts of a duel from two constant tables and keeps no state. Side A's blow is
 * first classed against its attack, and that class selects the table row; side B's row follows
 * from the damage alone. In both tables the duel number less one selects the text.
 */
#include "battle/shouts.h"

#include <array>

namespace nova {

namespace {

using DuelTexts = std::array<std::string_view, 3>;  // duels 1, 2, 3

// Indexed by SideATest.
constexpr std::array<DuelTexts, 7> kSideAShouts = {{
    {"HEA...", "YAAH...", "SHOOO.."},
    {"I AM TIRED", "I AM TIRED", "OH MY HEAD"},
    {"CRITICAL HIT", "CRITICAL HIT", "CRITICAL HIT"},
    {"I AM INJURED !", "I AM INJURED !", "I AM INJURED !"},
    {"HA..HA.. GOTCHA !!!", "HA..HA.. GOTCHA !!!", "I SURE WIN !!!!  "},
    {"YOUR SWORD IS BROKEN", "YOUR SWORD IS BROKEN", "YOUR SWORD IS BROKEN"},
    {"DON'T RUN AWAY !", "DON'T RUN AWAY !", "I MUST WIN !    "},
}};

// The upper bound is exclusive, so neighbouring rows share a number without overlapping: a blow of
// 15 belongs to 15-20.
struct SideBRow {
    int from;   // damage at least
    int below;  // and less than
    DuelTexts texts;
};

// Tested from the top. Two texts are 17 characters long; the line is cleared with 21 blanks.
constexpr std::array<SideBRow, 7> kSideBShouts = {{
    {40, 60, {"HEA.. GOTCHA...!", "HEA.. GOTCHA...!", "HEA.. GOTCHA...!"}},
    {30, 40, {"TRY THIS LOSER !", "TRY THIS LOSER !", "TRY THIS LOSER !"}},
    {20, 30, {"DON'T RUN AWAY  ", "DAMN YOU BRAT   ", "I AM THE BEST   "}},
    {15, 20, {"EAT MY SWORD !  ", "EAT MY SWORD !  ", "EAT MY SWORD !  "}},
    {10, 15, {"I WILL KILL YOU ", "I WILL KILL YOU ", "I'M THE THIRDMAN"}},
    {8, 10, {"I AM INJURED     ", "I AM INJURED     ", "I AM INJURED     "}},
    {5, 8, {"OH NO ! OH NO !  ", "OH NO ! OH NO !  ", "OH NO ! OH NO !  "}},
}};

}  // namespace

// The thirds and halves are exact quotients, so they are compared multiplied out.
SideATest sideATest(int attack, int damage) {
    // Both bounds are strict: with attack 30, blows of 11 to 14 are heavy, while exactly 10 fails
    // this test and the next and ends as other.
    if (3 * damage > attack && 2 * damage < attack) return SideATest::heavy;
    if (damage > 7 && 3 * damage < attack) return SideATest::tired;
    // Comes before the fixed ranges, so a blow of 50 from attack 50 is critical, not gotcha.
    if (damage == attack) return SideATest::critical;
    if (damage == 6 || damage == 7) return SideATest::injured;
    if (damage > 45 && damage <= 50) return SideATest::gotcha;
    if (damage >= 50) return SideATest::broken;
    return SideATest::other;
}

std::string_view sideAShout(SideATest test, int duel) {
    return kSideAShouts[static_cast<std::size_t>(test)][static_cast<std::size_t>(duel - 1)];
}

std::string_view sideBShout(int damage, int duel) {
    for (const SideBRow& row : kSideBShouts)
        if (damage >= row.from && damage < row.below) return row.texts[static_cast<std::size_t>(duel - 1)];
    return {};
}

}  // namespace nova
