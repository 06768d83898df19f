// The rules every output follows (pending_file.h): links are written through and stay,
// what is not a regular file is refused, a replaced file keeps its mode, a signal that
// ends the program leaves no temporary file, and a file size limit is a reported failure.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "platform/demo/pending_file.h"
#include "platform/demo/recording.h"
#include "platform/live/signals.h"
#include "export_run.h"

namespace nova {
namespace {

using namespace exports;

using OutputFilesTest = ExportTest;

// Writes `text` to `path` as an export does; the problem, if any.
std::optional<std::string> exportTo(const std::string& path, const std::string& text) {
    auto created = PendingFile::create(path);
    if (auto* problem = std::get_if<std::string>(&created)) return *problem;
    auto& file = std::get<PendingFile>(created);
    std::fputs(text.c_str(), file.stream());
    return file.commit();
}

// Records a short demo to `path` as a live run does; the problem, if any.
std::optional<std::string> recordTo(const std::string& path) {
    auto opened = Recording::open(path);
    if (auto* problem = std::get_if<std::string>(&opened)) return *problem;
    auto& recording = *std::get<std::unique_ptr<Recording>>(opened);
    if (auto problem = recording.start()) return problem;
    recording.writer().poll("5");
    return recording.finish();
}

TEST_F(OutputFilesTest, ALinkIsWrittenThroughToItsFileAndStays) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name, where it leads
        std::string written;
    };
    const Case cases[] = {
        {"to a file", {{"link", "real"}}, "real"},
        {"dangling", {{"link", "absent"}}, "absent"},
        {"to a link", {{"link", "middle"}, {"middle", "real"}}, "real"},
        {"absolute, into a folder", {{"link", (dir / "sub" / "real").string()}}, "sub/real"},
    };
    for (const Case& test : cases) {
        for (const bool recording : {false, true}) {
            SCOPED_TRACE(std::string(test.what) + (recording ? ", recorded" : ", exported"));
            fs::remove_all(dir);
            fs::create_directories(dir / "sub");
            std::ofstream(dir / "real") << "an older file";
            std::ofstream(dir / "sub" / "real") << "an older file";
            for (const auto& [name, leadsTo] : test.links) fs::create_symlink(leadsTo, dir / name);

            const std::string link = (dir / "link").string();
            EXPECT_EQ(recording ? recordTo(link) : exportTo(link, "new"), std::nullopt);
            const std::string text = readText(dir / test.written);
            EXPECT_TRUE(recording ? text.ends_with("\n5\n") : text == "new") << text;
            for (const auto& [name, leadsTo] : test.links) {
                ASSERT_TRUE(fs::is_symlink(dir / name)) << name;
                EXPECT_EQ(fs::read_symlink(dir / name), leadsTo);
            }
            for (const auto& entry : fs::recursive_directory_iterator(dir))
                EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();  // no temporary left
        }
    }
}

TEST_F(OutputFilesTest, WhatIsNotARegularFileIsRefusedAndLeftAlone) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "folder", dir / "to-folder");
    fs::create_symlink("/dev/null", dir / "to-device");
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    const std::pair<std::string, std::string> cases[] = {
        {(dir / "to-folder").string(), "it is a directory"},
        {(dir / "to-device").string(), "not a regular file but a character device"},
        {(dir / "loop-a").string(), "Too many levels of symbolic links"},
        // Standard output in a pipe: a link of /proc, to something without a name.
        {"/proc/self/fd/" + std::to_string(pipeEnds[1]), "not a regular file but a pipe"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        for (const auto& problem : {exportTo(path, "new"), recordTo(path)}) {
            ASSERT_TRUE(problem.has_value());
            EXPECT_NE(problem->find(reason), std::string::npos) << *problem;
        }
    }
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    EXPECT_EQ(filesLeft(), (std::vector<std::string>{"folder", "loop-a", "loop-b", "to-device", "to-folder"}));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// With standard output redirected to a file, /dev/stdout leads to that file: it gets the
// export and the link stays. A link of our own stands for /dev/stdout, which a program
// that got this wrong would replace for the whole system.
TEST_F(OutputFilesTest, StandardOutputInAFileGetsTheExport) {
    fs::create_symlink("/proc/self/fd/1", dir / "stdout");
    const Exit exit = run("--replay " + demo("game_over_meteor.demo") + " --export-cast " + (dir / "stdout").string());
    EXPECT_EQ(exit.status, 0) << exit.err;
    EXPECT_EQ(readText(dir / "out").rfind("{\"version\": 2", 0), 0U);
    EXPECT_TRUE(fs::is_symlink(dir / "stdout"));
    EXPECT_EQ(filesLeft(), std::vector<std::string>{"stdout"});
}

// And, run by root, its owner: another user's file stays theirs.
TEST_F(OutputFilesTest, AReplacedFileKeepsItsModeAndOwner) {
    constexpr uid_t kSomeoneElse = 65534;
    const fs::path path = dir / "private.cast";
    std::ofstream(path) << "an older file";
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(path.c_str(), kSomeoneElse, kSomeoneElse), 0);
    }
    EXPECT_EQ(exportTo(path.string(), "new"), std::nullopt);
    EXPECT_EQ(readText(path), "new");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, root ? kSomeoneElse : ::geteuid());
    EXPECT_EQ(status.st_gid, root ? kSomeoneElse : ::getegid());
}

