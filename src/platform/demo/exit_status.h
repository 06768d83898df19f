// The program's exit statuses, one name each, for every way of running it: a headless
// run, a live one, the page and the modules' answers (seam/module_seam.h) alike.
#pragma once

namespace nova {

inline constexpr int kPlayedStatus = 0;          // played to its end (or the window closed)
inline constexpr int kLimitBrokenStatus = 1;     // a console or sound limit was broken
inline constexpr int kProblemStatus = 2;         // could not start: nothing was played or written
inline constexpr int kOutputLostStatus = 3;      // played, but the recording or standard output was lost
inline constexpr int kSignalStatusBase = 128;    // + N: ended by signal N

}  // namespace nova
