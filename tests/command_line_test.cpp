// The program as a player or a script meets it: options, demo files and their errors,
// and the trace and screen format of headless runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/demo/printable.h"
#include "platform/pixels/png_file.h"
#include "platform/run/command_line.h"

namespace nova {
namespace {

namespace fs = std::filesystem;

// What one run of the program left behind. A status of -1 means that it did not start or did not
// exit by itself, and no test expects that value. The two texts are copies, so they outlive the
// next run, which overwrites the files they came from.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string and no error, so a caller that must tell a
// missing file from an empty one has to check first, as the test of the committed demos does.
std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Gives a test a folder of its own. Its name holds the process id, so test processes running side
// by side keep apart; tests within one process take turns with the same name, which is why
// TearDown must remove it.
class BinaryTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("nova-cli-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // The stream is a temporary that dies at the end of its statement, so the text is flushed and
    // the file closed before the program gets to read it.
    fs::path writeDemo(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }

    // Runs the game with standard input not a terminal.
    // Runs the game with these arguments exactly as given, bytes no shell would pass.
    Outcome runWith(const std::vector<std::string>& arguments) {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, (dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 2, (dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // posix_spawn wants pointers to non-const char, hence the casts. They point into
        // `arguments`, which outlives the call, and the list must end with a null pointer.
        std::vector<char*> argv{const_cast<char*>(NOVA_BINARY)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, NOVA_BINARY, &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        int raw = 0;
        // posix_spawn returns an error number instead of setting errno. `spawned` is tested first
        // so that waitpid is not called for a child that does not exist.
        if (spawned != 0 || ::waitpid(child, &raw, 0) != child) return {};
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(dir / "out"), readFile(dir / "err")};
    }

    // `before` is shell text run first, as a limit the program is to run under. No display
    // either, so that a run without a terminal never opens a window.
    Outcome run(const std::string& arguments, const std::string& before = "") {
        // A shell reads the joined text, so `before` must end with its own separator, as "ulimit
        // -v 80000; " does, and an argument holding a space or a # needs quotes inside the string,
        // as two of the --base cases have.
        const std::string command = before + "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(NOVA_BINARY) + " " + arguments + " </dev/null >" +
                                    (dir / "out").string() + " 2>" + (dir / "err").string();
        // The shell passes on the exit status of its last command, the game. A game ended by a
        // signal gives -1 or a shell status above 128, neither of which can be mistaken for the 0,
        // 2 or 3 that the tests expect.
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(dir / "out"), readFile(dir / "err")};
    }
};

TEST_F(BinaryTest, BadCommandLinesGetOneLineAndStatusTwo) {
    const auto demo = writeDemo("ok.demo", "1").string();
    const std::string record = (dir / "rec.demo").string();
    // Limits are tried from just outside: --pace 9 and 1001 flank the accepted 10 to 1000,
    // --volume -1 and 101 flank 0 to 100. Many other entries combine options that exclude or need
    // one another. The demo itself is well formed, so those are refused for their options and not
    // for the file.
    const std::string cases[] = {
        "--bogus",
        "--record",
        "--replay",
        "--record " + record + " --replay " + demo,
        "--headless",
        "--trace --replay " + demo,
        "--replay " + demo + " --dump",
        "--replay " + demo + " --replay " + demo + " --headless",
        "--record " + record + " extra",
        "--mute=yes",
        "--screenshot 1 " + record,
        "--replay " + demo + " --screenshot 0 " + record,
        "--replay " + demo + " --screenshot 1x " + record,
        "--replay " + demo + " --screenshot -1 " + record,
        "--replay " + demo + " --screenshot 1",
        "--replay " + demo + " --screenshot=1 " + record,
        "--replay " + demo + " --screenshot 1 " + record + " --trace",
        "--replay " + demo + " --screenshot 1 " + record + " --screenshot 2 " + record,
        "--speed 0",
        "--speed 10",
        "--speed",
        "--speed=fast",
        "--replay " + demo + " --speed 1",
        "--pace 9",
        "--pace 1001",
        "--pace 50%",
        "--replay " + demo + " --headless --pace 200",
        "--replay " + demo + " --export-cast " + record + " --pace 200",
        "--volume -1",
        "--volume 101",
        "--volume",
        "--volume=loud",
        "--replay " + demo + " --headless --volume 50",
        "--replay " + demo + " --export-cast " + record + " --volume 50",
        "--replay " + demo + " --screenshot 1 " + record + " --volume 50",
        "--replay " + demo + " --export-cast " + record + " --screenshot 1 " + record,
        "--export-cast " + record,
        "--record " + record,  // standard input is not a terminal, and there is no display
        "--window --record " + record,
        "--terminal --record " + record,
        "--window --terminal",
        "--window=yes",
        "--replay " + demo + " --headless --window",
        "--replay " + demo + " --screenshot 1 " + record + " --terminal",
        "--replay " + demo + " --export-wav " + record + " --window",
        "--export-video " + record,
        "--replay " + demo + " --export-video " + record + " --export-cast " + record,
        "--replay " + demo + " --export-video " + record + " --screenshot 1 " + record,
        "--replay " + demo + " --export-video " + record + " --pace 200",
        "--replay " + demo + " --export-video " + record + " --video-scale 5",
        "--replay " + demo + " --headless --video-scale 2",
        "--share-link",
        "--base http://127.0.0.1:8000/",
        "--share-link " + demo + " --base",
        "--share-link " + demo + " --base x --base y",
        "--share-link " + demo + " --headless",
        "--runs --share-link " + demo,
        "--share-link " + demo + " --base 127.0.0.1:8000/",
        "--share-link " + demo + " --base 'http://127.0.0.1:8000/#top'",
        "--share-link " + demo + " --base 'http://127.0.0.1:8000/a page'",
        "--share-link " + writeDemo("malformed.demo", ". ZZZ .").string(),
    };
    for (const std::string& arguments : cases) {
        const Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.status, 2) << arguments;
        EXPECT_TRUE(outcome.out.empty()) << arguments;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << arguments << ": " << outcome.err;
        EXPECT_EQ(outcome.err.rfind("nova-gate: ", 0), 0U) << outcome.err;
        // `record` is the output path for recordings, screenshots and exports alike, so a refusal
        // that came only after the output had been opened would show here.
        EXPECT_FALSE(fs::exists(record)) << arguments;
    }
}

TEST_F(BinaryTest, DemoFileProblemsAreNamed) {
    struct Case {
        std::string file;
        std::string mention;
    };
    const Case cases[] = {
        {(dir / "missing.demo").string(), "missing.demo"},
        {writeDemo("bad.demo", "# fine\n. . 1\n\n8 +8\n").string(), "line 4"},
        {writeDemo("bad2.demo", "@12 . SPACEBAR").string(), "'SPACEBAR'"},
        {dir.string(), "cannot read"},
        {writeDemo("old_mac.demo", "# CR line ends\r. .\r\rSPACEBAR\r").string(), "line 4"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run("--replay " + c.file + " --headless --trace");
        EXPECT_EQ(outcome.status, 2) << c.file;
        EXPECT_TRUE(outcome.out.empty());
        EXPECT_NE(outcome.err.find(c.mention), std::string::npos) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    }
}

// The program under a limit on its memory: a demo it can hold plays, one it cannot is
// refused with a message and status 2, never ended by an abort.
TEST_F(BinaryTest, ADemoTooLargeForTheMemoryIsRefused) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's runtime reserves more address space than the limit";
#endif
    std::string huge;
    for (int i = 0; i < (1 << 22); ++i) huge += "8 9 ";  // 16 MiB, 8 Mi tokens: about 100 MB as a script
    const auto small = writeDemo("small.demo", "@11 9").string();
    const auto large = writeDemo("large.demo", huge).string();
    const std::string limit = "ulimit -v 80000; ";  // KiB
    // The small demo runs under the same limit to show that the program can start at all within
    // it. The limit is about 82 MB, below the 100 MB or so of the large script, so only the demo's
    // size can explain the refusal.
    const Outcome plays = run("--replay " + small + " --headless", limit);
    EXPECT_EQ(plays.status, 0) << plays.err;
    const Outcome refused = run("--replay " + large + " --headless", limit);
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.out.empty());
    EXPECT_EQ(refused.err, "nova-gate: cannot read demo file '" + large + "': it needs more memory than there is\n");
}

TEST_F(BinaryTest, AnUnreadableDemoGetsTheSystemsReason) {
    struct Case {
        std::string file;
        std::string reason;
    };
    // On Linux both paths can be opened for reading and fail only when read, /proc/self/mem
    // because nothing is mapped at address 0. A check made on opening alone would let them
    // through.
    const Case cases[] = {
        {dir.string(), ": Is a directory"},
        {"/proc/self/mem", ": Input/output error"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run("--replay " + c.file + " --headless");
        EXPECT_EQ(outcome.status, 2) << c.file;
        EXPECT_EQ(outcome.err, "nova-gate: cannot read demo file '" + c.file + "'" + c.reason + "\n");
    }
}

// A path or an argument is shown with its control characters made visible: the message
// stays one line and sends nothing to the terminal but text.
TEST_F(BinaryTest, PathsAndArgumentsAreShownEscaped) {
    // A line break, a colour sequence begun by ESC, a control byte above 0x7f and a backslash. The
    // backslash is shown doubled so that an escaped newline differs from a name that really holds
    // the four characters \x0a.
    const std::string odd = "new\nline\x1b[31m\x9b\\";
    const std::string shown = "new\\x0aline\\x1b[31m\\x9b\\\\";
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"--" + odd}, "unknown argument '--" + shown + "' (see nova-gate --help)"},
        {{"--replay", (dir / odd).string(), "--headless"},
         "cannot read demo file '" + (dir / shown).string() + "': No such file or directory"},
        {{"--replay", writeDemo(odd + ".demo", ". .\nx@").string(), "--headless"},
         "demo file '" + (dir / shown).string() + ".demo', line 2: unknown key or malformed join: 'x@'"},
    };
    for (const Case& c : cases) {
        // `run` would not do here: its shell would end the command at the newline and treat the
        // backslash as its own.
        const Outcome outcome = runWith(c.arguments);
        EXPECT_EQ(outcome.status, 2) << c.message;
        EXPECT_EQ(outcome.err, "nova-gate: " + c.message + "\n");
    }
}

