// Files the tests, tools and benchmarks read: any file whole, the committed demos in
// demos/, and a demo read and parsed.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/demo/demo_file.h"

namespace nova::support {

// The whole file, byte for byte; empty when it cannot be read.
inline std::string readText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A committed demo in demos/.
inline std::filesystem::path committedDemo(std::string_view name) { return std::filesystem::path(NOVA_DEMO_DIR) / name; }

// Every committed demo, in the order of their names.
inline std::vector<std::filesystem::path> committedDemos() {
    std::vector<std::filesystem::path> demos;
    for (const auto& entry : std::filesystem::directory_iterator(NOVA_DEMO_DIR))
        if (entry.path().extension() == ".demo") demos.push_back(entry.path());
    std::sort(demos.begin(), demos.end());
    return demos;
}

// The demo file parsed; nothing when it cannot be read or is malformed.
inline std::optional<DemoScript> readDemo(const std::filesystem::path& path) {
    auto parsed = parseDemo(readText(path));
    if (auto* script = std::get_if<DemoScript>(&parsed)) return std::move(*script);
    return std::nullopt;
}

// The same demo with its speed key made "1" (the slowest, so the most frames a second):
// the title takes polls until one finds a digit 1-9, so the first such press is the
// speed key.
inline DemoScript atSpeedKeyOne(DemoScript script) {
    const auto key = std::find_if(script.presses.begin(), script.presses.end(),
                                  [](const KeyPress& press) { return press.code >= '1' && press.code <= '9'; });
    if (key != script.presses.end()) key->code = '1';
    return script;
}

}  // namespace nova::support
