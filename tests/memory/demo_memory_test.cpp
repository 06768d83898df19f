// The memory a demo costs, counted byte for byte: this program replaces operator new, so
// it is a program of its own. Demo files come from other players, so a script must stay
// within a few times its text's size whatever the text holds, and a file too large for
// the memory there is must be refused with a message, not end the program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "platform/demo/demo_file.h"
#include "platform/demo/demo_load.h"

namespace {

// Bytes held through operator new now, the most held since the last reset, and the most
// that may be held before operator new fails.
std::size_t gHeld = 0;
std::size_t gPeak = 0;
std::size_t gLimit = static_cast<std::size_t>(-1);

constexpr std::size_t kHeader = 16;  // keeps the block's alignment

}  // namespace

void* operator new(std::size_t size) {
    if (size > gLimit - gHeld) throw std::bad_alloc();
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    gHeld += size;
    if (gHeld > gPeak) gPeak = gHeld;
    return block + kHeader;
}

void operator delete(void* pointer) noexcept {
    if (pointer == nullptr) return;
    auto* block = static_cast<unsigned char*>(pointer) - kHeader;
    gHeld -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }

namespace nova {
namespace {

// `count` copies of `pattern`, as the text of a demo.
std::string repeated(const std::string& pattern, std::size_t count) {
    std::string text;
    text.reserve(pattern.size() * count);
    for (std::size_t i = 0; i < count; ++i) text += pattern;
    return text;
}

// The most memory parsing `text` held at once, beyond what was held before.
std::size_t parsePeak(const std::string& text) {
    const std::size_t before = gHeld;
    gPeak = before;
    const auto parsed = parseDemo(text);
    EXPECT_TRUE(std::holds_alternative<DemoScript>(parsed));
    return gPeak - before;
}

constexpr std::size_t kPatterns = 1 << 18;

TEST(DemoMemoryTest, AScriptCostsAFewBytesPerByteOfText) {
    // The densest texts there are: one-character presses, and short readings of the time,
    // that cannot be merged into runs. An item is 8 bytes and a press 3.
    struct Case {
        const char* pattern;
        std::size_t bytesPerPattern;
    };
    const Case cases[] = {
        {"8 9 ", 2 * (8 + 3)},
        {"8+8 ", 8 + 2 * 3},
        {"@1\n.\n", 8 + 8},
        {"UP F1 8 @9 ", 3 * (8 + 3) + 8},
    };
    for (const Case& c : cases) {
        const std::string text = repeated(c.pattern, kPatterns);
        const std::size_t peak = parsePeak(text);
        EXPECT_LE(peak, c.bytesPerPattern * kPatterns + 4096) << c.pattern;
        EXPECT_LE(peak, 6 * text.size()) << c.pattern;
    }
}

TEST(DemoMemoryTest, RunsOfTheSamePollCostNothingMore) {
    const char* patterns[] = {". ", ".7 ", "8+SPACE ", "ESC\r\n"};
    for (const char* pattern : patterns) EXPECT_LE(parsePeak(repeated(pattern, kPatterns)), 64U) << pattern;
}

TEST(DemoMemoryTest, AFileTooLargeForTheMemoryIsRefusedWithAMessage) {
    const auto path = std::filesystem::temp_directory_path() / ("nova-memory-" + std::to_string(::getpid()) + ".demo");
    const std::string text = repeated("8 9 ", kPatterns);
    std::ofstream(path, std::ios::binary) << text;
    gLimit = gHeld + 3 * text.size();  // the text fits, its script does not
    const auto loaded = loadDemoFile(path.string());
    gLimit = static_cast<std::size_t>(-1);
    std::filesystem::remove(path);

    ASSERT_TRUE(std::holds_alternative<std::string>(loaded));
    const std::string& problem = std::get<std::string>(loaded);
    EXPECT_EQ(problem, "cannot read demo file '" + path.string() + "': it needs more memory than there is");
}

// A file says its size: one over the limit is refused before any of it is read or held.
TEST(DemoMemoryTest, AFileOverTheLimitIsRefusedUnread) {
    const auto path = std::filesystem::temp_directory_path() / ("nova-memory-" + std::to_string(::getpid()) + ".demo");
    std::ofstream(path, std::ios::binary) << "8 9 ";
    std::filesystem::resize_file(path, kMaxDemoFileBytes + 1);  // sparse: nothing written
    gPeak = gHeld;
    const std::size_t before = gHeld;
    const auto loaded = loadDemoFile(path.string());
    const std::size_t peak = gPeak - before;
    std::filesystem::remove(path);

    ASSERT_TRUE(std::holds_alternative<std::string>(loaded));
    EXPECT_EQ(std::get<std::string>(loaded), "cannot read demo file '" + path.string() + "': it is larger than 256 MiB");
    EXPECT_LT(peak, std::size_t{1} << 20);
}

}  // namespace
}  // namespace nova