TEST(PrintableTest, ControlCharactersAndOtherBytesAreEscaped) {
    struct Case {
        std::string_view text;
        std::string shown;
    };
    // The NUL case spells out its length of 4, or the view would stop before the NUL. Bytes from
    // 0x80 up are escaped one by one, so é, two bytes in UTF-8, comes out as \xc3\xa9.
    const Case cases[] = {
        {"demos/a b.demo", "demos/a b.demo"},
        {"tab\there", "tab\\x09here"},
        {"cr\r", "cr\\x0d"},
        {std::string_view("nul\0", 4), "nul\\x00"},
        {"del\x7f", "del\\x7f"},
        {"\xc3\xa9t\xc3\xa9", "\\xc3\\xa9t\\xc3\\xa9"},
        {"back\\slash", "back\\\\slash"},
    };
    for (const Case& c : cases) EXPECT_EQ(printable(c.text), c.shown) << c.shown;
}

TEST_F(BinaryTest, HelpAndVersion) {
    const Outcome help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--replay FILE"), std::string::npos);
    const Outcome version = run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("nova-gate ", 0), 0U);
}

// Output that cannot be written (a full disk, a closed standard output) ends with one
// line naming the reason and the status for lost output, never as if all was well.
TEST_F(BinaryTest, LostOutputIsReported) {
    const auto demo = writeDemo("stage.demo", "@11 9").string();
    struct Case {
        std::string arguments;
        std::string redirection;
        std::string reason;
    };
    // Writes to /dev/full fail with ENOSPC; `>&-` starts the program with descriptor 1 closed, so
    // its writes fail with EBADF.
    const std::string full = ">/dev/full", closed = ">&-";
    const std::string noSpace = "No space left on device", badDescriptor = "Bad file descriptor";
    const Case cases[] = {
        {"--replay " + demo + " --headless --trace --dump", full, noSpace},
        {"--replay " + demo + " --headless --trace --dump", closed, badDescriptor},
        {"--replay " + demo + " --headless", full, noSpace},
        {"--help", full, noSpace},
        {"--help", closed, badDescriptor},
        {"--version", full, noSpace},
        {"--version", closed, badDescriptor},
        {"--share-link " + demo, full, noSpace},
    };
    for (const Case& c : cases) {
        // `run` sends standard output to a file, so the command is put together here. Short output
        // may wait in a buffer, and its loss then appears only if the final flush is checked too.
        const std::string command =
            std::string(NOVA_BINARY) + " " + c.arguments + " </dev/null " + c.redirection + " 2>" + (dir / "err").string();
        const int raw = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 3) << command;
        EXPECT_EQ(readFile(dir / "err"), "nova-gate: cannot write to standard output: " + c.reason + "\n") << command;
    }
}

