// Reading a demo file from disk: the whole file within a size limit, parsed, or a problem
// ready for a one-line message that names the file (escaped) and the reason.
#pragma once

#include <string>
#include <variant>

#include "platform/demo/demo_file.h"

namespace nova {

inline constexpr std::size_t kMaxDemoFileBytes = std::size_t{256} << 20;  // far beyond any game

// The script in the file, or what is wrong: missing, unreadable (with the system's
// reason), too large, malformed (line and token), or more than the memory can hold.
std::variant<DemoScript, std::string> loadDemoFile(const std::string& path);

// The file's text byte for byte, once it has been read and parsed as loadDemoFile does it;
// or the same problem.
struct DemoText {
    std::string text;
};
std::variant<DemoText, std::string> loadDemoText(const std::string& path);

}  // namespace nova
