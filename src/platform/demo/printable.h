// Text that came from outside (a path, an argument, a token of a demo) as it may be shown
// in a one-line message: control characters and other bytes outside printable ASCII are
// written as \xHH, so a message can never be split or reach the terminal as a command.
#pragma once

#include <string>
#include <string_view>

namespace nova {

std::string printable(std::string_view text);

}  // namespace nova
