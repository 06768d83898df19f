// The fighters' shouts in a duel: which test of side A's table a blow passes, the texts
// of both tables for duels 1-3, and the text of side B's blow. Pure tables and lookups;
// the duel decides when to show them.
#pragma once

#include <string_view>

namespace nova {

// Side A's tests, made in this order; the first that holds applies.
enum class SideATest {
    heavy,     // above attack / 3 and below attack / 2
    tired,     // above 7 and below attack / 3
    critical,  // equal to the attack: side B loses the blow a second time
    injured,   // 6 or 7
    gotcha,    // above 45, at most 50
    broken,    // 50 or more (above 50, as the test before takes 50)
    other,
};

SideATest sideATest(int attack, int damage);

// The text side A shouts for a test in duel 1, 2 or 3.
std::string_view sideAShout(SideATest test, int duel);

// Side B's shout for a blow of `damage` in duel 1, 2 or 3; empty when no row holds
// (no Commander hits that hard), and then the old shout stays.
std::string_view sideBShout(int damage, int duel);

// What side B shouts when its blow equals side A's.
inline constexpr std::string_view kEqualBlowShout = "CRITICAL HHIT";

}  // namespace nova
