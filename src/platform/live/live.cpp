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
#include "console/run_observer.h"
#include "console/services.h"
#include "console/sound.h"
#include "game/game_state.h"
#include "loop/phase_loop.h"
#include "platform/demo/headless.h"
#include "platform/demo/recording.h"
#include "platform/demo/replay_controls.h"
#include "platform/live/pad_keys.h"
#include "platform/live/paced_time.h"
#include "platform/live/pause_menu.h"
#include "platform/live/real_clock.h"
#include "platform/live/replay_viewer.h"
#include "platform/live/screen_keys.h"

namespace nova {

namespace {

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

// The end the person asked for: a signal's, or a normal one for a closed window. Either way
// the run is interrupted, and its recording cut at the screen on show.
std::optional<RunEnd> endAskedIn(const FrontEndInput& input) {
    if (input.interruptSignal != 0) return RunEnd{EndReason::interrupted, input.interruptSignal};
    if (input.closed) return RunEnd{EndReason::interrupted};
    return std::nullopt;
}

// The person's pause (the pause control, on any front-end) opens the pause menu, which
// names itself and lets an end asked meanwhile wait for the game's next pause or poll;
// a watcher's hold (space, the end of a step) keeps the demo's position on show, obeys
// the watcher's keys and ends at once. Either way the screen is kept and the sound stops.
constexpr const char* kPausedStatus = "PAUSED - the pause key goes on";

// A watcher's jump: the run ends and the demo is watched afresh from its start, on to the
// poll asked for without waiting, at the watcher's speed.
struct Jump {
    std::uint64_t poll;
    std::size_t speed;
    bool held;  // asked while the watcher held the demo: held again where it lands
    ReplayTimeline timeline;  // the demo's, worked out once as the watching started
};

// One live run: the services, the front-end they reach the person through, and the
// person's input between the game's polls.
class LiveRun final : public Clock, public KeySource {
public:
    LiveRun(FrontEnd& frontEnd, const LiveOptions& options, std::optional<Jump> jump = std::nullopt)
        : frontEnd_(frontEnd), writer_(options.recording ? &options.recording->writer() : nullptr),
          realNow_(options.realNow ? options.realNow : monotonicNow), time_(options.pacePercent, realNow_()),
          openAudio_(options.openAudio), choices_{options.mute, options.volumePercent, options.pacePercent},
          menuChanged_(options.menuChanged), instantHold_(options.instantHold),
          arrowsSteer_(options.arrowKeysSteer) {
        if (options.replay != nullptr) {
            reader_.emplace(*options.replay);
            pauses_.reader = &*reader_;
            demoKeys_.emplace(*reader_);
            demoKeys_->beforePoll = [this] { showReplay(); };
            demoKeys_->betweenPolls = [this] { holdRecordedWait(); };
            keyboard_.attach(*demoKeys_);
            holds_.emplace(*options.replay);
            if (jump) {
                viewer_.emplace(pollsIn(*options.replay), jump->timeline, now());
                viewer_->arriveAt(jump->poll, jump->speed, jump->held);
            } else {
                auto timeline = replayTimeline(*options.replay);  // a headless run: before the watching starts
                if (options.timelineKnown) options.timelineKnown(timeline);
                viewer_.emplace(pollsIn(*options.replay), std::move(timeline), now());
            }
        } else {
            keyboard_.attach(*this);
        }
        pacing_.restart();  // from here: a picture held before the first pause is made up too
        if (options.holdInstants) console_.watchUnshownLoss([this] { holdUnshownPicture(); });
        if (options.speedKey != 0) typed_.push_back(KeyPress::character(static_cast<std::uint8_t>('0' + options.speedKey)));
        pacing_.setObserver(&pauses_);
        pauses_.started = [this] { reachedPauseOrPoll(); };
        sound_.setWaitEndedHook([this] { paceAfterSoundWait(); });
        openSoundCard();
        if (jump) {
            time_.setSpeed(viewer_->speed(), realNow_());
            audio_->setSilent(true);  // the way to the jump's poll is not heard
        }
    }

