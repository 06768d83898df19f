#include "platform/live/live.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/pacing.h"
#include "console/run_end.h"
#include "console/services.h"
#include "console/run_observer.h"
#include "console/sound.h"
#include "game/game_state.h"
#include "loop/phase_loop.h"
#include "platform/demo/headless.h"
#include "platform/live/real_clock.h"
#include "platform/demo/recording.h"
#include "platform/demo/replay_controls.h"

namespace nova {

namespace {

// The game's time against the real clock: equal at the standard pace, stretched or
// shrunk by --pace and by a watcher's speed. A change of rate takes effect from now on.
class PacedTime {
public:
    PacedTime(int pacePercent, std::chrono::nanoseconds realNow)
        : pacePercent_(pacePercent), anchorReal_(realNow), anchorGame_(realNow) {}
    std::chrono::nanoseconds game(std::chrono::nanoseconds real) const {
        return anchorGame_ + (real - anchorReal_) * kPercent * speed_.times / (pacePercent_ * speed_.per);
    }
    std::chrono::nanoseconds gameSpan(std::chrono::nanoseconds real) const {
        return real * kPercent * speed_.times / (pacePercent_ * speed_.per);
    }
    std::chrono::nanoseconds real(std::chrono::nanoseconds game) const {
        return anchorReal_ + (game - anchorGame_) * pacePercent_ * speed_.per / (kPercent * speed_.times);
    }
    void setSpeed(ReplaySpeed speed, std::chrono::nanoseconds realNow) {
        anchorGame_ = game(realNow);
        anchorReal_ = realNow;
        speed_ = speed;
    }

private:
    static constexpr std::int64_t kPercent = 100;
    std::int64_t pacePercent_;
    ReplaySpeed speed_;
    std::chrono::nanoseconds anchorReal_;
    std::chrono::nanoseconds anchorGame_;
};

// Counts the pauses the game starts after each poll: where an interrupted recording was
// cut, and where a watched recording that was cut must end.
class PauseCount final : public RunObserver {
public:
    void paused(int) override {
        ++sincePoll;
        if (reader != nullptr && reader->pauseEndsRun()) throw RunEnd{EndReason::keys};  // see run_end.h
        if (started) started();
    }
    std::uint32_t sincePoll = 0;
    DemoReader* reader = nullptr;
    std::function<void()> started;  // told of each pause as it starts
};

// The sound's clock: the game's time as its pace has it, the time of the run's cast and
// WAV file. It stands where the pace stands while the game draws (a picture held for a
// frame included) and moves on only at the deadlines of the sound's waits, which are slept
// to as the pace's are: lateness before a wait is made up in it, a late wake-up does not
// move the deadline on, and the pace goes on from where the wait was due to end.
class SoundClock final : public Clock {
public:
    SoundClock(Clock& run, Pacing& pacing) : run_(run), pacing_(pacing) {}
    std::uint32_t timeOfDayTicks() override { return run_.timeOfDayTicks(); }
    std::chrono::nanoseconds now() override { return reached_.value_or(pacing_.paceNow()); }
    void sleepUntil(std::chrono::nanoseconds deadline) override {
        restarted_ = false;
        run_.sleepUntil(deadline);
        reached_ = restarted_ ? run_.now() : deadline;
    }
    // Where the wait just ended was due to end, if it slept.
    std::optional<std::chrono::nanoseconds> takeDueEnd() { return std::exchange(reached_, std::nullopt); }
    // The pace started afresh (after a stop), maybe in the middle of a wait: nothing before
    // is made up, not even by the wait.
    void restarted() {
        restarted_ = true;
        if (reached_) reached_ = run_.now();
    }

private:
    Clock& run_;
    Pacing& pacing_;
    std::optional<std::chrono::nanoseconds> reached_;  // in a wait: the deadline its last sleep reached
    bool restarted_ = false;
};

// The end the person asked for: a signal's, or a normal one for a closed window. Either way
// the run is interrupted, and its recording cut at the screen on show.
std::optional<RunEnd> endAskedIn(const FrontEndInput& input) {
    if (input.interruptSignal != 0) return RunEnd{EndReason::interrupted, input.interruptSignal};
    if (input.closed) return RunEnd{EndReason::interrupted};
    return std::nullopt;
}

// How often a watched replay's position is told at most: each telling is a write.
constexpr std::chrono::milliseconds kStatusInterval{250};

// One live run: the services, the front-end they reach the person through, and the
// person's input between the game's polls.
class LiveRun final : public Clock, public KeySource {
public:
    LiveRun(FrontEnd& frontEnd, const LiveOptions& options)
        : frontEnd_(frontEnd), writer_(options.recording ? &options.recording->writer() : nullptr),
          realNow_(options.realNow ? options.realNow : monotonicNow), time_(options.pacePercent, realNow_()) {
        if (options.replay != nullptr) {
            reader_.emplace(*options.replay);
            pauses_.reader = &*reader_;
            demoKeys_.emplace(*reader_);
            demoKeys_->beforePoll = [this] { showReplay(); };
            demoKeys_->betweenPolls = [this] { holdRecordedWait(); };
            keyboard_.attach(*demoKeys_);
            holds_.emplace(*options.replay);
            polls_ = pollsIn(*options.replay);
            length_ = replayLength(*options.replay);
        } else {
            keyboard_.attach(*this);
        }
        started_ = now();
        pacing_.restart();  // from here: a picture held before the first pause is made up too
        if (options.holdInstants) console_.watchUnshownLoss([this] { holdUnshownPicture(); });
        if (options.speedKey != 0) typed_.push_back(KeyPress::character(static_cast<std::uint8_t>('0' + options.speedKey)));
        pacing_.setObserver(&pauses_);
        pauses_.started = [this] { reachedPauseOrPoll(); };
        sound_.setWaitEndedHook([this] { paceAfterSoundWait(); });
        audio_ = options.openAudio ? options.openAudio(sound_, soundClock_, options.mute)
                                   : openSilentAudio(sound_, soundClock_, "no sound card");
    }

