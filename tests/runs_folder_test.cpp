// The runs folder: where it is, how its runs are named, listed newest first, bounded, and
// picked by "last" or their number; a folder that cannot take a run says why.
#include "platform/demo/runs_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "demo_files.h"
#include "platform/run/command_line.h"

namespace nova::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using std::chrono::system_clock;

// 2026-12-18 10:04:05 UTC.
const system_clock::time_point kStart{seconds{1797588245}};

// A temporary XDG_DATA_HOME for each test, the old one put back after it.
class RunsFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string before the variable is set, because setting it may make the pointer
        // from getenv invalid.
        if (const char* old = std::getenv("XDG_DATA_HOME")) oldData_ = old;
        // A writable array, since mkdtemp puts the name it made in place of the X's.
        char pattern[] = "/tmp/nova-runs-XXXXXX";
        data_ = ::mkdtemp(pattern);
        ::setenv("XDG_DATA_HOME", data_.c_str(), 1);
        // Only the path is worked out here; the folder itself is first made by a claim, and some
        // tests rely on its not being there yet.
        folder_ = data_ / "nova-gate" / "runs";
    }
    void TearDown() override {
        fs::remove_all(data_);
        if (oldData_) {
            ::setenv("XDG_DATA_HOME", oldData_->c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
    }
    // Claims a run started `after` seconds after kStart.
    fs::path claim(int after) {
        // A refused claim is recorded by the check, and then std::get throws, so a test never goes
        // on with a path it did not get.
        const auto claimed = claimRunFile(folder_, kStart + seconds{after});
        EXPECT_TRUE(std::holds_alternative<fs::path>(claimed));
        return std::get<fs::path>(claimed);
    }
    // Gives the names in the order keptRuns has them; sorting here would hide a wrong order from
    // the tests.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& run : keptRuns(folder_)) found.push_back(run.filename().string());
        return found;
    }

    fs::path data_;
    fs::path folder_;
    // Empty when the variable was not set at all, so that TearDown unsets it instead of leaving it
    // as an empty string.
    std::optional<std::string> oldData_;
};

// A relative XDG_DATA_HOME counts as none: both it and an unset variable lead to the folder under
// HOME.
TEST_F(RunsFolderTest, IsUnderXdgDataHomeWhenAbsoluteElseUnderHome) {
    EXPECT_EQ(std::get<fs::path>(runsFolder()), folder_);
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ(std::get<fs::path>(runsFolder()), fs::path(home) / ".local/share/nova-gate/runs");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(std::get<fs::path>(runsFolder()), fs::path(home) / ".local/share/nova-gate/runs");
}

TEST_F(RunsFolderTest, NamesARunByItsStartAndNeverReusesAName) {
    EXPECT_EQ(runFileName(kStart), "2026-12-18T10-04-05.demo");
    EXPECT_EQ(runFileName(kStart, 2), "2026-12-18T10-04-05-2.demo");
    // A claim leaves a file behind that holds the name, so the same start gets -2 the second time
    // and -3 the third.
    EXPECT_EQ(claim(0).filename(), "2026-12-18T10-04-05.demo");
    EXPECT_EQ(claim(0).filename(), "2026-12-18T10-04-05-2.demo");
    EXPECT_EQ(claim(0).filename(), "2026-12-18T10-04-05-3.demo");
}

TEST_F(RunsFolderTest, ListsRunsNewestFirstAndLeavesOtherFilesAlone) {
    // Claimed out of time order, so that newest first cannot come from the order of claiming. The
    // three runs at 0 become the plain name, -2 and -3.
    for (const int after : {60, 0, 3600, 0, 0}) claim(after);
    std::ofstream(folder_ / "notes.txt") << "mine\n";
    std::ofstream(folder_ / "2026-12-18T10-04-05-1.demo") << "not a name the game gives\n";
    // Sorting by the bare text would not give this: '-' comes before '.', so backwards the plain
    // name would stand ahead of -3, though it was claimed first. The number after the time has to
    // be compared as well.
    EXPECT_EQ(names(), (std::vector<std::string>{"2026-12-18T11-04-05.demo", "2026-12-18T10-05-05.demo",
                                                 "2026-12-18T10-04-05-3.demo", "2026-12-18T10-04-05-2.demo",
                                                 "2026-12-18T10-04-05.demo"}));
}

TEST_F(RunsFolderTest, KeepsOnlyTheNewestRuns) {
    for (int after = 0; after < 5; ++after) claim(after);
    std::ofstream(folder_ / "notes.txt") << "mine\n";
    // The five runs start at seconds 05 to 09, so 07, 08 and 09 stay. The notes are neither
    // counted nor removed.
    keepNewest(folder_, 3);
    EXPECT_EQ(names(), (std::vector<std::string>{"2026-12-18T10-04-09.demo", "2026-12-18T10-04-08.demo",
                                                 "2026-12-18T10-04-07.demo"}));
    EXPECT_TRUE(fs::exists(folder_ / "notes.txt"));
}