    RunEnd play();
    // The jump the watcher asked for, which ended this run.
    const std::optional<Jump>& jump() const { return jump_; }
    const MenuChoices& choices() const { return choices_; }
    const Console& console() const { return console_; }
    const AudioOutput& audio() const { return *audio_; }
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
    void standStill();
    void openMenu();
    MenuCard menuCard() const;
    void applyChoices(const MenuChoices& choices);
    void openSoundCard();
    void showReplay();
    void holdRecordedWait();
    bool skipping() const { return viewer_ && viewer_->skipping(); }
    void obey(ViewerRequest request);
    void followViewer(ViewerRequest request, ViewerAnswer answer);
    void followJumpIn(const FrontEndInput& input);
    [[noreturn]] void jumpTo(std::uint64_t poll);
    void arrive();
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
    // A watched demo: its holds at the player's waits, and its watcher.
    std::optional<WaitHolds> holds_;
    std::optional<ReplayViewer> viewer_;
    AudioOpener openAudio_;
    MenuChoices choices_;  // sound, volume and pace as the person has them now
    std::function<void(const MenuChoices&)> menuChanged_;
    std::chrono::nanoseconds instantHold_;
    bool arrowsSteer_;
    Phase phase_ = Phase::title;  // the screens on show are this phase's
    std::optional<std::chrono::nanoseconds> heldUntil_;      // a picture held for a frame stays till then
    std::optional<std::chrono::nanoseconds> waitStart_;  // of the player's wait going on
    std::vector<KeyPress> typed_;  // pressed since the last poll
    // The person's end or pause, asked for in the middle of a drawing: both wait for the
    // game's next pause or poll.
    std::uint64_t pauseOrPollRevision_ = ~0ULL;  // the console's revision at the last of them
    std::optional<RunEnd> endAsked_;  // by the person, taking effect at the next pause or poll
    bool pauseAsked_ = false;
    std::optional<Jump> jump_;
    std::uint64_t presentedRevision_ = ~0ULL;
    int pollsSincePresent_ = 0;
};

RunEnd LiveRun::play() {
    GameState game;
    RunEnd end{EndReason::quit};
    try {
        playGame(game, services_, [this](Phase phase) { phase_ = phase; });
    } catch (const RunEnd& stop) {  // the one way out of the phases; see run_end.h
        end = stop;
    } catch (const Jump& jump) {  // the watched demo starts afresh (runLive)
        jump_ = jump;
    }
    // A viewer who quits or jumps wants out now, not after the queued sound.
    if (end.reason != EndReason::interrupted && !(viewer_ && viewer_->quit()) && !jump_) {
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
        if (skipping()) {
            time_.skip(std::max(deadline - now(), std::chrono::nanoseconds::zero()));
            return;
        }
        show();
        takeInput();
        const auto realDeadline = time_.real(deadline);  // the viewer may change the speed meanwhile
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
    if (arrowsSteer_ && shipSteers(phase_)) {
        for (KeyPress& key : typed_) key = steeringKey(key);  // the recording holds the digit
    }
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

// A picture about to go unseen (drawn and wiped with no time between) is shown now and
// stays until a display frame has passed: the next showing waits for that. The time comes
// out of the pauses and sound waits after it, which sleep to absolute deadlines and make it
// up however much it comes to (a fast game's flashes follow each other closely), so the
// game's pace stays the same. The frame is counted as the pace counts it, from where the
// game stands or from the end of the frame held before it, so frames held one after
// another do not each add their late wake-up.
void LiveRun::holdUnshownPicture() {
    show();
    if (skipping() || endAsked_ || pauseAsked_) return;
    const auto dueEnd = time_.real(pacing_.owe(time_.gameSpan(instantHold_)));
    // However late the run is, the picture is seen for half its hold at least; the rest
    // of the lateness is made up after it.
    heldUntil_ = std::max(dueEnd, realNow_() + instantHold_ / 2);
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
        if (viewer_) viewer_->stoodStill(time_.gameSpan(input.stoodStill));  // nor counted as watched
    }
    if (viewer_) {
        for (const KeyPress& key : input.presses) obey(viewerRequest(key));
        followJumpIn(input);
    } else {
        typed_.insert(typed_.end(), input.presses.begin(), input.presses.end());
        for (const KeyPress& key : padKeys(phase_, input.padPresses)) typed_.push_back(key);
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
    if (std::exchange(pauseAsked_, false)) openMenu();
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
    openMenu();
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

// The watcher's hold: the game stands still, its screen and the demo's position stay, the
// sound stops; the watcher's keys work on, and nothing of it counts as watched.
void LiveRun::standStill() {
    viewer_->standsFrom(now());
    audio_->setPaused(true);
    for (bool standing = true; standing;) {
        frontEnd_.waitUntil(console_, std::nullopt);
        const FrontEndInput input = frontEnd_.readInput();
        if (const auto asked = endAskedIn(input)) throw *asked;
        for (const KeyPress& key : input.presses) {
            const ViewerRequest request = viewerRequest(key);
            followViewer(request, viewer_->obeyStanding(request));
        }
        followJumpIn(input);
        for (const Control control : input.controls) {
            if (control == Control::pause) viewer_->goOn();
        }
        tellPosition(true);
        standing = viewer_->paused();
    }
    audio_->setPaused(false);
    viewer_->stoodUntil(now());
    restartPace();
}

// The person's pause: the menu is drawn over a copy of the stopped game's screen, so the
// game's own comes back exactly, and nothing of it reaches the game or its recording. Its
// quit ends the run as an interrupt does, at the game's next pause or poll, but as played.
void LiveRun::openMenu() {
    if (viewer_) viewer_->standsFrom(now());
    audio_->setPaused(true);
    frontEnd_.showStatus(kPausedStatus);
    PauseMenu menu(choices_);
    std::optional<RunEnd> asked;
    for (bool open = true; open && !asked;) {
        Console overlay = console_;
        menu.drawOver(overlay, menuCard());
        frontEnd_.waitUntil(overlay, std::nullopt);
        const FrontEndInput input = frontEnd_.readInput();
        asked = endAskedIn(input);
        for (const Control control : input.controls) open = open && control != Control::pause;
        const auto follow = [&](MenuAnswer answer) {
            switch (answer) {
                case MenuAnswer::changed: applyChoices(menu.choices()); break;
                case MenuAnswer::resume: open = false; break;
                case MenuAnswer::quit: asked = RunEnd{EndReason::interrupted}; break;
                case MenuAnswer::none: break;
            }
        };
        for (const KeyPress& key : input.presses) {
            if (open && !asked) follow(menu.obey(key));
        }
        for (const PadButton button : input.padPresses) {
            if (open && !asked) follow(menu.obey(button));
        }
    }
    frontEnd_.showStatus("");
    frontEnd_.present(console_);
    audio_->setPaused(false);
    if (viewer_) viewer_->stoodUntil(now());
    restartPace();
    if (asked) endAtPauseOrPoll(*asked);
}

MenuCard LiveRun::menuCard() const {
    return {phase_, viewer_.has_value(), arrowsSteer_ && shipSteers(phase_)};
}

// The menu's change takes effect at once, and is told so it can be kept.
void LiveRun::applyChoices(const MenuChoices& choices) {
    const MenuChoices before = std::exchange(choices_, choices);
    if (choices.pacePercent != before.pacePercent) time_.setPace(choices.pacePercent, realNow_());
    if (choices.mute != before.mute) {
        audio_->close();
        openSoundCard();
        audio_->setPaused(true);  // till the menu closes
    } else {
        audio_->setVolume(choices.volumePercent);
        audio_->setSilent(!time_.atRealRate());
    }
    if (menuChanged_) menuChanged_(choices);
}

// The front-end's sound card, muted or not, at the person's volume. A card plays at its
// own rate: at any pace but the standard one the sound follows the game unheard.
void LiveRun::openSoundCard() {
    audio_ = openAudio_ ? openAudio_(sound_, soundClock_, choices_.mute)
                        : openSilentAudio(sound_, soundClock_, "no sound card");
    audio_->setVolume(choices_.volumePercent);
    audio_->setSilent(!time_.atRealRate());
}

// A watched demo holds the screen of a wait for the player as long as the player looked at it.
void LiveRun::holdRecordedWait() {
    const auto hold = holds_->between(*reader_);
    if (viewer_->reachedWait()) restartPace();  // the skip is over: here is the next screen that waits
    if (hold == std::chrono::nanoseconds::zero()) return;
    // Counted from where the game stands in its pace, and the pace goes on from its end, so
    // neither a picture held for a frame before it nor a late wake-up adds to the run.
    const auto until = pacing_.paceNow() + hold;
    show();
    sleepUntil(until);
    pacing_.goOnFrom(until);
}

void LiveRun::obey(ViewerRequest request) {
    const ViewerAnswer asked = viewer_->obey(request);
    if (asked == ViewerAnswer::ignore) return;
    followViewer(request, asked);
    tellPosition(true);
    if (viewer_->paused()) standStill();
}

// A card plays the sound at its own rate: it is heard at the real rate only (the standard
// pace and 1x); at any other it follows the game unheard, so the sound's waits keep the
// rate. A viewer who quits wants out now, not after the queued sound (play()).
void LiveRun::followViewer(ViewerRequest request, ViewerAnswer answer) {
    if (answer == ViewerAnswer::quit) throw RunEnd{EndReason::quit};  // see run_end.h
    if (answer == ViewerAnswer::seek) jumpTo(viewer_->seekTarget(request, now()));
    if (answer != ViewerAnswer::changeSpeed) return;
    time_.setSpeed(viewer_->speed(), realNow_());
    audio_->setSilent(!time_.atRealRate());
}

// A jump to a time of the demo, as the page's position bar asks.
void LiveRun::followJumpIn(const FrontEndInput& input) {
    if (input.jumpTo) jumpTo(viewer_->seekTarget(*input.jumpTo));
}

// The watched demo starts afresh and goes unseen to `poll`, at the watcher's speed, held
// if it was (runLive).
void LiveRun::jumpTo(std::uint64_t poll) {
    throw Jump{poll, viewer_->speedIndex(), viewer_->paused(), viewer_->timeline()};
}

void LiveRun::tellPosition(bool now) {
    if (const auto status = viewer_->status(now, realNow_(), this->now())) frontEnd_.showStatus(*status);
}

// The jump's poll: from here the demo is heard and shown at the watcher's speed again.
void LiveRun::arrive() {
    audio_->setSilent(!time_.atRealRate());
    restartPace();
    show();
    tellPosition(true);
}

// A watched demo: typed keys are not the game's; a recorded key wait can be a long run of
// empty polls, so only what changed is shown.
void LiveRun::showReplay() {
    holds_->polled();
    const bool stepEnds = viewer_->polled();
    if (viewer_->arrived()) {
        arrive();
        if (viewer_->paused()) standStill();
    }
    if (stepEnds) {  // a step ends here
        show();
        tellPosition(true);
        standStill();
    }
    if (viewer_->jumping()) return;  // nothing is shown or told on the way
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
        case EndReason::quit: return kPlayedStatus;
        case EndReason::error: return kLimitBrokenStatus;
        case EndReason::interrupted: return end.signal != 0 ? kSignalStatusBase + end.signal : kPlayedStatus;  // closed
    }
    return kLimitBrokenStatus;
}

void report(const std::string& problem) { std::fprintf(stderr, "nova-gate: %s\n", problem.c_str()); }

}  // namespace

int runLive(FrontEnd& frontEnd, const LiveOptions& options) {
    if (const auto problem = frontEnd.open()) {
        if (options.recording != nullptr) options.recording->abandon();
        report(*problem);
        return kProblemStatus;
    }
    LiveOptions recorded = options;
    std::optional<std::string> notKept;  // told once the game is over
    if (options.recording != nullptr) {
        if (const auto problem = options.recording->start()) {
            options.recording->abandon();
            if (!options.recordingOnlyKept) {
                frontEnd.close(nullptr);
                report(*problem);
                return kProblemStatus;
            }
            notKept = "this run was not kept: " + *problem;
            recorded.recording = nullptr;
        }
    }
    std::optional<LiveRun> run;
    run.emplace(frontEnd, recorded);
    RunEnd end = run->play();
    while (const auto jump = run->jump()) {  // a watched demo only: nothing is recorded
        const MenuChoices choices = run->choices();
        recorded.mute = choices.mute;
        recorded.volumePercent = choices.volumePercent;
        recorded.pacePercent = choices.pacePercent;
        const Jump to = *jump;
        run.reset();
        run.emplace(frontEnd, recorded, to);
        end = run->play();
    }
    frontEnd.close(&run->console());
    if (run->audio().soundFailed()) report(silentPlayNotice(run->audio()));  // where the player sees it
    int status = exitStatusOf(end);
    if (recorded.recording != nullptr) {
        std::optional<std::uint32_t> cut;
        if (end.reason == EndReason::interrupted) cut = run->pausesSinceLastPoll();
        if (const auto problem = recorded.recording->finish(cut)) {
            if (options.recordingOnlyKept) {
                notKept = "this run was not kept in full: " + *problem;
            } else {
                report(*problem);
                if (status == kPlayedStatus) status = kOutputLostStatus;
            }
        }
    }
    if (notKept) report(*notKept);
    return status;
}

}  // namespace nova
