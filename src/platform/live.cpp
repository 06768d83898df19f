#include "platform/live.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>

#include <ctime>
#include <optional>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/pacing.h"
#include "console/run_end.h"
#include "console/services.h"
#include "console/sound.h"
#include "game/game_state.h"
#include "game/phase.h"
#include "platform/sdl_audio.h"
#include "platform/terminal.h"

namespace nova {

std::uint32_t realTimeOfDayTicks() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(now.tv_nsec) / 1e9;
    const auto ticks = static_cast<std::uint32_t>(seconds * 18.2064819336);
    return ticks > kMaxTimeOfDayTicks ? kMaxTimeOfDayTicks : ticks;
}

namespace {

// Real time; the time of day comes from the clock (written to the demo being recorded)
// or from the demo being watched.
class LiveClock : public Clock {
public:
    LiveClock(Terminal& terminal, const Console& console, DemoWriter* writer, DemoReader* reader)
        : terminal_(terminal), console_(console), writer_(writer), reader_(reader) {}

    std::uint32_t timeOfDayTicks() override {
        if (reader_ != nullptr) return reader_->readTimeOfDay();
        // Written first and read back, as a replay will read it.
        const std::string token = "@" + std::to_string(realTimeOfDayTicks());
        if (writer_ != nullptr) writer_->timeOfDay(*parseTimeToken(token));
        return *parseTimeToken(token);
    }
    std::chrono::nanoseconds now() override { return monotonicNow(); }
    void sleepUntil(std::chrono::nanoseconds deadline) override { terminal_.sleepUntil(deadline, console_); }

private:
    Terminal& terminal_;
    const Console& console_;
    DemoWriter* writer_;
    DemoReader* reader_;
};

// The player's keys, each poll's presses written to the demo and read back from it.
class TerminalKeySource : public KeySource {
public:
    TerminalKeySource(Terminal& terminal, const Console& console, Pacing& pacing, DemoWriter* writer)
        : terminal_(terminal), console_(console), pacing_(pacing), writer_(writer) {}

    void deliverPresses(Keyboard& keyboard) override {
        terminal_.present(console_);
        const std::string token = pollTokenText(terminal_.readPresses());
        if (writer_ != nullptr) writer_->poll(token);
        const auto presses = parsePollToken(token);
        for (const KeyPress& press : *presses) keyboard.press(press);
    }
    void waitBetweenPolls() override {
        terminal_.waitForInput(console_);
        pacing_.restart();
    }

private:
    Terminal& terminal_;
    const Console& console_;
    Pacing& pacing_;
    DemoWriter* writer_;
};

// A demo's presses; what the player types is ignored (Ctrl-C still ends the program).
class ReplayKeySource : public KeySource {
public:
    ReplayKeySource(Terminal& terminal, const Console& console, DemoReader& reader)
        : terminal_(terminal), console_(console), reader_(reader) {}

    void deliverPresses(Keyboard& keyboard) override {
        // A recorded key wait can be a long run of empty polls: show only what changed.
        if (console_.revision() != presentedRevision_ || ++pollsSincePresent_ >= 4096) {
            terminal_.present(console_);
            presentedRevision_ = console_.revision();
            pollsSincePresent_ = 0;
        }
        terminal_.readPresses();
        const std::vector<KeyPress>* presses = reader_.nextPoll();
        if (presses == nullptr) throw RunEnd{EndReason::keys};
        for (const KeyPress& press : *presses) keyboard.press(press);
    }

private:
    Terminal& terminal_;
    const Console& console_;
    DemoReader& reader_;
    std::uint64_t presentedRevision_ = ~0ULL;
    int pollsSincePresent_ = 0;
};

// The audio thread starts with the signals blocked that the terminal handles, so they
// always reach the game's thread and wake its waits at once.
std::unique_ptr<AudioOutput> openAudioWithoutSignals(Sound& sound, bool mute) {
    sigset_t blocked;
    sigset_t previous;
    sigemptyset(&blocked);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT}) sigaddset(&blocked, signal);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    auto audio = openAudio(sound, mute);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return audio;
}

int exitStatusOf(const RunEnd& end) {
    switch (end.reason) {
        case EndReason::keys:
        case EndReason::quit: return 0;
        case EndReason::error: return 1;
        case EndReason::interrupted: return 128 + end.signal;
    }
    return 1;
}

}  // namespace

int runLive(const LiveOptions& options) {
    Terminal terminal;
    if (const auto problem = terminal.open()) {
        std::fprintf(stderr, "nova-gate: %s\n", problem->c_str());
        return 2;
    }
    std::optional<DemoWriter> writer;
    if (options.recordTo != nullptr) {
        // The file was opened without truncating, so a failed start loses no old demo.
        if (ftruncate(fileno(options.recordTo), 0) != 0) {
            terminal.close(Console{});
            std::fprintf(stderr, "nova-gate: cannot write the demo file\n");
            return 2;
        }
        writer.emplace(options.recordTo);
    }
    std::optional<DemoReader> reader;
    if (options.replay != nullptr) reader.emplace(*options.replay);

    Console console;
    Keyboard keyboard(console);
    Sound sound(console);
    LiveClock clock(terminal, console, writer ? &*writer : nullptr, reader ? &*reader : nullptr);
    Pacing pacing(clock);
    TerminalKeySource typedKeys(terminal, console, pacing, writer ? &*writer : nullptr);
    std::optional<ReplayKeySource> demoKeys;
    if (reader) {
        demoKeys.emplace(terminal, console, *reader);
        keyboard.attach(*demoKeys);
    } else {
        keyboard.attach(typedKeys);
    }
    Services services{console, keyboard, sound, clock, pacing};
    // While the game waits for the player of tones, the screen stays alive and Ctrl-C works.
    sound.setWaitHook([&] {
        terminal.present(console);
        terminal.throwIfStopped();
    });
    sound.setWaitEndedHook([&] { pacing.restart(); });
    const std::unique_ptr<AudioOutput> audio = openAudioWithoutSignals(sound, options.mute);

    GameState game;
    RunEnd end{EndReason::quit};
    try {
        playGame(game, services);
    } catch (const RunEnd& stop) {
        end = stop;
    }
    if (end.reason != EndReason::interrupted) {
        try {
            terminal.present(console);
            sound.drain();
        } catch (const RunEnd& stop) {
            end = stop;
        }
    }
    audio->close();
    terminal.close(console);
    if (writer) writer->finish();
    return exitStatusOf(end);
}

}  // namespace nova
