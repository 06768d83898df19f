// The settings file: read back as written, a broken file told in one line and left alone,
// a save writing only what changed and keeping what it does not know, the pause menu's
// changes kept without the command line's (which win over the settings: live_options_test).
#include "platform/settings/settings_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "demo_files.h"
#include "platform/run/live_options.h"
#include "platform/settings/kept_settings.h"

namespace nova::test {
namespace {

namespace fs = std::filesystem;

// A folder of the test's own; the file lies in a folder not made yet.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/nova-settings-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        file_ = folder_ / "nova-gate" / "settings.toml";
    }
    void TearDown() override { fs::remove_all(folder_); }

    void write(const std::string& text) {
        fs::create_directories(file_.parent_path());
        std::ofstream(file_, std::ios::binary) << text;
    }
    std::string text() const { return support::readText(file_); }

    fs::path folder_;
    fs::path file_;
};

Settings allChanged() {
    return {50, true, 35, false, 120, 7, 3, true, true};
}

TEST_F(SettingsFileTest, AMissingFileIsTheDefaultsAndASaveMakesItsFolder) {
    const LoadedSettings missing = loadSettings(file_);
    EXPECT_EQ(missing.settings, Settings{});
    EXPECT_FALSE(missing.problem);
    write("");
    EXPECT_EQ(loadSettings(file_).problem, std::nullopt);  // an empty file is the defaults too
    fs::remove_all(file_.parent_path());
    EXPECT_EQ(saveChangedSettings(file_, Settings{}, allChanged()), std::nullopt);
    const LoadedSettings read = loadSettings(file_);
    EXPECT_EQ(read.settings, allChanged());
    EXPECT_FALSE(read.problem) << *read.problem;
}

TEST_F(SettingsFileTest, ABrokenFileNamesItsLineAndKeyAndIsNeverWritten) {
    const struct {
        std::string text;
        std::string where;  // what the message says after the file's name
    } cases[] = {
        {"pace = 50\nvolume = \"loud\"\n", " line 2, key volume: wants a whole number from 0 to 100, not text"},
        {"volume = 101\n", " line 1, key volume: wants a whole number from 0 to 100, not 101"},
        {"pace = 9\n", " line 1, key pace: wants a whole number from 10 to 1000, not 9"},
        {"pace = 1.5\n", " line 1, key pace: wants a whole number from 10 to 1000, not a decimal number"},
        {"# mine\nmute = 1\n", " line 2, key mute: wants true or false, not a whole number"},
        {"arrow_keys = [true]\n", " line 1, key arrow_keys: wants true or false, not a list"},
        {"instant_hold_ms = 32\n", " line 1, key instant_hold_ms: wants a whole number from 33 to 250, not 32"},
        {"keep_runs = -1\n", " line 1, key keep_runs: wants a whole number from 0 to 100000, not -1"},
        {"window_scale = 9\n", " line 1, key window_scale: wants a whole number from 0 to 8, not 9"},
        {"full_screen = true\nwindow_scale = 9\nvolume = 200\n", " line 2, key window_scale: "},  // the first in the file
        {"mute = true\nvolume =\n", " line 2: "},   // not TOML
        {"mute = true\nmute = false\n", " line 2: "},  // a key twice
    };
    for (const auto& c : cases) {
        write(c.text);
        const LoadedSettings loaded = loadSettings(file_);
        EXPECT_EQ(loaded.settings, Settings{}) << c.text;
        ASSERT_TRUE(loaded.problem) << c.text;
        EXPECT_EQ(loaded.problem->find(file_.string() + c.where), 0U) << *loaded.problem;
        EXPECT_TRUE(loaded.problem->ends_with("; playing on the defaults")) << *loaded.problem;
        EXPECT_EQ(loaded.problem->find('\n'), std::string::npos) << *loaded.problem;
        const auto refused = saveChangedSettings(file_, Settings{}, allChanged());
        ASSERT_TRUE(refused) << c.text;
        EXPECT_NE(refused->find(c.where), std::string::npos) << *refused;
        EXPECT_EQ(text(), c.text);
    }
}

TEST_F(SettingsFileTest, ASaveWritesWhatChangedAndKeepsWhatItDoesNotKnow) {
    write("volume = 70\nlater_key = \"kept\"\n\n[later_table]\nthing = 3\n");
    const LoadedSettings read = loadSettings(file_);
    EXPECT_FALSE(read.problem) << *read.problem;
    EXPECT_EQ(read.settings.volumePercent, 70);
    Settings paced = read.settings;
    paced.pacePercent = 200;
    EXPECT_EQ(saveChangedSettings(file_, read.settings, paced), std::nullopt);
    const std::string saved = text();
    for (const char* kept : {"volume = 70", "later_key = ", "kept", "[later_table]", "thing = 3", "pace = 200"})
        EXPECT_NE(saved.find(kept), std::string::npos) << kept << " in\n" << saved;
    EXPECT_EQ(saved.find("mute"), std::string::npos) << saved;  // the same as before: not written
    EXPECT_EQ(loadSettings(file_).settings, paced);
}

// The pause menu's change of the volume keeps the volume, not the pace the command line gave.
TEST_F(SettingsFileTest, TheMenuKeepsOnlyWhatItChanged) {
    write("pace = 150\n");
    KeptSettings kept(file_);
    EXPECT_FALSE(kept.broken());
    const auto line = std::get<CommandLine>(parseCommandLine({"--pace", "400"}));
    LiveOptions options = liveOptionsFor(kept.settings(), line, nullptr, nullptr, {});
    kept.listen(options);
    ASSERT_TRUE(options.menuChanged);
    options.menuChanged(MenuChoices{false, 60, 400});
    EXPECT_EQ(kept.notSaved(), std::nullopt);
    const Settings saved = loadSettings(file_).settings;
    EXPECT_EQ(saved.pacePercent, 150);
    EXPECT_EQ(saved.volumePercent, 60);
    options.menuChanged(MenuChoices{false, 60, 300});
    EXPECT_EQ(loadSettings(file_).settings.pacePercent, 300);
    kept.keepWindowShape(true, false);  // the window's Alt+M
    EXPECT_TRUE(loadSettings(file_).settings.monitorShape);
    EXPECT_EQ(text().find("full_screen"), std::string::npos) << text();
}

TEST_F(SettingsFileTest, AFileBrokenAtTheStartIsNotWrittenByTheMenu) {
    const std::string broken = "volume = 300\n";
    write(broken);
    KeptSettings kept(file_);
    ASSERT_TRUE(kept.broken());
    EXPECT_EQ(kept.settings(), Settings{});
    LiveOptions options = liveOptionsFor(kept.settings(), CommandLine{}, nullptr, nullptr, {});
    kept.listen(options);
    EXPECT_EQ(kept.notSaved(), std::nullopt);  // nothing to tell while nothing was chosen
    write("volume = 30\n");                    // mended meanwhile: still not this run's to write
    options.menuChanged(MenuChoices{true, 30, 100});
    EXPECT_TRUE(kept.notSaved());
    EXPECT_EQ(text(), "volume = 30\n");
}

TEST(SettingsTest, TheFileIsInTheConfigFolder) {
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = oldConfig ? oldConfig : "";
    ::setenv("XDG_CONFIG_HOME", "/config", 1);
    EXPECT_EQ(std::get<fs::path>(settingsFile()), fs::path("/config/nova-gate/settings.toml"));
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        EXPECT_EQ(std::get<fs::path>(settingsFile()), fs::path(home) / ".config/nova-gate/settings.toml");
    }
    if (oldConfig) {
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

}  // namespace
}  // namespace nova::test
