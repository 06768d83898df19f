/*
 * Prints the logo picture one row per colour, then the motto just below it, and leaves the console
 * white on black.
 */
#include "game/logo.h"

#include "console/console.h"

namespace nova {

namespace {

constexpr int kLogoTopRow = 4;
// Indexed by logo row, so it needs an entry for each row of kLogo.
constexpr std::array<PcColour, 3> kLogoColours = {PcColour::yellow, PcColour::lightRed, PcColour::red};

}  // namespace

void drawLogoAndMotto(Console& console, int column) {
    for (std::size_t i = 0; i < kLogo.size(); ++i) {
        console.setColour(kLogoColours[i], PcColour::black);
        console.printAt(kLogoTopRow + static_cast<int>(i), column, kLogo[i]);
    }
    console.setColour(PcColour::white, PcColour::black);
    console.printAt(kLogoTopRow + static_cast<int>(kLogo.size()), column, kMotto);
}

}  // namespace nova