    RunEnd play();
    const Console& console() const { return console_; }
    std::uint32_t pausesSinceLastPoll() const { return pauses_.sincePoll; }

    // Clock: real time, and the time of day from the clock (written to the recording) or
    // from the demo being watched.
    std::uint32_t timeOfDayTicks() override;
    std::chrono::nanoseconds now() override { return time_.game(realNow_()) + skipped_; }
    void sleepUntil(std::chrono::nanoseconds deadline) override;

    // KeySource: the person's keys, each poll's presses written to the demo and read back.
    void deliverPresses(Keyboard& keyboard) override;
    void waitBetweenPolls() override;

private:
    // Everything drawn is shown, once a picture held for a frame has had its time.
    void show() {
        waitForHeldPicture();
        frontEnd_.present(console_);
        console_.markShown();
    }
    void waitForHeldPicture();
    void holdUnshownPicture();
    void paceAfterSoundWait();
    void restartPace();
    void takeInput();
    void reachedPauseOrPoll();
    bool atPauseOrPoll() const { return console_.revision() == pauseOrPollRevision_; }
    void endAtPauseOrPoll(const RunEnd& end);
    void pauseAtPauseOrPoll();
    [[noreturn]] void endHere();
    void showWhereTheGameStands();
    void holdPaused();
    void showReplay();
    void holdRecordedWait();
    void obey(ViewerRequest request);
    [[noreturn]] void quitReplay() {
        viewerQuit_ = true;
        throw RunEnd{EndReason::quit};  // see run_end.h
    }
    void holdForViewer();
    void changeSpeed(int step);
    void tellPosition(bool now);

