// Helpers shared by the tests: a headless rig from a demo text, a trace log, and the
// screen read back as text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/run_observer.h"
#include "platform/demo_file.h"
#include "platform/headless.h"

namespace nova::test {

inline std::unique_ptr<HeadlessRig> rigFor(std::string_view demo) {
    auto parsed = parseDemo(demo);
    if (const auto* error = std::get_if<DemoError>(&parsed)) {
        ADD_FAILURE() << "bad demo in test, line " << error->line << ": " << error->problem << " " << error->token;
        return std::make_unique<HeadlessRig>(DemoScript{});
    }
    return std::make_unique<HeadlessRig>(std::get<DemoScript>(std::move(parsed)));
}

// Every event of a run, as the trace writes it (without screen hashes).
struct TraceLog : RunObserver {
    std::vector<std::string> lines;
    void seeded(std::uint32_t state) override {
        char text[16];
        std::snprintf(text, sizeof text, "seed %08x", state);
        lines.emplace_back(text);
    }
    void paused(int units) override { lines.push_back("pause " + std::to_string(units)); }
    void toneRequested(int frequency, double ticks) override {
        lines.push_back("tone " + std::to_string(frequency) + " " + std::to_string(static_cast<long long>(ticks)));
    }
    void beeped() override { lines.emplace_back("beep"); }
    void musicPlayed(std::string_view music) override { lines.push_back("music \"" + std::string(music) + "\""); }
};

// `length` cells from (row, column) as UTF-8.
inline std::string screenText(const Console& console, int row, int column, int length) {
    std::string text;
    for (int c = column; c < column + length; ++c) text += cp437ToUtf8(console.cell(row, c).glyph);
    return text;
}

// The attribute byte of every cell in the span, when they all share one; -1 otherwise.
inline int spanAttribute(const Console& console, int row, int column, int length) {
    const int first = console.cell(row, column).attribute;
    for (int c = column; c < column + length; ++c)
        if (console.cell(row, c).attribute != first) return -1;
    return first;
}

inline int attributeOf(int foreground, int background) {
    return (foreground & 15) + 16 * (background & 7) + (foreground >= 16 ? 128 : 0);
}

// Runs `body` until the services end the run; returns how it ended.
template <typename Body>
EndReason runUntilEnd(Body&& body) {
    try {
        body();
    } catch (const RunEnd& end) {
        return end.reason;
    }
    return EndReason::quit;
}

}  // namespace nova::test
