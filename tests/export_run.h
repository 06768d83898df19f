// What the tests of the exports share: a folder of their own for the files, and the
// program itself run on a command line, with what it leaves there.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo_files.h"

namespace nova::exports {

namespace fs = std::filesystem;

using support::readText;

inline std::string demo(const std::string& name) { return support::committedDemo(name).string(); }

// The program's exit status and what it wrote to standard error.
struct Exit {
    int status = -1;
    std::string err;
};

class ExportTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() /
                   ("nova-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                    std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // The program itself, through a shell (`limits` run first: a file size limit, say);
    // its standard output goes to the file "out" of the folder.
    Exit run(const std::string& arguments, const std::string& limits = "") {
        const std::string command = limits + "exec '" NOVA_BINARY "' " + arguments + " </dev/null >'" + (dir / "out").string() +
                                    "' 2>'" + (dir / "err").string() + "'";
        const int raw = std::system(("sh -c \"" + command + "\"").c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readText(dir / "err")};
    }
    // A run that must fail: its arguments, shell commands before the program starts, and
    // a word its message must hold.
    struct Failure {
        std::string arguments;
        std::string limits;
        std::string mention;
    };
    // Each failure gets a one-line message and exit status 2, and leaves `target` (an older
    // file there) as it was and nothing else in the folder but a malformed "bad.demo".
    void expectFailuresLeaveNoFile(const std::vector<Failure>& failures, const fs::path& target) {
        const std::string old = "an older file, kept";
        for (const Failure& failure : failures) {
            SCOPED_TRACE(failure.limits + failure.arguments);
            std::ofstream(dir / "bad.demo") << "5 @99999999\n";
            std::ofstream(target) << old;
            const Exit exit = run(failure.arguments, failure.limits);
            EXPECT_EQ(exit.status, 2);
            EXPECT_EQ(std::count(exit.err.begin(), exit.err.end(), '\n'), 1) << exit.err;
            EXPECT_NE(exit.err.find(failure.mention), std::string::npos) << exit.err;
            EXPECT_EQ(readText(target), old);
            EXPECT_EQ(filesLeft(), (std::vector<std::string>{"bad.demo", target.filename().string()}));
        }
    }
    // Files of the folder other than the program's standard output and error.
    std::vector<std::string> filesLeft() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name != "out" && name != "err") names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace nova::exports