TEST_F(BinaryTest, HeadlessTraceFollowsTheContract) {
    // The two @ entries lead to two seed lines, followed by two pauses and the end line: five
    // lines before `screen`.
    const auto demo = writeDemo("stage.demo", "@11 . 5 @1573039").string();
    const Outcome outcome = run("--replay " + demo + " --headless --trace");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(outcome.err.empty());
    std::istringstream lines(outcome.out);
    std::string line;
    std::vector<std::string> trace;
    while (std::getline(lines, line) && line != "screen") trace.push_back(line);
    // Fatal, since the lines below index the trace up to 4. The loop above has already consumed
    // the `screen` line, so the count that follows starts at the screen's first row.
    ASSERT_EQ(trace.size(), 5U) << outcome.out;
    EXPECT_EQ(trace[0], "seed 3f1aab91");
    EXPECT_EQ(trace[1], "seed 47a8bff9");
    const std::regex pause("pause 5 [0-9a-f]{16}");
    EXPECT_TRUE(std::regex_match(trace[2], pause)) << trace[2];
    EXPECT_TRUE(std::regex_match(trace[3], pause)) << trace[3];
    EXPECT_TRUE(std::regex_match(trace[4], std::regex("end keys [0-9a-f]{16}"))) << trace[4];

    int rows = 0;
    while (std::getline(lines, line) && line != "attributes") ++rows;
    EXPECT_EQ(rows, 25);
    // A good line adds 1 and a bad one 100, so only exactly 25 good lines and no others give 25. A
    // row's 160 digits are two hex digits for each of 80 columns.
    int attributeRows = 0;
    const std::regex hexRow("[0-9a-f]{160}");
    while (std::getline(lines, line)) attributeRows += std::regex_match(line, hexRow) ? 1 : 100;
    EXPECT_EQ(attributeRows, 25);
}

