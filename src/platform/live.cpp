#include "platform/live.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/pacing.h"
#include "console/run_end.h"
#include "console/services.h"
#include "console/run_observer.h"
#include "console/sound.h"
#include "game/game_state.h"
#include "game/phase.h"
#include "platform/headless.h"
#include "platform/real_clock.h"
#include "platform/recording.h"

namespace nova {

namespace {

// The game's time against the real clock: equal at the standard pace, stretched or
// shrunk by --pace. Both count from the start of the run.
class PacedTime {
public:
    PacedTime(int percent, std::chrono::nanoseconds start) : percent_(percent), start_(start) {}
    std::chrono::nanoseconds game(std::chrono::nanoseconds real) const { return start_ + (real - start_) * 100 / percent_; }
    std::chrono::nanoseconds real(std::chrono::nanoseconds game) const { return start_ + (game - start_) * percent_ / 100; }

private:
    std::int64_t percent_;
    std::chrono::nanoseconds start_;
};

// Counts the pauses the game starts after each poll: where an interrupted recording was
// cut, and where a watched recording that was cut must end.
class PauseCount final : public RunObserver {
public:
    void paused(int) override {
        ++sincePoll;
        if (reader != nullptr && reader->pauseEndsRun()) throw RunEnd{EndReason::keys};  // see run_end.h
    }
    std::uint32_t sincePoll = 0;
    DemoReader* reader = nullptr;
};

// A watched demo recorded before waits were noted holds each wait for the player this long.
constexpr std::chrono::milliseconds kDefaultWaitHold{1000};

// One live run: the services, the front-end they reach the person through, and the
// person's input between the game's polls.
class LiveRun final : public Clock, public KeySource {
public:
    LiveRun(FrontEnd& frontEnd, const LiveOptions& options)
        : frontEnd_(frontEnd), options_(options), writer_(options.recording ? &options.recording->writer() : nullptr),
          realNow_(options.realNow ? options.realNow : monotonicNow), time_(options.pacePercent, realNow_()) {
        if (options.replay != nullptr) {
            reader_.emplace(*options.replay);
            pauses_.reader = &*reader_;
            demoKeys_.emplace(*reader_);
            demoKeys_->beforePoll = [this] { showReplay(); };
            demoKeys_->betweenPolls = [this] { holdRecordedWait(); };
            keyboard_.attach(*demoKeys_);
            waitsRecorded_ = recordsWaits(*options.replay);
        } else {
            keyboard_.attach(*this);
        }
        if (options.speedKey != 0) typed_.push_back(KeyPress::character(static_cast<std::uint8_t>('0' + options.speedKey)));
        pacing_.setObserver(&pauses_);
        sound_.setWaitEndedHook([this] { pacing_.restart(); });
        audio_ = options.openAudio ? options.openAudio(sound_, *this, options.mute)
                                   : openSilentAudio(sound_, *this, "no sound card");
    }

    RunEnd play();
    const Console& console() const { return console_; }
    std::uint32_t pausesSinceLastPoll() const { return pauses_.sincePoll; }

    // Clock: real time, and the time of day from the clock (written to the recording) or
    // from the demo being watched.
    std::uint32_t timeOfDayTicks() override;
    std::chrono::nanoseconds now() override { return time_.game(realNow_()); }
    void sleepUntil(std::chrono::nanoseconds deadline) override;

    // KeySource: the person's keys, each poll's presses written to the demo and read back.
    void deliverPresses(Keyboard& keyboard) override;
    void waitBetweenPolls() override;

private:
    void takeInput();
    void holdPaused();
    void showReplay();
    void holdRecordedWait();
    static bool recordsWaits(const DemoScript& script);

