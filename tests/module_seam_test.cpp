// The seam between the program and its modules: where modules are looked for, which are
// refused, what a failed load says, and that nothing thrown inside a module leaves it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/run/device_module.h"
#include "platform/seam/module_seam.h"

namespace nova {
namespace {

namespace fs = std::filesystem;

// Exercises module loading from outside: each loader returns a variant holding either a module's
// entry points or a string that says what went wrong, and the tests check both sides. The load
// tests move from the list of places searched, through modules that load, to files that are
// refused. The seam tests then call the exception guard and message writer directly, and finally
// the real writers through function pointers taken from loaded modules. Each test does its own
// loading, so they can run in any order.
const fs::path kModuleDir = NOVA_MODULE_DIR;

// Success becomes the text "loaded", so a test that expects a refusal fails with readable output
// instead of throwing from std::get.
template <typename Writers>
std::string problemOf(const std::variant<Writers, std::string>& loaded) {
    return std::holds_alternative<std::string>(loaded) ? std::get<std::string>(loaded) : "loaded";
}

TEST(ModulePlaces, NoneWithoutAnAbsoluteProgramFolder) {
    // No value, an empty path and two relative paths: is_absolute() is false for every path here,
    // so each must give an empty list.
    const std::optional<fs::path> unknown[] = {std::nullopt, fs::path(), fs::path("bin"), fs::path("../bin")};
    for (const auto& folder : unknown) {
        SCOPED_TRACE(folder ? folder->string() : "no folder");
        EXPECT_TRUE(modulePlaces(folder, "nova-gate-png.so").empty());
        const std::string problem = problemOf(loadPngWriters(folder));
        EXPECT_NE(problem.find("the program's folder is not known"), std::string::npos) << problem;
    }
    const auto places = modulePlaces(fs::path("/opt/game/bin"), "nova-gate-png.so");
    ASSERT_FALSE(places.empty());
    EXPECT_EQ(places.front(), fs::path("/opt/game/bin/nova-gate-png.so"));
    for (const auto& place : places) EXPECT_TRUE(place.is_absolute()) << place;
}

TEST(ModuleLoad, TheBuiltModulesLoad) {
    EXPECT_TRUE(std::holds_alternative<PngWriters>(loadPngWriters(kModuleDir))) << problemOf(loadPngWriters(kModuleDir));
    EXPECT_TRUE(std::holds_alternative<WavWriters>(loadWavWriters(kModuleDir))) << problemOf(loadWavWriters(kModuleDir));
    const auto live = loadLivePlayer(kModuleDir);
    // The streamed std::get runs only when the expectation fails, when the variant does hold the
    // string; on success it would throw.
    EXPECT_TRUE(std::holds_alternative<LivePlayer>(live)) << std::get<std::string>(live);
}

// Its entry points would abort the test if called.
TEST(ModuleLoad, AModuleOfAnotherBuildIsRefusedUncalled) {
    const std::string problem = problemOf(loadPngWriters(fs::path(NOVA_STALE_MODULE_DIR)));
    EXPECT_NE(problem.find("built with another version of the game ('nova-gate module 0.0.1 layout 1'"), std::string::npos)
        << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos);
}

// Every place tried is named with its own reason, not only the last one's.
TEST(ModuleLoad, AFailedLoadSaysWhyForEachPlace) {
    const fs::path folder = fs::temp_directory_path() / ("nova-modules-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The text is long enough to be read as an ELF header but lacks the magic bytes, so the
    // dynamic loader rejects its content, not its length.
    std::ofstream(folder / "nova-gate-png.so") << std::string(4096, 'x');
    const std::string problem = problemOf(loadPngWriters(folder));
    fs::remove_all(folder);
    EXPECT_NE(problem.find((folder / "nova-gate-png.so").string() + ": invalid ELF header"), std::string::npos) << problem;
    // The file in the folder exists, so this reason has to come from another place on the list.
    EXPECT_NE(problem.find("is missing"), std::string::npos) << problem;
}

// Whatever an entry point's body throws becomes a failure with a one-line message.
TEST(ModuleSeam, NothingThrownLeavesAnEntryPoint) {
    struct Case {
        void (*body)();
        const char* message;
    };
    // bad_alloc is itself a std::exception, yet needs its own message; 42 is not one, so there is
    // no what() to append.
    const Case cases[] = {
        {[] { throw std::bad_alloc(); }, "it needs more memory than there is"},
        {[] { throw std::runtime_error("a broken promise"); }, "an internal error: a broken promise"},
        {[] { throw 42; }, "an internal error"},
    };
    for (const Case& c : cases) {
        char message[seam::kMessageSize] = "";
        EXPECT_EQ(seam::guarded(message, sizeof message, [&] { c.body(); return static_cast<int>(nova_ok); }), nova_failed);
        EXPECT_STREQ(message, c.message);
    }
    // Eight bytes hold seven characters and the terminator, hence "a longe".
    char small[8] = "";
    seam::writeMessage(small, sizeof small, "a longer message than fits");
    EXPECT_STREQ(small, "a longe");
}

// Failures inside libpng and libsndfile come back as a status and the library's reason.
TEST(ModuleSeam, TheFileWritersAnswerFailuresWithAMessage) {
    const auto png = loadPngWriters(kModuleDir);
    const auto wav = loadWavWriters(kModuleDir);
    ASSERT_TRUE(std::holds_alternative<PngWriters>(png)) << std::get<std::string>(png);
    ASSERT_TRUE(std::holds_alternative<WavWriters>(wav)) << std::get<std::string>(wav);
    const auto writePng = std::get<PngWriters>(png).writePng;
    // A valid descriptor that cannot be written to, so the arguments pass and the failure comes
    // from the write itself.
    const int readOnly = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    const std::uint8_t indices[4] = {};
    const std::uint8_t palette[3] = {};
    char message[seam::kMessageSize] = "";
    EXPECT_EQ(writePng(readOnly, 2, 2, indices, palette, 1, message, sizeof message), nova_failed);
    EXPECT_STRNE(message, "");
    // Cleared before each call, so that text left by the previous failure cannot satisfy the next
    // check.
    message[0] = '\0';
    EXPECT_EQ(writePng(-1, 0, 0, nullptr, palette, 1, message, sizeof message), nova_failed);
    EXPECT_STREQ(message, "no picture to write");
    // One below and one above the 1 to 256 colours that an 8-bit index can address. The palette
    // array holds a single colour, so 257 must be refused before it is read.
    for (const int colours : {0, 257}) {
        message[0] = '\0';
        EXPECT_EQ(writePng(-1, 2, 2, indices, palette, colours, message, sizeof message), nova_failed);
        EXPECT_STREQ(message, "no palette for the picture");
    }
    message[0] = '\0';
    // This entry point returns a pointer, not a status, so failure shows as null plus the message.
    EXPECT_EQ(std::get<WavWriters>(wav).open(readOnly, 48000, message, sizeof message), nullptr);
    EXPECT_STRNE(message, "");
    EXPECT_EQ(std::string(message).find('\n'), std::string::npos) << message;
    ::close(readOnly);
}

}  // namespace
}  // namespace nova
