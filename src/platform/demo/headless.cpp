/*
 * Plays the game from a demo script on virtual time and writes what happened as text. HeadlessRig
 * wires the services together: the game's polls take tokens from the demo reader, and its sleeps
 * become spans that the clock hands to its listeners, the sound first. A run ends when playGame
 * returns or when a RunEnd exception unwinds it, thrown here by the key source, the cut watch or a
 * poll watcher.
 */
#include "platform/demo/headless.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "console/cp437.h"
#include "console/run_observer.h"
#include "game/game_state.h"
#include "loop/phase_loop.h"

namespace nova {

// A deadline already past gives a span of zero, so time never runs backwards: at 500 ms, a
// deadline of 300 ms passes 0, not -200.
void VirtualClock::sleepUntil(std::chrono::nanoseconds deadline) {
    pass(std::max(deadline - now_, std::chrono::nanoseconds::zero()));
}

void VirtualClock::pass(std::chrono::nanoseconds span) {
    now_ += span;
    // The time has moved first, so a listener that asks now() sees the end of the span. None may
    // call listen() from here: growing the vector would invalidate this loop.
    for (const Listener& listener : listeners_) listener(span);
}

void DemoKeySource::deliverPresses(Keyboard& keyboard) {
    if (beforePoll) beforePoll();
    const std::vector<KeyPress>* presses = reader_.nextPoll();
    // The demo is used up: the exception unwinds the phases, which hold no resources and
    // stay plain sequential code without a check after every poll.
    if (presses == nullptr) throw RunEnd{EndReason::keys};
    // Runs before any press of this poll reaches the keyboard, so a watcher that throws, as
    // screenAtPoll's does, keeps them out.
    if (onPoll) onPoll(++polls_);
    for (const KeyPress& press : *presses) keyboard.press(press);
}

HeadlessRig::HeadlessRig(DemoScript script) : script_(std::move(script)) {
    keyboard_.attach(keys_);
    // The cut watch stays the pacing's observer for good, so a demo's cut ends the run even with
    // no other observer set.
    pacing_.setObserver(&cutPause_);
    clock_.listen([this](std::chrono::nanoseconds span) { sound_.passTime(span); });
}

void HeadlessRig::playSoundThrough(VirtualClock::Listener render) {
    // Added after the constructor's listener, so the sound has passed each span before `render`
    // hears of it.
    clock_.listen(std::move(render));
    sound_.runOnAudioStream(clock_);
    sound_.setWaitEndedHook([this] { pacing_.restart(); });
}

EndReason HeadlessRig::play() {
    GameState game;
    EndReason reason = EndReason::quit;
    // A run ends here when the services end it from outside the game's rules; the phases
    // it unwinds hold nothing that needs releasing.
    try {
        playGame(game, services_);
    } catch (const RunEnd& end) {
        reason = end.reason;
    }
    sound_.drain();
    return reason;
}

void HeadlessRig::runAsWatched() {
    sound_.runOnClock(clock_);
    sound_.setWaitEndedHook([this] { pacing_.restart(); });
    holdWaitsAsWatched();
}

void HeadlessRig::holdWaitsAsWatched() {
    // The two key hooks set below replace any set through keys() before.
    holds_.emplace(script_);
    keys_.beforePoll = [this] { holds_->polled(); };
    keys_.betweenPolls = [this] {
        const std::chrono::nanoseconds hold = holds_->between(reader_);
        if (hold <= std::chrono::nanoseconds::zero()) return;
        clock_.pass(hold);
        pacing_.restart();
    };
}

void CutPauseWatch::seeded(std::uint32_t state) {
    if (next != nullptr) next->seeded(state);
}

void CutPauseWatch::paused(int units) {
    // The observer hears of the pause first, so a trace still gets its line, and a dump its
    // screen, for the pause the run is cut at.
    if (next != nullptr) next->paused(units);
    if (reader_.pauseEndsRun()) throw RunEnd{EndReason::keys};
}

void CutPauseWatch::toneRequested(int frequency, double ticks) {
    if (next != nullptr) next->toneRequested(frequency, ticks);
}

void CutPauseWatch::beeped() {
    if (next != nullptr) next->beeped();
}

void CutPauseWatch::musicPlayed(std::string_view music) {
    if (next != nullptr) next->musicPlayed(music);
}

void HeadlessRig::setObserver(RunObserver* observer) {
    // Chained behind the cut watch rather than put in its place, which would lose the cut.
    cutPause_.next = observer;
    sound_.setObserver(observer);
}

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

}  // namespace