    FrontEnd& frontEnd_;
    DemoWriter* writer_;
    std::optional<DemoReader> reader_;
    std::optional<DemoKeySource> demoKeys_;
    Console console_;
    Keyboard keyboard_{console_};
    Sound sound_{console_};
    Pacing pacing_{*this};
    SoundClock soundClock_{*this, pacing_};
    Services services_{console_, keyboard_, sound_, *this, pacing_};
    std::unique_ptr<AudioOutput> audio_;
    std::function<std::chrono::nanoseconds()> realNow_;
    PacedTime time_;
    PauseCount pauses_;
    // A watched demo: its holds at the player's waits, its size, and the viewer's controls.
    std::optional<WaitHolds> holds_;
    std::uint64_t polls_ = 0;
    std::uint64_t pollsShown_ = 0;
    std::chrono::nanoseconds length_{0};
    std::size_t speed_ = kRealSpeed;
    bool viewerPaused_ = false;
    bool viewerQuit_ = false;
    bool stepping_ = false;  // paused again at the next poll
    bool skipping_ = false;  // no waiting until the next wait for the player
    std::optional<std::chrono::nanoseconds> toldAt_;
    std::chrono::nanoseconds started_{0};    // the game's time when the run began
    std::chrono::nanoseconds skipped_{0};    // game time run through without waiting
    std::chrono::nanoseconds stoodStill_{0};  // game time spent paused or stopped
    std::optional<std::chrono::nanoseconds> standingSince_;  // while the viewer holds the game
    std::optional<std::chrono::nanoseconds> heldUntil_;      // a picture held for a frame stays till then
    std::optional<std::chrono::nanoseconds> waitStart_;  // of the player's wait going on
    std::vector<KeyPress> typed_;  // pressed since the last poll
    // The person's end or pause, asked for in the middle of a drawing: both wait for the
    // game's next pause or poll.
    std::uint64_t pauseOrPollRevision_ = ~0ULL;  // the console's revision at the last of them
    std::optional<RunEnd> endAsked_;  // by the person, taking effect at the next pause or poll
    bool pauseAsked_ = false;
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
    // A viewer who quits wants out now, not after the queued sound.
    if (end.reason != EndReason::interrupted && !viewerQuit_) {
        try {
            show();
            sound_.drain();
        } catch (const RunEnd& stop) {
            end = stop;
        }
    }
    if (endAsked_ && end.reason != EndReason::interrupted) {  // the game ended first
        showWhereTheGameStands();
        end = *endAsked_;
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
    for (;;) {
        if (endAsked_) return;  // on to the next pause or poll at once
        if (skipping_) {
            skipped_ += std::max(deadline - now(), std::chrono::nanoseconds::zero());
            return;
        }
        show();
        takeInput();
        const auto realDeadline = time_.real(deadline - skipped_);  // the viewer may change the speed meanwhile
        if (realNow_() >= realDeadline) return;
        frontEnd_.waitUntil(console_, realDeadline);
    }
}

void LiveRun::deliverPresses(Keyboard& keyboard) {
    // The poll has begun: a run interrupted from here on is cut at this poll, whose screen
    // is the one on show.
    pauses_.sincePoll = 0;
    reachedPauseOrPoll();
    show();
    takeInput();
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
    restartPace();
}

// However late the run is, a picture held for a frame is seen for half of it at least;
// the rest of the lateness is made up after it.
constexpr std::chrono::nanoseconds kLeastHeld = std::chrono::nanoseconds(kInstantHold) / 2;

// A picture about to go unseen (drawn and wiped with no time between) is shown now and
// stays until a display frame has passed: the next showing waits for that. The time comes
// out of the pauses and sound waits after it, which sleep to absolute deadlines and make it
// up however much it comes to (a fast game's flashes follow each other closely), so the
// game's pace stays the same. The frame is counted as the pace counts it, from where the
// game stands or from the end of the frame held before it, so frames held one after
// another do not each add their late wake-up.
void LiveRun::holdUnshownPicture() {
    show();
    if (skipping_ || endAsked_ || pauseAsked_) return;
    const auto dueEnd = time_.real(pacing_.owe(time_.gameSpan(kInstantHold)) - skipped_);
    heldUntil_ = std::max(dueEnd, realNow_() + kLeastHeld);
}

// A tune or a full queue the game waited for: the pace goes on from where the wait was due
// to end, so what was late before it, and its own late wake-up, are still made up.
void LiveRun::paceAfterSoundWait() {
    if (const auto dueEnd = soundClock_.takeDueEnd()) {
        pacing_.goOnFrom(*dueEnd);
    } else {
        pacing_.restart();
    }
}

// After a stop nobody scheduled: what stood still is not made up.
void LiveRun::restartPace() {
    pacing_.restart();
    soundClock_.restarted();
}

void LiveRun::waitForHeldPicture() {
    while (heldUntil_ && realNow_() < *heldUntil_ && !endAsked_ && !pauseAsked_) {
        frontEnd_.waitUntil(console_, *heldUntil_);
        takeInput();
    }
    heldUntil_.reset();
}

// What the person did since the last look: keys for the game, controls for the runner.
void LiveRun::takeInput() {
    FrontEndInput input = frontEnd_.readInput();
    if (const auto end = endAskedIn(input)) endAtPauseOrPoll(*end);
    if (input.resumed) {
        restartPace();  // the time the program stood still is not made up
        stoodStill_ += time_.gameSpan(input.stoodStill);  // nor counted as watched
    }
    if (reader_) {
        for (const KeyPress& key : input.presses) obey(viewerRequest(key));
    } else {
        typed_.insert(typed_.end(), input.presses.begin(), input.presses.end());
    }
    for (const Control control : input.controls) {
        if (control == Control::pause) pauseAtPauseOrPoll();
    }
}

// A recording cut by the person's end ends its replay at a pause or a poll, never in the
// middle of a drawing (a picture held for a frame, a tune in between): so the run ends
// there too, and the screen left on show is the one its recording replays to. Asked in
// the middle of a drawing, the game first runs on to its next pause or poll without
// waiting; a pause asked while a picture is held waits for it as well, at the game's pace.
void LiveRun::reachedPauseOrPoll() {
    pauseOrPollRevision_ = console_.revision();
    if (endAsked_) endHere();
    if (std::exchange(pauseAsked_, false)) holdPaused();
}

void LiveRun::endAtPauseOrPoll(const RunEnd& end) {
    endAsked_ = end;
    if (atPauseOrPoll()) endHere();
    audio_->setSilent(true);  // what is left of a tune is not waited for
}

// Elsewhere (a wait for the sound) the pause stops the game at once.
void LiveRun::pauseAtPauseOrPoll() {
    if (heldUntil_ && !atPauseOrPoll()) {
        pauseAsked_ = true;
        return;
    }
    showWhereTheGameStands();
    holdPaused();
}

void LiveRun::endHere() {
    showWhereTheGameStands();
    throw *endAsked_;  // see run_end.h
}

// A picture held for a frame gives way to the console as it stands.
void LiveRun::showWhereTheGameStands() {
    heldUntil_.reset();
    show();
}

// The game stands still, its screen stays, the sound stops; nothing of it reaches the demo.
void LiveRun::holdPaused() {
    const auto stoodFrom = now();
    audio_->setPaused(true);
    frontEnd_.showStatus("PAUSED - the pause key goes on");
    std::optional<RunEnd> asked;
    for (bool paused = true; paused && !asked;) {
        frontEnd_.waitUntil(console_, std::nullopt);
        const FrontEndInput input = frontEnd_.readInput();
        asked = endAskedIn(input);
        for (const Control control : input.controls) paused = paused && control != Control::pause;
    }
    frontEnd_.showStatus("");
    audio_->setPaused(false);
    stoodStill_ += now() - stoodFrom;
    restartPace();
    if (asked) endAtPauseOrPoll(*asked);
}

// A watched demo holds the screen of a wait for the player as long as the player looked at it.
void LiveRun::holdRecordedWait() {
    const auto hold = holds_->between(*reader_);
    if (skipping_) {
        skipping_ = false;  // here it is: the next screen that waits for the player
        restartPace();
    }
    if (hold == std::chrono::nanoseconds::zero()) return;
    // Counted from where the game stands in its pace, and the pace goes on from its end, so
    // neither a picture held for a frame before it nor a late wake-up adds to the run.
    const auto until = pacing_.paceNow() + hold;
    show();
    sleepUntil(until);
    pacing_.goOnFrom(until);
}

void LiveRun::obey(ViewerRequest request) {
    switch (request) {
        case ViewerRequest::none: return;
        case ViewerRequest::pauseOrGoOn: viewerPaused_ = !viewerPaused_; break;
        case ViewerRequest::slower: changeSpeed(-1); break;
        case ViewerRequest::faster: changeSpeed(+1); break;
        case ViewerRequest::step: stepping_ = viewerPaused_; viewerPaused_ = false; break;
        case ViewerRequest::nextWait: skipping_ = true; viewerPaused_ = false; break;
        case ViewerRequest::quit: quitReplay();
    }
    tellPosition(true);
    if (viewerPaused_) holdForViewer();
}

// The watched game stands still until the viewer lets it go on (or steps, or skips); the
// speed may change meanwhile.
void LiveRun::holdForViewer() {
    const auto stoodFrom = now();
    standingSince_ = stoodFrom;
    audio_->setPaused(true);
    while (viewerPaused_) {
        frontEnd_.waitUntil(console_, std::nullopt);
        const FrontEndInput input = frontEnd_.readInput();
        if (const auto end = endAskedIn(input)) throw *end;
        for (const KeyPress& key : input.presses) {
            const ViewerRequest request = viewerRequest(key);
            if (request == ViewerRequest::pauseOrGoOn || request == ViewerRequest::step || request == ViewerRequest::nextWait) {
                stepping_ = request == ViewerRequest::step;
                skipping_ = request == ViewerRequest::nextWait;
                viewerPaused_ = false;
            } else if (request == ViewerRequest::quit) {
                quitReplay();
            } else if (request != ViewerRequest::none) {
                changeSpeed(request == ViewerRequest::faster ? +1 : -1);
            }
        }
        for (const Control control : input.controls) viewerPaused_ = viewerPaused_ && control != Control::pause;
        tellPosition(true);
    }
    audio_->setPaused(false);
    stoodStill_ += now() - stoodFrom;
    standingSince_.reset();
    restartPace();
}

// The sound is heard at the real speed only; faster or slower it follows the game unheard.
void LiveRun::changeSpeed(int step) {
    const auto next = static_cast<std::ptrdiff_t>(speed_) + step;
    if (next < 0 || next >= static_cast<std::ptrdiff_t>(kReplaySpeeds.size())) return;
    speed_ = static_cast<std::size_t>(next);
    time_.setSpeed(kReplaySpeeds[speed_], realNow_());
    audio_->setSilent(speed_ != kRealSpeed);
}

void LiveRun::tellPosition(bool now) {
    const auto realTime = realNow_();
    if (!now && toldAt_ && realTime - *toldAt_ < kStatusInterval) return;
    toldAt_ = realTime;
    // The look for a poll that finds the demo at its end is no poll of the demo.
    const auto poll = std::min(pollsShown_, polls_);
    frontEnd_.showStatus(replayStatus(viewerPaused_, kReplaySpeeds[speed_], poll, polls_, standingSince_.value_or(this->now()) - started_ - stoodStill_, length_));
}

// A watched demo: typed keys are not the game's; a recorded key wait can be a long run of
// empty polls, so only what changed is shown.
void LiveRun::showReplay() {
    ++pollsShown_;
    holds_->polled();
    if (stepping_) {
        stepping_ = false;
        viewerPaused_ = true;
        show();
        tellPosition(true);
        holdForViewer();
    }
    tellPosition(false);
    if (console_.revision() != presentedRevision_ || ++pollsSincePresent_ >= 4096) {
        show();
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
        case EndReason::interrupted: return end.signal != 0 ? kSignalStatusBase + end.signal : 0;  // 0: closed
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
