// The live runner on a scripted front-end: the same game as a headless run, the pause
// control kept out of the demo, an interrupt that keeps the recording, and a recording
// whose start fails leaving the disk as it was.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <thread>

#include "console/sound.h"
#include "platform/demo/headless.h"
#include "platform/demo/recording.h"
#include "platform/demo/replay_controls.h"
#include "platform/export/cast_sink.h"
#include "platform/live/live.h"

namespace nova {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A person reduced to a list of what they do, one entry per look at the input.
class ScriptedFrontEnd final : public FrontEnd {
public:
    std::optional<std::string> openProblem;
    std::vector<FrontEndInput> script;  // handed out in order, then nothing
    std::vector<std::string> statuses;
    std::optional<std::string> finalScreen;
    int presents = 0;

    std::optional<std::string> open() override { return openProblem; }
    void close(const Console* screen) override {
        if (screen != nullptr) finalScreen = screenDump(*screen);
    }
    void present(const Console& console) override {
        ++presents;
        if (keepShown) shownScreen = screenDump(console);
        if (keepShown) looks.push_back(*shownScreen);
        bool watched = false;
        for (int row = 1; row <= Console::kRows; ++row)
            for (int column = 1; column <= Console::kColumns; ++column)
                if (console.cell(row, column).attribute == watchedAttribute) watched = true;
        sawWatched = sawWatched || watched;
        if (fakeNow != nullptr) timeShowing(watched);
    }
    bool keepShown = false;
    std::optional<std::string> shownScreen;  // with keepShown: the screen on show
    std::vector<std::string> looks;          // with keepShown: each screen shown or waited on, in order
    std::uint8_t watchedAttribute = 0;
    bool sawWatched = false;
    std::chrono::nanoseconds presentTakes{0};  // on a fake clock: a slow terminal
    std::optional<std::chrono::nanoseconds> shortestWatched;  // the shortest time the attribute stayed on show
    std::vector<FrontEndInput> onceWatched;  // handed out, in order, from the first look after
    // A stop in the script takes its time on the fake clock.
    FrontEndInput readInput() override {
        if (sawWatched && !onceWatched.empty()) return takeFirst(onceWatched);
        if (next_ >= script.size()) return {};
        if (fakeNow != nullptr && script[next_].resumed) *fakeNow += script[next_].stoodStill;
        return script[next_++];
    }
    // As a device would: asleep until the deadline; without one, until the next entry,
    // which comes `personTakes` later. On a fake clock, when the test gives one.
    void waitUntil(const Console& console, std::optional<std::chrono::nanoseconds> deadline) override {
        if (keepShown) looks.push_back(screenDump(console));
        if (fakeNow != nullptr) {
            const auto before = *fakeNow;
            *fakeNow = deadline ? std::max(*fakeNow, *deadline + wakesLate) : *fakeNow + personTakes;
            waits.push_back(deadline);
            if (timePassed) timePassed(*fakeNow - before);
        } else if (deadline) {
            std::this_thread::sleep_until(std::chrono::steady_clock::time_point(*deadline));
        }
    }
    std::chrono::nanoseconds* fakeNow = nullptr;
    std::chrono::nanoseconds personTakes{0};
    std::chrono::nanoseconds wakesLate{0};  // how late each wake-up for a deadline comes
    std::function<void(std::chrono::nanoseconds)> timePassed;  // told of each wait on the fake clock
    std::vector<std::optional<std::chrono::nanoseconds>> waits;
    void showStatus(std::string_view text) override {
        statuses.emplace_back(text);
        statusAtLook.push_back(looks.size());
        statusAtInput.push_back(next_);
    }
    std::vector<std::size_t> statusAtLook;  // with keepShown: how many looks there were at each status
    std::vector<std::size_t> statusAtInput;  // how many of the script's entries were handed out by then

private:
    // The screen is on show from the end of its showing to the start of the next.
    void timeShowing(bool watched) {
        if (watchedSince && !watched) {
            const auto shown = *fakeNow - *std::exchange(watchedSince, std::nullopt);
            shortestWatched = std::min(shortestWatched.value_or(shown), shown);
        }
        *fakeNow += presentTakes;
        if (watched && !watchedSince) watchedSince = *fakeNow;
    }
    std::optional<std::chrono::nanoseconds> watchedSince;
    static FrontEndInput takeFirst(std::vector<FrontEndInput>& inputs) {
        FrontEndInput first = inputs.front();
        inputs.erase(inputs.begin());
        return first;
    }
    std::size_t next_ = 0;
};

// A muted run, on the real clock unless `now` is given.
LiveOptions optionsFor(Recording* recording, const DemoScript* replay, std::chrono::nanoseconds* now = nullptr,
                       int speedKey = 0, int pacePercent = 100) {
    LiveOptions options;
    options.recording = recording;
    options.replay = replay;
    options.mute = true;
    options.speedKey = speedKey;
    options.pacePercent = pacePercent;
    options.holdInstants = false;  // the hold has a test of its own
    if (now != nullptr) options.realNow = [now] { return *now; };
    return options;
}

DemoScript demoFrom(const std::string& text) { return std::get<DemoScript>(parseDemo(text)); }

fs::path scratchFile(const std::string& name) {
    return fs::temp_directory_path() / ("nova-live-" + std::to_string(::getpid()) + "-" + name);
}

std::string contentOf(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string headlessScreen(const std::string& demo) {
    std::string out;
    runHeadless(demoFrom(demo), {}, [&](std::string_view text) { out += text; });
    return out;
}

// The colours of the crash picture, drawn and wiped at once: light magenta on blue.
constexpr std::uint8_t kCrashColours = 0x1D;

// From the title through speed key 9 to the stage banners: a few hundredths of a second.
constexpr const char* kTitleToStage = "@11 . . 0 C 9 @0";


TEST(LiveRunnerTest, ThePauseControlHoldsTheGameAndStaysOutOfTheDemo) {
    const fs::path path = scratchFile("paused.demo");
    auto recording = std::get<std::unique_ptr<Recording>>(Recording::open(path));
    ScriptedFrontEnd frontEnd;
    const auto press = [](char key) {
        FrontEndInput input;
        input.presses = {KeyPress::character(static_cast<std::uint8_t>(key))};
        return input;
    };
    FrontEndInput pause;
    pause.controls = {Control::pause};
    FrontEndInput interrupt;
    interrupt.interruptSignal = SIGINT;
    // The key typed while paused is not the game's; the run ends when Ctrl-C comes.
    frontEnd.script = {{}, press('9'), pause, press('8'), pause, interrupt};
    EXPECT_EQ(runLive(frontEnd, optionsFor(recording.get(), nullptr)), 128 + SIGINT);
    EXPECT_EQ(frontEnd.statuses.size(), 2u);
    EXPECT_FALSE(frontEnd.statuses.at(0).empty());
    EXPECT_TRUE(frontEnd.statuses.at(1).empty());
    const std::string demo = contentOf(path);
    EXPECT_NE(demo.find(" 9"), std::string::npos) << demo;
    EXPECT_EQ(demo.find(" 8"), std::string::npos) << demo;
    fs::remove(path);
}

FrontEndInput pressed(std::vector<KeyPress> keys) {
    FrontEndInput input;
    input.presses = std::move(keys);
    return input;
}
// The poll a watcher's status line names ("REPLAY 1x  poll 12/345 ...").
std::uint64_t pollOf(const std::string& status) { return std::stoull(status.substr(status.find("poll ") + 5)); }

FrontEndInput controlled(Control control) {
    FrontEndInput input;
    input.controls = {control};
    return input;
}

// A played run through `script` on a fake clock, recorded: its status and its demo.
struct RecordedRun {
    int status = -1;
    std::string demo;
};
RecordedRun playRecorded(ScriptedFrontEnd& frontEnd, LiveOptions options = optionsFor(nullptr, nullptr)) {
    const fs::path path = scratchFile("played.demo");
    auto recording = std::get<std::unique_ptr<Recording>>(Recording::open(path));
    std::chrono::nanoseconds now{0};
    frontEnd.fakeNow = &now;
    options.recording = recording.get();
    options.realNow = [&now] { return now; };
    RecordedRun run;
    run.status = runLive(frontEnd, options);
    frontEnd.fakeNow = nullptr;
    run.demo = contentOf(path);
    fs::remove(path);
    return run;
}

const KeyPress kUp = KeyPress::extended(scan::up), kDown = KeyPress::extended(scan::down),
               kLeft = KeyPress::extended(scan::left);

// In flight the arrows are the keypad's digits, and the demo holds the digit, so any
// version replays it; on the title an arrow is what it was (else Up would pick speed 8).
TEST(LiveRunnerTest, ArrowKeysSteerInFlightAndAreRecordedAsDigits) {
    for (const bool steer : {true, false}) {
        ScriptedFrontEnd frontEnd;
        frontEnd.script = {{}, pressed({kUp}), pressed({KeyPress::character('1')})};
        frontEnd.script.resize(40);  // on to the meteor field
        frontEnd.script.push_back(pressed({kUp}));
        frontEnd.script.push_back(pressed({kLeft}));
        frontEnd.script.resize(60);
        frontEnd.script.push_back(controlled(Control::pause));
        frontEnd.script.push_back(pressed({KeyPress::character('q')}));
        auto options = optionsFor(nullptr, nullptr);
        options.arrowKeysSteer = steer;
        const RecordedRun run = playRecorded(frontEnd, options);
        EXPECT_EQ(run.status, kPlayedStatus);
        EXPECT_NE(run.demo.find(" UP+1 "), std::string::npos) << run.demo;  // the title's Up is no speed
        EXPECT_EQ(run.demo.find(" 8 ") != std::string::npos && run.demo.find(" 4 ") != std::string::npos, steer) << run.demo;
        EXPECT_EQ(run.demo.find(" LEFT ") != std::string::npos, !steer) << run.demo;
        EXPECT_EQ(headlessScreen(run.demo), frontEnd.finalScreen);
    }
}

// The menu is drawn over the stopped game and never reaches it: what the game shows
// after is what it showed before, and the menu's keys are nowhere in the demo. Its quit
// ends the run as played, the recording cut at the screen on show.
TEST(LiveRunnerTest, ThePauseMenuComesAndGoesLeavingTheGameAsItWas) {
    ScriptedFrontEnd frontEnd;
    frontEnd.keepShown = true;
    std::vector<MenuChoices> told;
    frontEnd.script = {{}, pressed({KeyPress::character('1')})};
    frontEnd.script.resize(30);
    frontEnd.script.push_back(controlled(Control::pause));
    frontEnd.script.push_back(pressed({kDown, kDown, kLeft, kLeft}));  // the volume, down twice
    frontEnd.script.push_back(pressed({KeyPress::character('s')}));     // the sound on
    frontEnd.script.push_back(controlled(Control::pause));              // and back to the game
    frontEnd.script.resize(45);
    frontEnd.script.push_back(controlled(Control::pause));
    frontEnd.script.push_back(pressed({kUp, KeyPress::character(13)}));  // Quit, at the bottom
    auto options = optionsFor(nullptr, nullptr);
    options.menuChanged = [&](const MenuChoices& choices) { told.push_back(choices); };
    const RecordedRun run = playRecorded(frontEnd, options);

    EXPECT_EQ(run.status, kPlayedStatus);
    EXPECT_EQ(headlessScreen(run.demo), frontEnd.finalScreen) << run.demo;
    EXPECT_EQ(run.demo.find(" s"), std::string::npos) << run.demo;
    ASSERT_EQ(told.size(), 3U);
    EXPECT_EQ(told[1], (MenuChoices{true, 80, 100}));
    EXPECT_EQ(told[2], (MenuChoices{false, 80, 100}));
    // Each look at the menu is followed, once it closes, by the game's screen as it was.
    const auto isMenu = [](const std::string& screen) { return screen.find(" PAUSED ") != std::string::npos; };
    const auto& seen = frontEnd.looks;
    const auto first = std::find_if(seen.begin(), seen.end(), isMenu);
    ASSERT_NE(first, seen.end());
    ASSERT_NE(first, seen.begin());
    const auto after = std::find_if_not(first, seen.end(), isMenu);
    ASSERT_NE(after, seen.end());
    EXPECT_EQ(*after, *std::prev(first));
    EXPECT_NE(first->find("Keys here, on the meteor field"), std::string::npos) << *first;
}

FrontEndInput padPressed(PadButton button) {
    FrontEndInput input;
    input.padPresses = {button};
    return input;
}

// A pad's buttons type the keys of the screen on show, and the demo holds the keys: Up on
// the title types nothing, Back is speed 9, and in the meteor field Up and Left are the
// keypad's 8 and 4.
TEST(LiveRunnerTest, PadButtonsAreRecordedAsTheKeysTheScreenReads) {
    ScriptedFrontEnd frontEnd;
    frontEnd.script = {{}, padPressed(PadButton::up), padPressed(PadButton::back)};
    frontEnd.script.resize(40);  // on to the meteor field
    frontEnd.script.push_back(padPressed(PadButton::up));
    frontEnd.script.push_back(padPressed(PadButton::left));
    frontEnd.script.resize(60);
    frontEnd.script.push_back(controlled(Control::pause));
    frontEnd.script.push_back(pressed({KeyPress::character('q')}));
    const RecordedRun run = playRecorded(frontEnd);
    EXPECT_EQ(run.status, kPlayedStatus);
    std::string presses = run.demo;  // a poll's presses are joined by +
    std::replace(presses.begin(), presses.end(), '+', ' ');
    const auto speed = presses.find(" 9 ");
    ASSERT_NE(speed, std::string::npos) << run.demo;
    EXPECT_GT(presses.find(" 8 "), speed) << run.demo;
    EXPECT_NE(presses.find(" 8 "), std::string::npos) << run.demo;
    EXPECT_NE(presses.find(" 4 "), std::string::npos) << run.demo;
    EXPECT_EQ(headlessScreen(run.demo), frontEnd.finalScreen);
}

TEST(LiveRunnerTest, AFailedStartLeavesAnOldDemoAndRemovesANewFile) {
    const fs::path old = scratchFile("old.demo");
    std::ofstream(old) << "@11 . 9\n";
    const fs::path fresh = scratchFile("fresh.demo");
    for (const fs::path& path : {old, fresh}) {
        auto recording = std::get<std::unique_ptr<Recording>>(Recording::open(path));
        ScriptedFrontEnd frontEnd;
        frontEnd.openProblem = "no terminal here";
        EXPECT_EQ(runLive(frontEnd, optionsFor(recording.get(), nullptr)), 2);
    }
    EXPECT_EQ(contentOf(old), "@11 . 9\n");
    EXPECT_FALSE(fs::exists(fresh));
    fs::remove(old);
}

// The disk fills during play (here: a file-size limit of a few tokens): the game plays on,
// the player is told once the front-end is closed, and what was written still replays.
// A live run in a child process on a disk that takes the demo's header and not a token
// more: its exit status (-1 when it did not exit) and what it said on standard error.
struct FullDiskRun {
    int status = -1;
    std::string said;
};
FullDiskRun runOnAFullDisk(const std::function<int()>& run) {
    FullDiskRun result;
    int messages[2];
    if (::pipe(messages) != 0) return result;  // not a file: the size limit would cut the message too
    const pid_t child = ::fork();
    if (child < 0) return result;
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
        const rlimit limit{90, 90};     // the header and not a token more
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::dup2(messages[1], STDERR_FILENO);
        const int status = run();
        std::fflush(stderr);
        ::_exit(status);
    }
    ::close(messages[1]);
    char buffer[512];
    for (ssize_t got; (got = ::read(messages[0], buffer, sizeof buffer)) > 0;)
        result.said.append(buffer, static_cast<std::size_t>(got));
    ::close(messages[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

// A run kept in the runs folder on a full disk: the game ends as played, and one line
// after it says the run was not kept in full; a recording asked for loses its output.
TEST(LiveRunnerTest, AKeptRunThatCannotBeWrittenLeavesTheGameAlone) {
    const struct {
        bool onlyKept;
        int status;
        std::string said;
    } kCases[] = {
        {true, kPlayedStatus, "nova-gate: this run was not kept in full: the demo was not fully written to '"},
        {false, kOutputLostStatus, "nova-gate: the demo was not fully written to '"},
    };
    for (const auto& each : kCases) {
        const fs::path path = scratchFile("kept.demo");
        const FullDiskRun ran = runOnAFullDisk([&] {
            auto recording = std::get<std::unique_ptr<Recording>>(Recording::open(path));
            ScriptedFrontEnd frontEnd;
            FrontEndInput speed;
            speed.presses = {KeyPress::character('9')};
            FrontEndInput closed;
            closed.closed = true;  // ends the game as played
            frontEnd.script = {{}, speed, {}, {}, {}, {}, closed};
            auto options = optionsFor(recording.get(), nullptr);
            options.recordingOnlyKept = each.onlyKept;
            return runLive(frontEnd, options);
        });
        EXPECT_EQ(ran.status, each.status);
        EXPECT_EQ(ran.said.rfind(each.said + path.string() + "': File too large\n", 0), 0U) << ran.said;
        EXPECT_EQ(std::count(ran.said.begin(), ran.said.end(), '\n'), 1) << ran.said;
        fs::remove(path);
    }
}

TEST(LiveRunnerTest, ARecordingThatCannotBeWrittenIsReportedAndStaysADemo) {
    const fs::path path = scratchFile("full.demo");
    const FullDiskRun ran = runOnAFullDisk([&] {
        auto recording = std::get<std::unique_ptr<Recording>>(Recording::open(path));
        ScriptedFrontEnd frontEnd;
        FrontEndInput speed;
        speed.presses = {KeyPress::character('9')};
        frontEnd.script = {{}, speed};
        for (int step = 0; step < 40; ++step) {
            FrontEndInput steer;
            steer.presses = {KeyPress::character(step % 2 == 0 ? '4' : '6')};
            frontEnd.script.push_back(steer);
        }
        FrontEndInput interrupt;
        interrupt.interruptSignal = SIGINT;
        frontEnd.script.push_back(interrupt);
        return runLive(frontEnd, optionsFor(recording.get(), nullptr));
    });
    const std::string& said = ran.said;
    EXPECT_EQ(ran.status, 128 + SIGINT);
    EXPECT_NE(said.find("the demo was not fully written to '" + path.string() + "': File too large"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    const std::string demo = contentOf(path);
    EXPECT_LE(demo.size(), 90u);
    EXPECT_TRUE(std::holds_alternative<DemoScript>(parseDemo(demo))) << demo;
    fs::remove(path);
}

// A run on a fake clock: how long it took, and how it ended.
struct PacedRun {
    std::chrono::nanoseconds took{0};
    std::optional<std::string> finalScreen;
};

// Watches `demo` to its end on a fake clock, through `frontEnd` as the test set it up.
PacedRun watchOnFakeClock(const DemoScript& demo, ScriptedFrontEnd& frontEnd, bool holdInstants = false,
                          int pacePercent = 100) {
    std::chrono::nanoseconds now{1'000'000'000};
    const auto start = now;
    frontEnd.fakeNow = &now;
    LiveOptions options = optionsFor(nullptr, &demo, &now, 0, pacePercent);
    options.holdInstants = holdInstants;
    EXPECT_EQ(runLive(frontEnd, options), 0);
    frontEnd.fakeNow = nullptr;
    return {now - start, frontEnd.finalScreen};
}

PacedRun replayAtPace(const std::string& demoText, int pacePercent) {
    ScriptedFrontEnd frontEnd;
    return watchOnFakeClock(demoFrom(demoText), frontEnd, false, pacePercent);
}

TEST(LiveRunnerTest, AReplayEndsOnTheHeadlessRunsScreen) {
    EXPECT_EQ(replayAtPace(kTitleToStage, 100).finalScreen, headlessScreen(kTitleToStage));
}

TEST(LiveRunnerTest, ThePaceChangesRealTimeOnly) {
    const std::string demo = "@11 . . 0 C 1 .100";  // speed key 1, then the stage banners
    const PacedRun standard = replayAtPace(demo, 100);
    ASSERT_GT(standard.took, std::chrono::milliseconds(100));
    for (const int percent : {50, 200, 1000}) {
        const PacedRun paced = replayAtPace(demo, percent);
        EXPECT_EQ(paced.finalScreen, standard.finalScreen) << percent;
        const double ratio = static_cast<double>(paced.took.count()) / static_cast<double>(standard.took.count());
        EXPECT_NEAR(ratio, percent / 100.0, 0.01) << percent;
    }
}

// --speed answers the title screen as the key would, and the demo has the key.
TEST(LiveRunnerTest, TheSpeedOptionIsRecordedAsAKey) {
    const fs::path path = scratchFile("speed.demo");
    auto recording = std::get<std::unique_ptr<Recording>>(Recording::open(path));
    std::chrono::nanoseconds now{0};
    ScriptedFrontEnd frontEnd;
    frontEnd.fakeNow = &now;
    FrontEndInput interrupt;
    interrupt.interruptSignal = SIGINT;
    frontEnd.script = std::vector<FrontEndInput>(50);
    frontEnd.script.push_back(interrupt);
    EXPECT_EQ(runLive(frontEnd, optionsFor(recording.get(), nullptr, &now, 7)), 128 + SIGINT);
    const std::string demo = contentOf(path);
    EXPECT_NE(demo.find(" 7"), std::string::npos) << demo;
    fs::remove(path);
}

// The player looked at the title for 2.5 s: the demo says so before the key that ended the
// wait, a replay holds the title that long, and a headless replay does not see it at all.
TEST(LiveRunnerTest, TheTimeAPlayerLooksAtAScreenIsRecordedAndReplayed) {
    const fs::path path = scratchFile("waited.demo");
    auto recording = std::get<std::unique_ptr<Recording>>(Recording::open(path));
    std::chrono::nanoseconds now{0};
    ScriptedFrontEnd frontEnd;
    frontEnd.fakeNow = &now;
    frontEnd.personTakes = std::chrono::milliseconds(2500);
    FrontEndInput speed;
    speed.presses = {KeyPress::character('9')};
    FrontEndInput interrupt;
    interrupt.interruptSignal = SIGINT;
    frontEnd.script = {{}, {}, speed, {}, {}, {}, interrupt};
    runLive(frontEnd, optionsFor(recording.get(), nullptr, &now));
    const std::string demo = contentOf(path);
    EXPECT_NE(demo.find("WAIT:2500 9"), std::string::npos) << demo;

    const PacedRun watched = replayAtPace(demo, 100);
    EXPECT_GE(watched.took, std::chrono::milliseconds(2500));
    std::string traced, tracedWithout;
    runHeadless(demoFrom(demo), {true, false}, [&](std::string_view text) { traced += text; });
    std::string without = demo;
    without.erase(without.find("WAIT:2500 "), 10);
    runHeadless(demoFrom(without), {true, false}, [&](std::string_view text) { tracedWithout += text; });
    EXPECT_EQ(traced, tracedWithout);
    fs::remove(path);
}

// Ctrl-C or a closed window in the middle of the meteor field: the recording says where
// the run was cut, and its replay ends on the very screen the player saw then. Closing the
// window is a normal end.
TEST(LiveRunnerTest, ARecordingCutMidFlightReplaysToTheScreenSeen) {
    FrontEndInput interrupt;
    interrupt.interruptSignal = SIGINT;
    FrontEndInput close;
    close.closed = true;
    const struct {
        FrontEndInput end;
        int status;
    } ends[] = {{interrupt, 128 + SIGINT}, {close, 0}};
    for (const auto& [end, status] : ends) {
        for (const int looks : {300, 301, 350, 420}) {
            const fs::path path = scratchFile("cut.demo");
            auto recording = std::get<std::unique_ptr<Recording>>(Recording::open(path));
            std::chrono::nanoseconds now{0};
            ScriptedFrontEnd frontEnd;
            frontEnd.fakeNow = &now;
            FrontEndInput speed;
            speed.presses = {KeyPress::character('5')};
            frontEnd.script = {{}, speed};
            frontEnd.script.resize(static_cast<std::size_t>(looks));
            frontEnd.script.push_back(end);
            EXPECT_EQ(runLive(frontEnd, optionsFor(recording.get(), nullptr, &now)), status);
            const std::string demo = contentOf(path);
            EXPECT_NE(demo.find("CUT:"), std::string::npos) << demo;
            EXPECT_EQ(frontEnd.finalScreen, headlessScreen(demo)) << looks << "\n" << demo;
            fs::remove(path);
        }
    }
}

// Ended (or paused, then ended) while the crash picture is held for a frame: the screen
// left on show is the one the recording replays to, though no cut can name the picture.
TEST(LiveRunnerTest, ARecordingEndedDuringAHeldPictureReplaysToTheScreenLeft) {
    FrontEndInput pause;
    pause.controls = {Control::pause};
    FrontEndInput interrupt;
    interrupt.interruptSignal = SIGINT;
    for (const int speedKey : {1, 5, 9}) {
        for (const bool paused : {false, true}) {
            const fs::path path = scratchFile("held.demo");
            auto recording = std::get<std::unique_ptr<Recording>>(Recording::open(path));
            std::chrono::nanoseconds now{0};
            ScriptedFrontEnd frontEnd;
            frontEnd.fakeNow = &now;
            frontEnd.keepShown = true;
            frontEnd.watchedAttribute = kCrashColours;
            frontEnd.script.resize(100'000);  // the ship flies on unsteered until it crashes
            frontEnd.onceWatched = paused ? std::vector{pause, interrupt} : std::vector{interrupt};
            LiveOptions options = optionsFor(recording.get(), nullptr, &now, speedKey);
            options.holdInstants = true;
            EXPECT_EQ(runLive(frontEnd, options), 128 + SIGINT);
            ASSERT_TRUE(frontEnd.sawWatched) << speedKey;
            const std::string demo = contentOf(path);
            const std::string replayed = headlessScreen(demo);
            EXPECT_EQ(frontEnd.shownScreen, replayed) << speedKey << (paused ? " paused\n" : "\n") << demo.substr(demo.rfind(' '));
            EXPECT_EQ(frontEnd.finalScreen, replayed) << speedKey;
            fs::remove(path);
        }
    }
}

// The crash picture is drawn and wiped with no time between: held for a display frame it
// is seen, and the run takes no longer for it.
TEST(LiveRunnerTest, APictureWipedAtOnceIsHeldForAFrame) {
    const DemoScript demo = demoFrom(contentOf(fs::path(NOVA_DEMO_DIR) / "meteor_minute.demo"));
    std::chrono::nanoseconds took[2];
    for (const bool hold : {false, true}) {
        ScriptedFrontEnd frontEnd;
        frontEnd.watchedAttribute = kCrashColours;
        const PacedRun watched = watchOnFakeClock(demo, frontEnd, hold);
        EXPECT_EQ(frontEnd.sawWatched, hold);
        EXPECT_EQ(watched.finalScreen, headlessScreen(contentOf(fs::path(NOVA_DEMO_DIR) / "meteor_minute.demo")));
        took[hold ? 1 : 0] = watched.took;
    }
    EXPECT_NEAR(std::chrono::duration<double>(took[1] - took[0]).count(), 0.0, 0.005);
}

// The hold is as long as the player's setting asks (33 ms to 250 ms), and its time still
// comes out of the pauses after it: the run lasts what it lasts without.
TEST(LiveRunnerTest, TheHoldLastsAsSetAndStillTakesNoTime) {
    const DemoScript demo = demoFrom(contentOf(fs::path(NOVA_DEMO_DIR) / "meteor_minute.demo"));
    std::vector<std::chrono::nanoseconds> took;
    for (const std::chrono::milliseconds hold : {33ms, 120ms, 250ms}) {
        ScriptedFrontEnd frontEnd;
        frontEnd.watchedAttribute = kCrashColours;
        std::chrono::nanoseconds now{1'000'000'000};
        const auto start = now;
        frontEnd.fakeNow = &now;
        LiveOptions options = optionsFor(nullptr, &demo, &now);
        options.instantHold = hold;
        options.holdInstants = true;
        EXPECT_EQ(runLive(frontEnd, options), 0);
        frontEnd.fakeNow = nullptr;
        EXPECT_GE(frontEnd.shortestWatched.value_or(0ns), hold) << hold.count();
        took.push_back(now - start);
    }
    EXPECT_NEAR(std::chrono::duration<double>(took[2] - took[0]).count(), 0.0, 0.005);
}

// On a busy machine, whose wake-ups come late or whose terminal takes longer than a frame
// to show a screen, the run is late when a picture is held: still it is seen, for half a
// frame at least.
TEST(LiveRunnerTest, OnABusyMachineAHeldPictureIsStillSeen) {
    const DemoScript demo = demoFrom(contentOf(fs::path(NOVA_DEMO_DIR) / "meteor_minute.demo"));
    const std::pair<std::chrono::nanoseconds, std::chrono::nanoseconds> machines[] = {{1ms, 1ms}, {40ms, 0ms}, {0ms, 40ms}};
    for (const auto& [late, showingTakes] : machines) {
        ScriptedFrontEnd frontEnd;
        frontEnd.watchedAttribute = kCrashColours;
        frontEnd.wakesLate = late;
        frontEnd.presentTakes = showingTakes;
        watchOnFakeClock(demo, frontEnd, true);
        ASSERT_TRUE(frontEnd.shortestWatched) << late.count() << " " << showingTakes.count();
        EXPECT_GE(*frontEnd.shortestWatched, std::chrono::nanoseconds(kInstantHold) / 2) << late.count() << " " << showingTakes.count();
    }
}

// How long the cast of a demo lasts: the time of its last event.
std::chrono::nanoseconds castLength(const DemoScript& demo, bool holdInstants) {
    const fs::path path = scratchFile("length.cast");
    auto cast = std::get<std::unique_ptr<CastSink>>(CastSink::open(path.string(), "length", holdInstants));
    runHeadless(demo, {false, false, {cast.get()}}, [](std::string_view) {});
    EXPECT_EQ(cast->commit(), std::nullopt);
    const std::string text = contentOf(path);
    fs::remove(path);
    const double seconds = std::stod(text.substr(text.rfind("\n[") + 2));
    return std::chrono::microseconds(std::llround(seconds * 1e6));
}

// Watched live at 1x on a fake clock, every committed demo and fixture lasts what its cast
// lasts, its held pictures shown or not, and with every wake-up late: a hold's time and
// the lateness come out of the pauses and the sound's waits after them, and out of the
// held frames that follow it where they follow each other faster than the game's pace
// (a fast game's flashes). Late by 1 ms, the run is late by that much at its end only.
TEST(LiveRunnerTest, AWatchedDemoLastsWhatItsCastLasts) {
    const fs::path demos = NOVA_DEMO_DIR;
    std::vector<fs::path> paths;
    for (const fs::path& folder : {demos, demos.parent_path() / "tests" / "terminal_checks" / "fixtures"})
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".demo") paths.push_back(entry.path());
    ASSERT_GT(paths.size(), 10u);
    for (const fs::path& path : paths) {
        const DemoScript demo = demoFrom(contentOf(path));
        for (const bool hold : {false, true}) {
            const auto cast = castLength(demo, hold);
            for (const std::chrono::nanoseconds late : {0ms, 1ms}) {
                ScriptedFrontEnd frontEnd;
                frontEnd.wakesLate = late;
                const auto over = watchOnFakeClock(demo, frontEnd, hold).took - cast;
                const auto bound = late + 1ms;
                EXPECT_LE(abs(over), bound) << path.filename() << (hold ? " held, " : " not held, ") << late.count()
                                            << " ns late: " << over.count() << " ns over";
            }
        }
    }
}

// The status told first after each of the script's entries `asked` (each a jump): where
// the jump landed. The screen shown just before it is the one a headless run has at the
// poll it names.
std::vector<std::string> landings(const ScriptedFrontEnd& frontEnd, const DemoScript& demo, std::vector<std::size_t> asked) {
    std::vector<std::string> told;
    for (const std::size_t entry : asked) {
        std::size_t i = 0;
        while (i < frontEnd.statuses.size() && frontEnd.statusAtInput[i] <= entry) ++i;
        if (i == frontEnd.statuses.size()) {
            ADD_FAILURE() << "nothing told after entry " << entry;
            break;
        }
        const std::string& status = frontEnd.statuses[i];
        const auto screen = screenAtPoll(demo, std::max<std::uint64_t>(pollOf(status), 1)).screen;
        EXPECT_TRUE(screen.has_value()) << status;
        if (screen) {
            EXPECT_EQ(frontEnd.looks.at(frontEnd.statusAtLook[i] - 1), screenDump(*screen)) << status;
        }
        told.push_back(status);
    }
    return told;
}

// A jump forward, then back, then to the start: each lands on the screen a headless run
// has at the poll it names, and the demo plays on from there to its own end.
TEST(LiveRunnerTest, AJumpLandsOnThePollsScreen) {
    const std::string text = contentOf(fs::path(NOVA_DEMO_DIR) / "meteor_minute.demo");
    const DemoScript demo = demoFrom(text);
    ScriptedFrontEnd frontEnd;
    frontEnd.keepShown = true;
    frontEnd.script.resize(300);
    for (const char key : {']', ']', '['}) {
        frontEnd.script.push_back(pressed({KeyPress::character(static_cast<std::uint8_t>(key))}));
        frontEnd.script.resize(frontEnd.script.size() + 200);
    }
    frontEnd.script.push_back(pressed({KeyPress::extended(scan::home)}));
    const PacedRun watched = watchOnFakeClock(demo, frontEnd);
    EXPECT_EQ(watched.finalScreen, headlessScreen(text));
    std::vector<std::uint64_t> landed;
    for (const std::string& status : landings(frontEnd, demo, {300, 501, 702, 903})) landed.push_back(pollOf(status));
    ASSERT_EQ(landed.size(), 4U);
    EXPECT_GT(landed[1], landed[0]);
    EXPECT_LT(landed[2], landed[1]);
    EXPECT_LE(landed[3], 1U);
}

// A jump to a time of the demo at 1x (the page's position bar) lands on the last poll made
// by then, while the demo plays and while it is held, where it stays held.
TEST(LiveRunnerTest, AJumpToATimeLandsOnThatTimesPoll) {
    const std::string text = contentOf(fs::path(NOVA_DEMO_DIR) / "meteor_minute.demo");
    const DemoScript demo = demoFrom(text);
    const ReplayTimeline timeline = replayTimeline(demo);
    const auto jumpTo = [](std::chrono::nanoseconds time) {
        FrontEndInput input;
        input.jumpTo = time;
        return input;
    };
    ScriptedFrontEnd frontEnd;
    frontEnd.keepShown = true;
    frontEnd.script.resize(300);
    frontEnd.script.push_back(jumpTo(40s));
    frontEnd.script.resize(500);
    for (const FrontEndInput& input : {pressed({KeyPress::character(' ')}), jumpTo(12500ms), pressed({KeyPress::character(' ')})})
        frontEnd.script.push_back(input);
    const PacedRun watched = watchOnFakeClock(demo, frontEnd);
    EXPECT_EQ(watched.finalScreen, headlessScreen(text));
    const std::vector<std::string> told = landings(frontEnd, demo, {300, 501});
    ASSERT_EQ(told.size(), 2U);
    EXPECT_EQ(pollOf(told[0]), timeline.pollsBy(40s)) << told[0];
    EXPECT_EQ(pollOf(told[1]), timeline.pollsBy(12500ms)) << told[1];
    EXPECT_TRUE(told[0].starts_with("REPLAY ")) << told[0];
    EXPECT_TRUE(told[1].starts_with("PAUSED ")) << told[1];
}

// A demo from before waits were noted holds each wait for the player about a second.
TEST(LiveRunnerTest, AnOlderDemoHoldsEachWaitASecond) {
    const PacedRun watched = replayAtPace("@11 . 9", 100);
    EXPECT_GE(watched.took, std::chrono::milliseconds(1000));
    EXPECT_LT(watched.took, std::chrono::milliseconds(1100));
}

// The viewer's keys: a table of what each asks, and that a faster replay is the same game
// in less time.
TEST(ReplayControlsTest, KeysSpeedsAndStatus) {
    const std::pair<KeyPress, ViewerRequest> keys[] = {
        {KeyPress::character(' '), ViewerRequest::pauseOrGoOn}, {KeyPress::character('+'), ViewerRequest::faster},
        {KeyPress::extended(scan::right), ViewerRequest::faster}, {KeyPress::character('-'), ViewerRequest::slower},
        {KeyPress::extended(scan::left), ViewerRequest::slower}, {KeyPress::character('.'), ViewerRequest::step},
        {KeyPress::character('n'), ViewerRequest::nextWait},    {KeyPress::character('q'), ViewerRequest::quit},
        {KeyPress::character(27), ViewerRequest::quit},         {KeyPress::character('8'), ViewerRequest::none},
        {KeyPress::function(1), ViewerRequest::none},
    };
    for (const auto& [key, request] : keys) EXPECT_EQ(viewerRequest(key), request) << int(key.code) << " " << int(key.scanCode);
    EXPECT_EQ(speedText(kReplaySpeeds.front()), "1/4x");
    EXPECT_EQ(speedText(kReplaySpeeds[kRealSpeed]), "1x");
    EXPECT_EQ(speedText(kReplaySpeeds.back()), "16x");
    EXPECT_EQ(replayStatus(true, {2, 1}, 7, 2034, std::chrono::seconds(75), std::chrono::seconds(601)).substr(0, 36),
              "PAUSED 2x  poll 7/2034  1:15/10:01  ");
    EXPECT_EQ(pollsIn(demoFrom("@1 . .5 9 WAIT:10 8+8")), 8u);
}

// The status line fits a terminal's 80 columns in every state, and always tells the way
// out, up to a demo of ten million polls watched for 16 hours; beyond, it still fits.
TEST(ReplayControlsTest, TheStatusFitsEightyColumns) {
    struct Size {
        std::uint64_t poll, polls;
        std::chrono::seconds elapsed, total;
    };
    const Size sizes[] = {
        {0, 0, 0s, 0s},
        {7, 2034, 75s, 601s},
        {20345, 20345, 3599s, 3600s},
        {9'999'999, 9'999'999, 59999s, 59999s},
    };
    for (const bool paused : {false, true}) {
        for (const ReplaySpeed& speed : kReplaySpeeds) {
            for (const Size& size : sizes) {
                const std::string status = replayStatus(paused, speed, size.poll, size.polls, size.elapsed, size.total);
                EXPECT_LE(status.size(), kStatusWidth) << status;
                EXPECT_TRUE(status.ends_with("q quit")) << status;
            }
            const auto most = std::numeric_limits<std::uint64_t>::max();
            EXPECT_LE(replayStatus(paused, speed, most, most, std::chrono::hours(1'000'000), std::chrono::hours(1'000'000)).size(),
                      kStatusWidth);
        }
    }
}

TEST(ReplayControlsTest, FasterIsTheSameGameInLessTime) {
    const std::string demo = "@11 . . 0 C 1 .100";
    const PacedRun standard = replayAtPace(demo, 100);
    const DemoScript script = demoFrom(demo);
    std::chrono::nanoseconds now{1'000'000'000};
    const auto start = now;
    ScriptedFrontEnd frontEnd;
    frontEnd.fakeNow = &now;
    FrontEndInput faster;
    faster.presses = {KeyPress::character('+'), KeyPress::character('+')};
    frontEnd.script = {faster};
    EXPECT_EQ(runLive(frontEnd, optionsFor(nullptr, &script, &now)), 0);
    EXPECT_EQ(frontEnd.finalScreen, standard.finalScreen);
    EXPECT_LT(now - start, standard.took / 3);
    EXPECT_FALSE(frontEnd.statuses.empty());
}

// The position told to the watcher never runs past the demo's last poll, not even at the
// look for a poll that finds the demo at its end.
TEST(ReplayControlsTest, ThePositionStaysWithinTheDemo) {
    for (const char* name : {"game_over_meteor.demo", "king_stage1.demo"}) {
        const DemoScript demo = demoFrom(contentOf(fs::path(NOVA_DEMO_DIR) / name));
        std::chrono::nanoseconds now{1'000'000'000};
        ScriptedFrontEnd frontEnd;
        frontEnd.fakeNow = &now;
        EXPECT_EQ(runLive(frontEnd, optionsFor(nullptr, &demo, &now)), 0);
        ASSERT_FALSE(frontEnd.statuses.empty()) << name;
        for (const std::string& status : frontEnd.statuses) {
            unsigned long long poll = 0, polls = 0;
            if (std::sscanf(status.c_str(), "%*s %*s poll %llu/%llu", &poll, &polls) != 2) continue;
            EXPECT_LE(poll, polls) << name << ": " << status;
        }
    }
}

// A minute stopped (a hidden page) is not counted as time watched.
TEST(ReplayControlsTest, AStopIsNotCountedAsWatched) {
    const DemoScript demo = demoFrom(contentOf(fs::path(NOVA_DEMO_DIR) / "game_over_meteor.demo"));
    std::chrono::nanoseconds now{1'000'000'000};
    ScriptedFrontEnd frontEnd;
    frontEnd.fakeNow = &now;
    FrontEndInput stop;
    stop.resumed = true;
    stop.stoodStill = std::chrono::minutes(1);
    frontEnd.script = {{}, {}, stop};
    EXPECT_EQ(runLive(frontEnd, optionsFor(nullptr, &demo, &now)), 0);
    ASSERT_FALSE(frontEnd.statuses.empty());
    int elapsed[2] = {0, 0}, total[2] = {0, 0};
    ASSERT_EQ(std::sscanf(frontEnd.statuses.back().c_str(), "%*s %*s poll %*u/%*u %d:%d/%d:%d", &elapsed[0], &elapsed[1],
                          &total[0], &total[1]), 4)
        << frontEnd.statuses.back();
    EXPECT_LE(elapsed[0] * 60 + elapsed[1], total[0] * 60 + total[1]) << frontEnd.statuses.back();
}

// A sound card on the fake clock: it plays at its own rate, the real one, whatever the
// game's pace; silent, it leaves the sound to the run's clock.
class FakeSoundCard final : public AudioOutput {
public:
    // `heard` is set once a sound is played on the card.
    FakeSoundCard(Sound& sound, Clock& clock, bool& heard) : sound_(sound), clock_(clock), heard_(heard) {
        sound_.runOnAudioStream(clock_);
    }
    bool audible() const override { return true; }
    const std::string& silenceReason() const override { return noReason_; }
    int sampleRate() const override { return 48000; }
    void setPaused(bool paused) override { paused_ = paused; }
    void setSilent(bool silent) override {
        if (silent == silent_) return;
        silent_ = silent;
        if (silent_) {
            sound_.runOnClock(clock_);
        } else {
            sound_.runOnAudioStream(clock_);
        }
    }
    void close() override {}

    // Real time passed: the card played it, unless stopped.
    void played(std::chrono::nanoseconds real) {
        if (paused_ || silent_) return;
        playedFor_ += real;
        const std::uint64_t due = subTicksIn(playedFor_);
        heard_ = heard_ || !sound_.player().idle();
        sound_.player().advance(due - subTicks_);
        subTicks_ = due;
    }

private:
    Sound& sound_;
    Clock& clock_;
    bool& heard_;
    bool paused_ = false;
    bool silent_ = false;
    std::chrono::nanoseconds playedFor_{0};
    std::uint64_t subTicks_ = 0;
    std::string noReason_;
};

// --pace scales everything, the sound's waits too: at any pace but the standard one the
// sound is silent and follows the game unheard, as a replay watched faster does.
TEST(LiveRunnerTest, AtAnotherPaceTheSoundIsSilentAndThePaceHolds) {
    const DemoScript demo = demoFrom(contentOf(fs::path(NOVA_DEMO_DIR) / "../tests/terminal_checks/fixtures/sound_pace.demo"));
    std::chrono::nanoseconds took[2];
    bool heard[2] = {false, false};
    for (const int pace : {100, 25}) {
        const int run = pace == 100 ? 0 : 1;
        std::chrono::nanoseconds now{1'000'000'000};
        const auto start = now;
        ScriptedFrontEnd frontEnd;
        frontEnd.fakeNow = &now;
        FakeSoundCard* card = nullptr;  // the run's, while it lasts
        LiveOptions options = optionsFor(nullptr, &demo, &now, 0, pace);
        options.mute = false;
        options.openAudio = [&card, &heard, run](Sound& sound, Clock& clock, bool) {
            auto opened = std::make_unique<FakeSoundCard>(sound, clock, heard[run]);
            card = opened.get();
            return opened;
        };
        frontEnd.timePassed = [&card](std::chrono::nanoseconds real) {
            if (card != nullptr) card->played(real);
        };
        EXPECT_EQ(runLive(frontEnd, options), 0) << pace;
        took[run] = now - start;
    }
    EXPECT_TRUE(heard[0]);
    EXPECT_FALSE(heard[1]);
    EXPECT_NEAR(std::chrono::duration<double>(took[1]) / std::chrono::duration<double>(took[0]), 0.25, 0.01);
}

TEST(RecordingTest, RefusesWhatIsNotARegularFile) {
    const fs::path fifo = scratchFile("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::string, std::string> cases[] = {
        {fs::temp_directory_path().string(), "a directory"},
        {fifo.string(), "a named pipe"},  // with no reader: refused, not waited for
        {"/dev/null", "a character device"},
        {"/nonexistent-folder/x.demo", "No such file or directory"},
    };
    for (const auto& [path, reason] : cases) {
        const auto opened = Recording::open(path);
        const auto* problem = std::get_if<std::string>(&opened);
        ASSERT_NE(problem, nullptr) << path;
        EXPECT_NE(problem->find(reason), std::string::npos) << *problem;
        EXPECT_NE(problem->find(path), std::string::npos) << *problem;
    }
    fs::remove(fifo);
}

}  // namespace
}  // namespace nova
