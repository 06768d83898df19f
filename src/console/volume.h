// The player's volume: a percentage of the wave's own level, from silence to full.
#pragma once

namespace nova {

inline constexpr int kSilentVolume = 0;
inline constexpr int kFullVolume = 100;

// The factor a volume scales the wave by; full volume is exactly 1, so full-volume output
// is the wave's own, to the bit.
constexpr float volumeGain(int percent) { return static_cast<float>(percent) / static_cast<float>(kFullVolume); }

}  // namespace nova