TEST_F(RunsFolderTest, FindsTheLastRunOrOneByItsNumber) {
    // Asked before any claim, when the folder does not exist: the answer is a sentence, not a
    // path.
    EXPECT_EQ(std::get<std::string>(findKeptRun(folder_, "last")),
              "no run is kept yet in '" + folder_.string() + "'");
    const fs::path oldest = claim(0);
    const fs::path newest = claim(1);
    EXPECT_EQ(std::get<fs::path>(findKeptRun(folder_, "last")), newest);
    EXPECT_EQ(std::get<fs::path>(findKeptRun(folder_, "1")), newest);
    EXPECT_EQ(std::get<fs::path>(findKeptRun(folder_, "2")), oldest);
    // replayFileFor is given no folder and finds it through XDG_DATA_HOME, which SetUp points at
    // the same place as folder_.
    EXPECT_EQ(std::get<fs::path>(replayFileFor("last")), newest);
    EXPECT_EQ(std::get<fs::path>(replayFileFor("./last")), fs::path("./last"));  // a file of that name
    // Runs count from 1, so 0 is below the first and 3 is past the two kept. The twenty nines do
    // not fit in 64 bits and must get the same answer, not wrap round to some other run.
    for (const std::string missing : {"0", "3", "99999999999999999999"}) {
        EXPECT_EQ(std::get<std::string>(replayFileFor(missing)),
                  "there is no run " + missing + " (nova-gate --runs lists 2)");
    }
}

TEST_F(RunsFolderTest, AFolderThatCannotBeMadeSaysWhy) {
    fs::create_directories(folder_.parent_path());
    // A regular file takes the folder's own path while its parent exists, so it is making the last
    // folder that fails.
    std::ofstream(folder_) << "a file where the folder would be\n";
    const auto claimed = claimRunFile(folder_, kStart);
    ASSERT_TRUE(std::holds_alternative<std::string>(claimed));
    EXPECT_EQ(std::get<std::string>(claimed).rfind("cannot make '" + folder_.string() + "': ", 0), 0U);
    // Listing has no way to say what went wrong; here it simply finds no runs.
    EXPECT_TRUE(keptRuns(folder_).empty());
}

TEST_F(RunsFolderTest, AnEmptyClaimIsForgottenAWrittenRunKept) {
    const fs::path unused = claim(0);
    const fs::path written = claim(1);
    // The stream closes at the end of the statement, so the text is in the file before
    // forgetEmptyRun looks at it.
    std::ofstream(written) << "@0 .\n";
    forgetEmptyRun(unused);
    forgetEmptyRun(written);
    EXPECT_FALSE(fs::exists(unused));
    EXPECT_TRUE(fs::exists(written));
}

TEST(HowFarItGot, ReadsTheStageThePhaseAndTheOutcomeFromTheReplay) {
    // The outcome follows the phase only when the game was decided; a demo that stops midway gives
    // just the stage and phase. The last two go on into stage 1 and must still tell of stage 2, so
    // the state at the demo's end is not enough.
    const struct {
        const char* demo;
        const char* reached;
    } kCases[] = {
        {"title_to_stage.demo", "stage 1, meteor field"},
        {"game_over_meteor.demo", "stage 1, meteor field: lost"},
        {"king_stage1.demo", "stage 1, capture"},
        {"game_lost_battle.demo", "stage 1, General's battle: lost"},
        {"game_over_king2.demo", "stage 2, king battle: lost"},  // then a new game, in stage 1
        {"game_full.demo", "stage 2, General's battle: won"},    // then the replay, in stage 1
    };
    for (const auto& each : kCases) {
        const auto script = support::readDemo(support::committedDemo(each.demo));
        ASSERT_TRUE(script) << each.demo;
        EXPECT_EQ(howFarItGot(*script), each.reached) << each.demo;
    }
}

TEST(RunsOption, ListsAloneAndNothingElse) {
    const auto alone = parseCommandLine({"--runs"});
    ASSERT_TRUE(std::holds_alternative<CommandLine>(alone));
    EXPECT_TRUE(std::get<CommandLine>(alone).listRuns);
    // The first list names its type because the loop takes the element type from it; the bare
    // lists after it are converted. --runs stands first in some and last in another, so the
    // refusal cannot depend on the order of the options.
    for (const std::vector<std::string>& more : {std::vector<std::string>{"--runs", "--mute"},
                                                 {"--runs", "--replay", "last"}, {"--speed", "9", "--runs"},
                                                 {"--runs", "--volume", "50"}}) {
        const auto parsed = parseCommandLine(more);
        ASSERT_TRUE(std::holds_alternative<CommandLineError>(parsed));
        EXPECT_EQ(std::get<CommandLineError>(parsed).problem, "--runs takes no other option");
    }
}

}  // namespace
}  // namespace nova::test
