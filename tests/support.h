// Helpers shared by the tests: a headless rig from a demo text or a committed demo, a
// phase played on it, a trace log, and the screen read back as text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/run_observer.h"
#include "console/services.h"
#include "game/game_state.h"
#include "game/phase.h"
#include "platform/demo/demo_file.h"
#include "platform/demo/headless.h"
#include "demo_files.h"

namespace nova::test {

inline std::unique_ptr<HeadlessRig> rigFor(std::string_view demo) {
    auto parsed = parseDemo(demo);
    if (const auto* error = std::get_if<DemoError>(&parsed)) {
        ADD_FAILURE() << "bad demo in test, line " << error->line << ": " << error->problem << " " << error->token;
        return std::make_unique<HeadlessRig>(DemoScript{});
    }
    return std::make_unique<HeadlessRig>(std::get<DemoScript>(std::move(parsed)));
}

// The text of a committed demo in demos/.
inline std::string demoText(const std::string& name) {
    const std::filesystem::path path = support::committedDemo(name);
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << "no demo " << name;
    return support::readText(path);
}

// `count` presses of the space bar as demo tokens, each after a blank: any key for a wait.
inline std::string keys(int count) {
    std::string demo;
    for (int i = 0; i < count; ++i) demo += " SPACE";
    return demo;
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

using PhaseProcedure = Phase (*)(GameState&, Services&);

// The phase `run` returns, or nothing when the demo's keys run out first (any other end
// of the run is a failure).
inline std::optional<Phase> playPhase(PhaseProcedure run, GameState& game, HeadlessRig& rig) {
    std::optional<Phase> next;
    const EndReason end = runUntilEnd([&] { next = run(game, rig.services()); });
    if (!next) {
        EXPECT_EQ(end, EndReason::keys);
    }
    return next;
}

// A rig whose demo's time of day seeds the draws (the General's battle and its parts),
// with the run's trace written down and the game state the phase under test plays.
struct SeededRig {
    explicit SeededRig(std::string_view demo) : rig(rigFor(demo)) {
        rig->services().pacing.seedFromClock();
        rig->setObserver(&trace);
    }
    std::string text(int row, int column, int length) const { return screenText(rig->console(), row, column, length); }

    std::unique_ptr<HeadlessRig> rig;
    GameState game;
    TraceLog trace;
};

// How often `line` stands among `lines`.
inline int count(const std::vector<std::string>& lines, std::string_view line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

}  // namespace nova::test