std::string screenDump(const Console& console) {
    std::string out = "screen\n";
    for (int row = 1; row <= Console::kRows; ++row) {
        for (int column = 1; column <= Console::kColumns; ++column) out += cp437ToUtf8(console.cell(row, column).glyph);
        out += '\n';
    }
    out += "attributes\n";
    for (int row = 1; row <= Console::kRows; ++row) {
        for (int column = 1; column <= Console::kColumns; ++column) {
            const std::uint8_t attribute = console.cell(row, column).attribute;
            out += kHexDigits[attribute >> 4];
            out += kHexDigits[attribute & 0x0F];
        }
        out += '\n';
    }
    return out;
}

std::string_view endReasonName(EndReason reason) {
    switch (reason) {
        case EndReason::keys: return "keys";
        case EndReason::quit: return "quit";
        case EndReason::error: return "error";
        case EndReason::interrupted: return "interrupted";
    }
    return "error";
}

namespace {

// 16 lower-case hex digits. Written at every pause of a traced run: no printf.
std::string hex64(std::uint64_t value) {
    std::string text(16, '0');
    // Fills from the right, low digit first: 0x1f writes f, then 1, and the other fourteen stay 0.
    for (auto digit = text.rbegin(); digit != text.rend(); ++digit, value >>= 4) *digit = kHexDigits[value & 0x0F];
    return text;
}

// Writes trace lines and screen dumps as the run goes. Attached only when either is
// asked for, and builds a line (the screen hash above all) only for a trace.
class TraceWriter : public RunObserver {
public:
    TraceWriter(const Console& console, HeadlessOptions options, const TextSink& out)
        : console_(console), options_(options), out_(out) {}

    void seeded(std::uint32_t state) override {
        if (!options_.trace) return;
        char text[32];
        std::snprintf(text, sizeof text, "seed %08" PRIx32 "\n", state);
        out_(text);
    }
    void paused(int units) override {
        if (options_.trace) out_("pause " + std::to_string(units) + " " + hex64(console_.hash()) + "\n");
        if (options_.dump) out_(screenDump(console_));
    }
    void toneRequested(int frequency, double ticks) override {
        if (!options_.trace) return;
        // The fraction of a tick is cut off: 2.75 is written as 2.
        out_("tone " + std::to_string(frequency) + " " + std::to_string(static_cast<long long>(ticks)) + "\n");
    }
    void beeped() override {
        if (options_.trace) out_("beep\n");
    }
    void musicPlayed(std::string_view music) override {
        if (options_.trace) out_("music \"" + std::string(music) + "\"\n");
    }

private:
    const Console& console_;
    HeadlessOptions options_;
    const TextSink& out_;
};

}  // namespace

EndReason runHeadless(DemoScript script, HeadlessOptions options, const TextSink& out) {
    HeadlessRig rig(std::move(script));
    TraceWriter writer(rig.console(), options, out);
    if (options.trace || options.dump) rig.setObserver(&writer);
    for (HeadlessSink* sink : options.sinks) sink->started(rig);
    const EndReason reason = rig.play();
    for (HeadlessSink* sink : options.sinks) sink->ended(rig);
    if (options.trace) out("end " + std::string(endReasonName(reason)) + " " + hex64(rig.console().hash()) + "\n");
    out(screenDump(rig.console()));
    return reason;
}

ScreenAtPoll screenAtPoll(DemoScript script, std::uint64_t poll) {
    HeadlessRig rig(std::move(script));
    ScreenAtPoll result;
    rig.setPollWatcher([&](std::uint64_t number) {
        result.pollsMade = number;
        // With `poll` 3, calls 1 and 2 return here, and the third copies the screen and stops the
        // run. Numbers start at 1, so 0 acts as 1.
        if (number < poll) return;
        result.screen = rig.console();
        throw RunEnd{EndReason::keys};  // nothing after this poll can change the picture
    });
    GameState game;
    // A script that runs out early lands in the same catch, leaving `screen` empty and `pollsMade`
    // at the last poll that took a token.
    try {
        playGame(game, rig.services());
    } catch (const RunEnd&) {
    }
    return result;
}

}  // namespace nova