// A file size limit makes the write fail, which is reported; it does not end the program.
TEST_F(OutputFilesTest, AFileSizeLimitIsAReportedFailure) {
    const std::string target = (dir / "run.cast").string();
    expectFailuresLeaveNoFile({{"--replay " + demo("game_full.demo") + " --export-cast " + target, "ulimit -f 8; ",
                                "File too large"}},
                              target);
}

// The program, exporting, ended by each signal that asks a program to end: it ends as the
// signal ends a program and leaves no temporary file, and an older file as it was.
TEST_F(OutputFilesTest, ASignalLeavesNoTemporaryFile) {
    const fs::path target = dir / "run.cast";
    for (const int signo : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signo));
        std::ofstream(target) << "an older file";
        int output[2];
        ASSERT_EQ(::pipe(output), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Its screens go to a pipe nobody reads: the run stands still with its file open.
            ::dup2(output[1], STDOUT_FILENO);
            ::close(output[0]);
            const std::string replay = demo("game_full.demo");
            ::execl(NOVA_BINARY, NOVA_BINARY, "--replay", replay.c_str(), "--headless", "--dump", "--export-cast",
                    target.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(output[1]);
        const auto temporaryThere = [&] { return filesLeft().size() == 2; };
        for (int tries = 0; tries < 10'000 && !temporaryThere(); ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(temporaryThere());
        ::kill(child, signo);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(output[0]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signo) << status;
        EXPECT_EQ(filesLeft(), std::vector<std::string>{"run.cast"});
        EXPECT_EQ(readText(target), "an older file");
    }
}

// A live run's recording meets a file size limit: the game is not asked to stop, and the
// recording says why it is not whole. In a child process, for the limit and the handlers.
TEST_F(OutputFilesTest, AFileSizeLimitDoesNotStopTheGame) {
    constexpr rlim_t kLimit = 4096;
    constexpr int kStopped = 1 << 0;
    constexpr int kNotReported = 1 << 1;
    const std::string path = (dir / "limited.demo").string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int result = 0;
        std::signal(SIGXFSZ, SIG_DFL);  // as the program starts, whatever tests ran before
        installTerminalSignals();
        const rlimit limit{kLimit, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto opened = Recording::open(path);
        if (auto* recording = std::get_if<std::unique_ptr<Recording>>(&opened); recording && !(*recording)->start()) {
            for (int poll = 0; poll < 10'000; ++poll) (*recording)->writer().poll(std::to_string(poll));
            const auto problem = (*recording)->finish();
            if (!problem || problem->find("File too large") == std::string::npos) result |= kNotReported;
        } else {
            result |= kNotReported;
        }
        if (terminalStopSignal() != 0) result |= kStopped;
        ::_exit(result);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status) & kStopped, 0) << "the game was asked to stop";
    EXPECT_EQ(WEXITSTATUS(status) & kNotReported, 0) << "the recording did not report the limit";
    EXPECT_LE(fs::file_size(path), kLimit);
}

}  // namespace
}  // namespace nova
