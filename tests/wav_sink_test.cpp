// The WAV sink: a demo's sound rendered in the run's real time, as heard live. The tones
// found in the file must be those of the trace, where and as long as the trace's pauses
// at the demo's speed put them; the file is whole or not there at all.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/demo/demo_file.h"
#include "platform/demo/headless.h"
#include "platform/demo/replay_controls.h"
#include "platform/export/wav_sink.h"
#include "platform/run/device_module.h"
#include "export_run.h"
#include "sound_measure.h"
#include "trace_sound.h"

namespace nova {
namespace {

namespace fs = std::filesystem;

// One audio buffer of the live game: what the WAV may be off by.
constexpr double kBufferFrames = 512;
constexpr double kRate = WavSink::kSampleRate;

using exports::demo;
using exports::Exit;
using exports::readText;

std::string demoText(const std::string& name) { return readText(fs::path(NOVA_DEMO_DIR) / name); }

// A demo that records its waits is held only where it says; this one says 0 before its
// first poll, which waits for nothing, and its other waits are left out. The trace cannot
// show where a replay would hold.
std::string withoutHolds(const std::string& text) {
    return "WAIT:0 " + std::regex_replace(text, std::regex(R"(\bWAIT:[0-9]+)"), "");
}

DemoScript demoScript(const std::string& text) {
    auto parsed = parseDemo(text);
    EXPECT_TRUE(std::holds_alternative<DemoScript>(parsed)) << text.substr(0, 80);
    return std::holds_alternative<DemoScript>(parsed) ? std::get<DemoScript>(std::move(parsed)) : DemoScript{};
}

struct WavFile {
    SF_INFO info{};
    std::vector<float> samples;
};

WavFile readWav(const fs::path& path) {
    WavFile wav;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &wav.info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror(nullptr);
        return wav;
    }
    wav.samples.resize(static_cast<std::size_t>(wav.info.frames * wav.info.channels));
    sf_readf_float(file, wav.samples.data(), wav.info.frames);
    sf_close(file);
    return wav;
}

class WavSinkTest : public exports::ExportTest {
protected:
    // Replays the demo's text headless with the WAV sink; returns the trace.
    std::string exportWav(const std::string& demo, const fs::path& target, int volumePercent = kFullVolume) {
        const auto writers = loadWavWriters(fs::path(NOVA_MODULE_DIR));
        if (const auto* problem = std::get_if<std::string>(&writers)) {
            ADD_FAILURE() << *problem;
            return {};
        }
        auto opened = WavSink::open(target.string(), std::get<WavWriters>(writers), volumePercent);
        if (const auto* problem = std::get_if<std::string>(&opened)) {
            ADD_FAILURE() << *problem;
            return {};
        }
        const auto wav = std::get<std::unique_ptr<WavSink>>(std::move(opened));
        std::string trace;
        HeadlessOptions options{.trace = true};
        options.sinks.push_back(wav.get());
        runHeadless(demoScript(demo), options, [&](std::string_view text) { trace += text; });
        EXPECT_EQ(wav->commit(), std::nullopt);
        return trace;
    }
};

struct DemoAtSpeed {
    const char* demo;
    std::vector<int> speedUnits;  // from each seeding on: the title's, the speed key's, ...
};

TEST_F(WavSinkTest, TonesAndLengthFollowTheTraceAtTheDemosPace) {
    const DemoAtSpeed cases[] = {
        {"game_over_meteor.demo", {0, 1500}},   // key 5
        {"game_over_king1.demo", {0, 2500}},    // key 3
        {"king_stage1.demo", {0, 4000}},        // key 1
        {"flight_continue.demo", {0, 100}},     // key 9, kept by the continue
        {"game_lost_battle.demo", {0, 400}},    // key 7; a tune holds the game up
        {"game_over_king2.demo", {0, 200}},     // key 8; a full queue holds the game, two tunes
        {"game_full.demo", {0, 200, 150}},      // key 8; all three tunes, then a replay 50 faster
    };
    for (const auto& [demo, speedUnits] : cases) {
        SCOPED_TRACE(demo);
        const std::string trace = exportWav(withoutHolds(demoText(demo)), dir / "run.wav");
        const WavFile wav = readWav(dir / "run.wav");
        EXPECT_EQ(wav.info.samplerate, WavSink::kSampleRate);
        EXPECT_EQ(wav.info.channels, 1);
        EXPECT_EQ(wav.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);

        const auto expected = measure::expectedSound(trace, speedUnits);
        ASSERT_TRUE(expected.has_value());
        EXPECT_NEAR(static_cast<double>(wav.info.frames), expected->runEnd * kRate, kBufferFrames);

        const auto heard = measure::heardParts(wav.samples);
        ASSERT_EQ(heard.size(), expected->parts.size());
        for (std::size_t i = 0; i < heard.size(); ++i) {
            const measure::ExpectedPart& part = expected->parts[i];
            SCOPED_TRACE("part " + std::to_string(i) + " of " + std::to_string(part.frequency) + " Hz");
            EXPECT_NEAR(kRate / heard[i].period, part.frequency, part.frequency * 0.01);
            EXPECT_NEAR(heard[i].start, part.start * kRate, kBufferFrames);
            EXPECT_NEAR(heard[i].length(), part.length * kRate, kBufferFrames);
        }
    }
}

// A replay holds the title screen, where the speed key is awaited, for the time the
// demo records there, or a second where the demo records no waits at all: the sound that
// follows comes that much later.
TEST_F(WavSinkTest, HoldsAtThePlayersWaitsComeBetweenTheSounds) {
    const std::string title = "@5000 5\n";  // game_over_meteor's title: speed key 5 at once
    const std::string demo = demoText("game_over_meteor.demo");
    ASSERT_NE(demo.find(title), std::string::npos);
    struct Case {
        std::string title;
        double seconds;  // the hold
    };
    const Case cases[] = {
        {"@5000 . WAIT:1500 5\n", 1.5},  // an empty poll, then the key after 1.5 s
        {"@5000 . WAIT:0 5\n", 0.0},
        {"@5000 . 5\n", 1.0},  // recorded before waits were noted
    };
    exportWav(demo, dir / "at_once.wav");
    const WavFile atOnce = readWav(dir / "at_once.wav");
    const auto soundsAtOnce = measure::heardParts(atOnce.samples);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::string held = demo;
        held.replace(held.find(title), title.size(), c.title);
        exportWav(held, dir / "held.wav");
        const WavFile wav = readWav(dir / "held.wav");
        EXPECT_NEAR(static_cast<double>(wav.info.frames - atOnce.info.frames), c.seconds * kRate, kBufferFrames);
        const auto sounds = measure::heardParts(wav.samples);
        ASSERT_EQ(sounds.size(), soundsAtOnce.size());
        for (std::size_t i = 0; i < sounds.size(); ++i) {
            EXPECT_NEAR(sounds[i].start - soundsAtOnce[i].start, c.seconds * kRate, kBufferFrames) << i;
            EXPECT_NEAR(sounds[i].length(), soundsAtOnce[i].length(), kBufferFrames) << i;
        }
    }
}

