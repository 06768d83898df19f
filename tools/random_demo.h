// Random demo scripts for soak runs: key presses a player might make (and some nobody
// would), empty polls and time-of-day readings, all drawn from one seed.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace nova {

inline std::string randomDemo(std::uint64_t seed, int polls) {
    static const char* const kKeys[] = {
        "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "8", "2", "4", "6", "5", "SPACE", "SPACE",
        "y", "Y", "n", "N", "x", "ENTER", "ESC", "F5", "F10", "F12", "UP", "DEL", "8+8", "5+SPACE", "HASH",
    };
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> roll(0, 99);
    std::uniform_int_distribution<std::uint32_t> tick(0, 1573039);
    std::uniform_int_distribution<std::size_t> key(0, std::size(kKeys) - 1);
    std::uniform_int_distribution<int> run(1, 200);
    std::string demo = "@" + std::to_string(tick(random));
    for (int poll = 0; poll < polls; ++poll) {
        const int r = roll(random);
        if (r < 2) demo += " @" + std::to_string(tick(random));
        if (r < 55) {
            demo += " .";
        } else if (r < 60) {
            demo += " ." + std::to_string(run(random));
        } else {
            demo += " ";
            demo += kKeys[key(random)];
        }
    }
    return demo + "\n";
}

}  // namespace nova