    FrontEnd& frontEnd_;
    const LiveOptions& options_;
    DemoWriter* writer_;
    std::optional<DemoReader> reader_;
    std::optional<DemoKeySource> demoKeys_;
    Console console_;
    Keyboard keyboard_{console_};
    Sound sound_{console_};
    Pacing pacing_{*this};
    Services services_{console_, keyboard_, sound_, *this, pacing_};
    std::unique_ptr<AudioOutput> audio_;
    std::function<std::chrono::nanoseconds()> realNow_;
    PacedTime time_;
    PauseCount pauses_;
    bool waitsRecorded_ = false;
    std::uint64_t pollsShown_ = 0;
    std::uint64_t lastPollOfWait_ = ~0ULL - 1;  // the poll after which the replay last waited
    std::optional<std::chrono::nanoseconds> waitStart_;  // of the player's wait going on
    std::vector<KeyPress> typed_;  // pressed since the last poll
    std::uint64_t presentedRevision_ = ~0ULL;
    int pollsSincePresent_ = 0;
};

RunEnd LiveRun::play() {
    GameState game;
    RunEnd end{EndReason::quit};
    try {
        playGame(game, services_);
    } catch (const RunEnd& stop) {  // the one way out of the phases; see run_end.h
        end = stop;
    }
    if (end.reason != EndReason::interrupted) {
        try {
            frontEnd_.present(console_);
            sound_.drain();
        } catch (const RunEnd& stop) {
            end = stop;
        }
    }
    audio_->close();
    return end;
}

std::uint32_t LiveRun::timeOfDayTicks() {
    if (reader_) return reader_->readTimeOfDay();
    // Written first and read back, as a replay will read it.
    const std::string token = "@" + std::to_string(realTimeOfDayTicks());
    if (writer_ != nullptr) writer_->timeOfDay(*parseTimeToken(token));
    return *parseTimeToken(token);
}

void LiveRun::sleepUntil(std::chrono::nanoseconds deadline) {
    const auto realDeadline = time_.real(deadline);
    for (;;) {
        frontEnd_.present(console_);
        takeInput();
        if (realNow_() >= realDeadline) return;
        frontEnd_.waitUntil(console_, realDeadline);
    }
}

void LiveRun::deliverPresses(Keyboard& keyboard) {
    frontEnd_.present(console_);
    takeInput();
    pauses_.sincePoll = 0;
    const std::string token = pollTokenText(typed_);
    typed_.clear();
    if (writer_ != nullptr && waitStart_ && token != ".") {
        // How long the player looked at this screen, so a replay can show it as long.
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(realNow_() - *waitStart_);
        writer_->wait(static_cast<std::uint32_t>(std::min<std::int64_t>(waited.count(), kMaxWaitMilliseconds)));
    }
    if (token != ".") waitStart_.reset();
    if (writer_ != nullptr) writer_->poll(token);
    const auto presses = parsePollToken(token);
    for (const KeyPress& press : *presses) keyboard.press(press);
}

void LiveRun::waitBetweenPolls() {
    if (!waitStart_) waitStart_ = realNow_();
    if (typed_.empty()) {
        frontEnd_.waitUntil(console_, std::nullopt);
        takeInput();
    }
    pacing_.restart();
}

// What the person did since the last look: keys for the game, controls for the runner.
void LiveRun::takeInput() {
    FrontEndInput input = frontEnd_.readInput();
    if (input.interruptSignal != 0) throw RunEnd{EndReason::interrupted, input.interruptSignal};
    if (input.resumed) pacing_.restart();  // the time the program stood still is not made up
    if (!reader_) typed_.insert(typed_.end(), input.presses.begin(), input.presses.end());
    for (const Control control : input.controls) {
        if (control == Control::pause) holdPaused();
    }
}

// The game stands still, its screen stays, the sound stops; nothing of it reaches the demo.
void LiveRun::holdPaused() {
    audio_->setPaused(true);
    frontEnd_.showStatus("PAUSED - the pause key goes on");
    for (bool paused = true; paused;) {
        frontEnd_.waitUntil(console_, std::nullopt);
        const FrontEndInput input = frontEnd_.readInput();
        if (input.interruptSignal != 0) {
            frontEnd_.showStatus("");
            throw RunEnd{EndReason::interrupted, input.interruptSignal};
        }
        for (const Control control : input.controls) paused = paused && control != Control::pause;
    }
    frontEnd_.showStatus("");
    audio_->setPaused(false);
    pacing_.restart();
}

// A watched demo holds the screen of a wait for the player as long as the player looked at it.
// One recorded before waits were noted holds the first empty poll of each wait a while.
void LiveRun::holdRecordedWait() {
    const bool waitGoesOn = lastPollOfWait_ + 1 == pollsShown_;
    lastPollOfWait_ = pollsShown_;
    std::chrono::nanoseconds hold{0};
    if (const auto recorded = reader_->waitBeforeNextPoll()) {
        hold = std::chrono::milliseconds(*recorded);
    } else if (!waitsRecorded_ && !waitGoesOn) {
        hold = kDefaultWaitHold;
    }
    if (hold == std::chrono::nanoseconds::zero()) return;
    frontEnd_.present(console_);
    sleepUntil(now() + hold);
    pacing_.restart();
}

bool LiveRun::recordsWaits(const DemoScript& script) {
    return std::any_of(script.items.begin(), script.items.end(),
                       [](const DemoItem& item) { return item.kind == DemoItem::Kind::wait; });
}

// A watched demo: typed keys are not the game's; a recorded key wait can be a long run of
// empty polls, so only what changed is shown.
void LiveRun::showReplay() {
    ++pollsShown_;
    if (console_.revision() != presentedRevision_ || ++pollsSincePresent_ >= 4096) {
        frontEnd_.present(console_);
        presentedRevision_ = console_.revision();
        pollsSincePresent_ = 0;
    }
    takeInput();
}

int exitStatusOf(const RunEnd& end) {
    switch (end.reason) {
        case EndReason::keys:
        case EndReason::quit: return 0;
        case EndReason::error: return 1;
        case EndReason::interrupted: return kSignalStatusBase + end.signal;
    }
    return 1;
}

constexpr int kRecordingFailed = 3;

void report(const std::string& problem) { std::fprintf(stderr, "nova-gate: %s\n", problem.c_str()); }

}  // namespace

int runLive(FrontEnd& frontEnd, const LiveOptions& options) {
    if (const auto problem = frontEnd.open()) {
        if (options.recording != nullptr) options.recording->abandon();
        report(*problem);
        return 2;
    }
    if (options.recording != nullptr) {
        if (const auto problem = options.recording->start()) {
            frontEnd.close(nullptr);
            options.recording->abandon();
            report(*problem);
            return 2;
        }
    }
    std::optional<LiveRun> run;
    run.emplace(frontEnd, options);
    const RunEnd end = run->play();
    frontEnd.close(&run->console());
    int status = exitStatusOf(end);
    if (options.recording != nullptr) {
        std::optional<std::uint32_t> cut;
        if (end.reason == EndReason::interrupted) cut = run->pausesSinceLastPoll();
        if (const auto problem = options.recording->finish(cut)) {
            report(*problem);
            if (status == 0) status = kRecordingFailed;
        }
    }
    return status;
}

}  // namespace nova