// The WAV lasts as long as a watched replay says it does (its status line's total).
TEST_F(WavSinkTest, LastsAsLongAsTheWatchedReplay) {
    for (const char* demo : {"game_over_king2.demo", "flight_continue.demo", "game_full.demo"}) {
        SCOPED_TRACE(demo);
        exportWav(demoText(demo), dir / "run.wav");
        const double replaySeconds = std::chrono::duration<double>(replayLength(demoScript(demoText(demo)))).count();
        EXPECT_NEAR(static_cast<double>(readWav(dir / "run.wav").info.frames), replaySeconds * kRate, kBufferFrames);
    }
}

// An export sounds as the player heard it: the same samples scaled by the volume, as
// long, with the run's trace unchanged; at 0 the file is silence of the same length.
TEST_F(WavSinkTest, TheVolumeScalesTheSoundAndNothingElse) {
    const std::string demo = demoText("game_over_king2.demo");
    const std::string trace = exportWav(demo, dir / "full.wav");
    const WavFile full = readWav(dir / "full.wav");
    constexpr double kOneStep = 1.0 / 32767;  // a 16-bit sample's rounding, and the reading's
    for (const int volume : {50, 25, 1, kSilentVolume}) {
        SCOPED_TRACE("volume " + std::to_string(volume));
        EXPECT_EQ(exportWav(demo, dir / "run.wav", volume), trace);
        const WavFile wav = readWav(dir / "run.wav");
        ASSERT_EQ(wav.samples.size(), full.samples.size());
        double worst = 0.0;
        for (std::size_t i = 0; i < wav.samples.size(); ++i) {
            worst = std::max(worst, std::fabs(double{wav.samples[i]} - full.samples[i] * double{volumeGain(volume)}));
        }
        EXPECT_LE(worst, 2 * kOneStep);
    }
}