TEST_F(BinaryTest, DumpAfterEveryPauseAndSameRunSameOutput) {
    const auto demo = writeDemo("stage.demo", "@11 9").string();
    const Outcome first = run("--replay " + demo + " --headless --trace --dump");
    const Outcome second = run("--replay " + demo + " --headless --trace --dump");
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out, second.out);
    std::size_t screens = 0;
    // The newlines on both sides make sure that `screen` stands alone on its line, so the word
    // inside a longer line is not counted.
    for (std::size_t at = first.out.find("\nscreen\n"); at != std::string::npos; at = first.out.find("\nscreen\n", at + 1))
        ++screens;
    EXPECT_EQ(screens, 3U);  // two banner pauses and the end
    EXPECT_NE(first.out.find("pause 5 "), std::string::npos);
}

// Committed demos replay to their committed traces, so any change to the game shows; a
// demo committed without its trace would check nothing.
TEST_F(BinaryTest, CommittedDemosReplayToTheirTraces) {
    // Guards against an empty demo folder, where the loop would compare nothing and the test would
    // still pass.
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(NOVA_DEMO_DIR)) {
        if (entry.path().extension() != ".demo") continue;
        fs::path expected = entry.path();
        expected.replace_extension(".trace");
        // readFile would turn a missing trace into an empty string, and the failure would look
        // like a change in the game.
        if (!fs::exists(expected)) {
            ADD_FAILURE() << entry.path() << " has no trace beside it";
            continue;
        }
        const Outcome outcome = run("--replay " + entry.path().string() + " --headless --trace");
        EXPECT_EQ(outcome.out, readFile(expected)) << entry.path();
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// The title screen, drawn as a VGA shows it, is the picture committed for the README.
TEST_F(BinaryTest, ScreenshotOfTheTitleIsTheCommittedPicture) {
    const fs::path shot = dir / "title.png";
    const Outcome outcome =
        run("--replay " + std::string(NOVA_DEMO_DIR) + "/title_to_stage.demo --screenshot 1 " + shot.string());
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(outcome.out.empty());
    EXPECT_TRUE(outcome.err.empty());
    const auto made = readPng(shot.string());
    const auto committed = readPng(NOVA_SCREENSHOT_DIR "/title.png");
    // readPng gives either the picture or a text with the reason. This must be asserted before the
    // std::get<RgbaImage> calls below, which throw on the other alternative.
    ASSERT_TRUE(std::holds_alternative<RgbaImage>(made)) << std::get<std::string>(made);
    ASSERT_TRUE(std::holds_alternative<RgbaImage>(committed)) << std::get<std::string>(committed);
    // 80 columns of 9 pixels and 25 rows of 16 make 720 by 400, the size of VGA text mode.
    EXPECT_EQ(std::get<RgbaImage>(made).width, 720);
    EXPECT_EQ(std::get<RgbaImage>(made).height, 400);
    EXPECT_TRUE(std::get<RgbaImage>(made) == std::get<RgbaImage>(committed));
    // Written with its 16 colours as a palette, 4 bits a pixel: a fraction of the RGBA
    // picture's bytes to compress. The header's bit depth and colour type (3: palette).
    constexpr std::size_t kBitDepthAt = 24, kColourTypeAt = 25;
    // A PNG starts with 8 bytes of signature, 4 of chunk length, 4 of chunk type, 4 of width and 4
    // of height, which puts the bit depth at 24 and the colour type at 25. The size is asserted
    // first so that both indexes are valid.
    const std::string bytes = readFile(shot);
    ASSERT_GT(bytes.size(), kColourTypeAt);
    EXPECT_EQ(bytes[kBitDepthAt], 4);
    EXPECT_EQ(bytes[kColourTypeAt], 3);
}

TEST_F(BinaryTest, ScreenshotProblemsLeaveNoFile) {
    // The entries `. . 0 C 9` make the five polls; @11 and @0 do not count. Poll 6 is the first
    // that never comes.
    const auto demo = writeDemo("title.demo", "@11 . . 0 C 9 @0").string();
    struct Case {
        std::string poll, file, mention;
    };
    // 99999999999 does not fit in 32 bits and must be reported as past the end, not wrapped to a
    // smaller poll. /dev/full must be refused for its kind, not for the lack of space a write
    // would meet.
    const Case cases[] = {
        {"6", (dir / "late.png").string(), "ends before poll 6 (it makes 5 polls)"},
        {"99999999999", (dir / "late.png").string(), "it makes 5 polls"},
        {"1", "/dev/full", "cannot write '/dev/full': not a regular file"},
        {"1", (dir / "no-folder" / "shot.png").string(), "No such file or directory"},
        {"1", dir.string(), "it is a directory"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run("--replay " + demo + " --screenshot " + c.poll + " " + c.file);
        EXPECT_EQ(outcome.status, 2) << c.file;
        EXPECT_TRUE(outcome.out.empty());
        EXPECT_NE(outcome.err.find(c.mention), std::string::npos) << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    }
    EXPECT_FALSE(fs::exists(dir / "late.png"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
    // Directory order is unspecified, hence the sort. `out` and `err` were left by `run` itself.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"err", "out", "title.demo"}));  // no picture, no temporary file
}

TEST(CommandLineTest, OptionsAndTheirValues) {
    // The result is either a CommandLine or a CommandLineError, and std::get throws on the wrong
    // one, so an unexpected refusal fails the test.
    const auto line = std::get<CommandLine>(parseCommandLine({"--replay=a.demo", "--headless", "--trace", "--mute"}));
    EXPECT_EQ(line.replayFile, "a.demo");
    EXPECT_TRUE(line.headless && line.trace && line.mute && !line.dump);
    // The parser accepts this line although the program refuses to record without a terminal or a
    // display, so that check lies outside parseCommandLine.
    const auto record = std::get<CommandLine>(parseCommandLine({"--record", "x.demo"}));
    EXPECT_EQ(record.recordFile, "x.demo");
    EXPECT_TRUE(std::holds_alternative<CommandLineError>(parseCommandLine({"--record="})));
    // --screenshot takes the next two arguments. With --replay coming after it, the need for a
    // replay can be judged only once the whole line is read.
    const auto shot = std::get<CommandLine>(parseCommandLine({"--screenshot", "420", "a.png", "--replay", "b.demo"}));
    ASSERT_TRUE(shot.screenshot.has_value());
    EXPECT_EQ(shot.screenshot->poll, 420U);
    EXPECT_EQ(shot.screenshot->file, "a.png");
    EXPECT_FALSE(shot.headless);
    const auto paced = std::get<CommandLine>(parseCommandLine({"--speed=1", "--pace", "250"}));
    EXPECT_EQ(paced.speedKey, 1);
    EXPECT_EQ(paced.pacePercent, 250);
    const auto watched = std::get<CommandLine>(parseCommandLine({"--replay", "a.demo", "--pace=10"}));
    EXPECT_EQ(watched.pacePercent, 10);
    // 0 stands for no --speed given and cannot clash with a real choice, as `--speed 0` is
    // refused.
    EXPECT_EQ(watched.speedKey, 0);
    const auto cast = std::get<CommandLine>(parseCommandLine({"--export-cast=run.cast", "--replay", "a.demo"}));
    EXPECT_EQ(cast.exportCast, "run.cast");
    EXPECT_FALSE(cast.headless);
    const auto video = std::get<CommandLine>(
        parseCommandLine({"--export-video=run.webm", "--replay", "a.demo", "--video-scale", "3", "--volume", "40"}));
    EXPECT_EQ(video.exportVideo, "run.webm");
    EXPECT_EQ(video.videoScale, 3);
    EXPECT_EQ(video.volumePercent, 40);
    const auto problem = std::get<CommandLineError>(parseCommandLine({"--pace", "5"})).problem;
    EXPECT_EQ(problem, "--pace needs a whole number from 10 to 1000, not '5'");
    // Volume needs an optional where speed does not: 0 is a real volume, so an absent option must
    // look different.
    EXPECT_EQ(std::get<CommandLine>(parseCommandLine({})).volumePercent, std::nullopt);  // the settings decide
    EXPECT_EQ(std::get<CommandLine>(parseCommandLine({"--volume", "0"})).volumePercent, 0);
    const auto exported = std::get<CommandLine>(parseCommandLine({"--replay", "a.demo", "--export-wav", "a.wav", "--volume=40"}));
    EXPECT_EQ(exported.volumePercent, 40);
    const auto loud = std::get<CommandLineError>(parseCommandLine({"--volume", "150"})).problem;
    EXPECT_EQ(loud, "--volume needs a whole number from 0 to 100, not '150'");
}

}  // namespace
}  // namespace nova