// Seconds into a cast of each event whose output holds `bytes`, the first of each burst
// (events less than a second apart are one burst).
std::vector<double> castBursts(const std::string& cast, const std::string& bytes) {
    std::vector<double> starts;
    double last = -1.0;
    std::istringstream lines(cast);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind('[', 0) != 0 || line.find(bytes) == std::string::npos) continue;
        const double at = std::stod(line.substr(1));
        if (starts.empty() || at - last > 1.0) starts.push_back(at);
        last = at;
    }
    return starts;
}

// The cast and the WAV of one run share its time line: each crash picture shows in the
// cast where the crash's first tone starts in the WAV, within one audio buffer.
TEST_F(WavSinkTest, TheCastAndTheWavOfARunLineUp) {
    const std::string meteor = "--replay " + demo("game_over_meteor.demo");
    ASSERT_EQ(run(meteor + " --export-cast " + (dir / "run.cast").string()).status, 0);
    ASSERT_EQ(run(meteor + " --export-wav " + (dir / "run.wav").string()).status, 0);
    // Light magenta on blue, as the cast's 256-colour terminal gets the crash picture.
    const std::vector<double> pictures = castBursts(readText(dir / "run.cast"), "38;5;207;48;5;19m");
    std::vector<double> crashTones;
    for (const auto& part : measure::heardParts(readWav(dir / "run.wav").samples)) {
        if (std::abs(kRate / part.period - 1000.0) < 10.0) crashTones.push_back(part.start / kRate);
    }
    ASSERT_EQ(pictures.size(), 3u);  // three ships lost
    ASSERT_EQ(crashTones.size(), pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) EXPECT_NEAR(pictures[i], crashTones[i], kBufferFrames / kRate) << i;
}

using WavExportTest = WavSinkTest;

TEST_F(WavExportTest, CommittedTracesStayTheSameWithTheWav) {
    for (const auto& entry : fs::directory_iterator(NOVA_DEMO_DIR)) {
        fs::path trace = entry.path();
        trace.replace_extension(".trace");
        if (entry.path().extension() != ".demo" || !fs::exists(trace)) continue;
        SCOPED_TRACE(entry.path().filename().string());
        const Exit exit = run("--replay " + entry.path().string() + " --headless --trace --export-wav " + (dir / "run.wav").string());
        EXPECT_EQ(exit.status, 0) << exit.err;
        EXPECT_EQ(readText(dir / "out"), readText(trace));
        EXPECT_EQ(filesLeft(), std::vector<std::string>{"run.wav"});
    }
}

TEST_F(WavExportTest, WithoutHeadlessNothingButTheFile) {
    const Exit exit = run("--replay " + demo("game_over_meteor.demo") + " --export-wav=" + (dir / "run.wav").string());
    EXPECT_EQ(exit.status, 0);
    EXPECT_EQ(exit.err, "");
    EXPECT_EQ(readText(dir / "out"), "");
    EXPECT_GT(readWav(dir / "run.wav").info.frames, 5 * kRate);
    // A device is refused, as for every output: it is no file to replace.
    const Exit toDevice = run("--replay " + demo("game_over_meteor.demo") + " --export-wav /dev/null");
    EXPECT_EQ(toDevice.status, 2);
    EXPECT_NE(toDevice.err.find("character device"), std::string::npos) << toDevice.err;
}

TEST_F(WavExportTest, FailuresSayWhyInOneLineAndLeaveNoFileBehind) {
    const std::string target = (dir / "run.wav").string();
    expectFailuresLeaveNoFile({
        {"--replay " + demo("game_over_meteor.demo") + " --export-wav " + (dir / "none" / "run.wav").string(), "", "none/run.wav"},
        {"--replay " + demo("game_over_meteor.demo") + " --export-wav " + dir.string(), "", "directory"},
        {"--replay " + demo("game_over_meteor.demo") + " --export-wav /dev/full", "", "/dev/full"},
        // A file size limit stands in for a full disk; the signal it sends is ignored.
        {"--replay " + demo("game_over_meteor.demo") + " --export-wav " + target, "ulimit -f 64; trap '' XFSZ; ", "failed"},
        {"--replay " + (dir / "bad.demo").string() + " --export-wav " + target, "", "line 1"},
        {"--export-wav " + target, "", "--replay"},
        {"--replay " + demo("game_over_meteor.demo") + " --export-wav", "", "--export-wav"},
        {"--replay " + demo("game_over_meteor.demo") + " --export-wav a.wav --export-wav " + target, "", "twice"},
    }, target);
}

}  // namespace
}  // namespace nova
