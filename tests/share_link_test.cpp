// A run in a link: the demo's bytes, compressed in the zlib format and written in
// base64url after "#run=", come back byte for byte.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>

#include "demo_files.h"
#include "platform/export/share_link.h"

namespace nova {
namespace {

// The tests check links from two sides: the library's functions called directly, and the built
// program run through a shell. For each committed demo, output() captures the printed link, the
// page and fragment prefix and the final newline are cut off, fromBase64url() turns the digits
// back into bytes, and inflated() unpacks them for comparison with the file. The decoder is
// written here apart from the encoder, so a mistake in base64url() is not undone by a matching
// one. A digit's position in kAlphabet is its six-bit value.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Each digit puts six bits into pending, and a byte comes out as soon as eight are there. For
// "Zg", Z is 25 and g is 32, which makes 1632 in twelve bits; shifted right by four, that is 102,
// the letter f. The four bits left over are dropped, so no padding is needed.
std::string fromBase64url(std::string_view digits) {
    std::string bytes;
    unsigned pending = 0;
    int bits = 0;
    for (const char digit : digits) {
        const auto value = kAlphabet.find(digit);
        if (value == std::string_view::npos) {
            ADD_FAILURE() << "not base64url: '" << digit << "'";
            return bytes;
        }
        // Old bits are never cleared: they shift off the top of the unsigned value, and the mask
        // below picks out only the current byte.
        pending = (pending << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((pending >> bits) & 0xff);
        }
    }
    return bytes;
}

// The zlib stream inflated, as the page's DecompressionStream("deflate") does it.
std::string inflated(const std::string& packed, std::size_t expectedSize) {
    std::string text(expectedSize + 1, '\0');  // one more, so a longer text shows
    uLongf length = text.size();
    // length goes in as the room in text and comes back as the bytes written, which is what the
    // resize below cuts to.
    const int result = uncompress(reinterpret_cast<Bytef*>(text.data()), &length,
                                  reinterpret_cast<const Bytef*>(packed.data()), packed.size());
    EXPECT_EQ(result, Z_OK);
    text.resize(length);
    return text;
}

// What the program prints on standard output, and its exit status.
std::pair<std::string, int> output(const std::string& command) {
    std::string out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    for (std::size_t got = 0; pipe != nullptr && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    const int raw = pipe != nullptr ? ::pclose(pipe) : -1;
    // pclose gives a wait status, which must be unpacked to get the exit code. The -1 cannot be
    // mistaken for one, as exit codes run from 0 to 255.
    return {out, WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
}

TEST(ShareLinkTest, Base64urlFollowsTheStandardsVectorsWithoutPadding) {
    // The three high bytes give the digits 62, 63, 62, 63, the two that differ from plain base64.
    // The zero bytes need an explicit length, or the view would end at the first.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"},
        {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "-_-_"}, {std::string_view("\0\0", 2), "AAA"},
    };
    for (const auto& [bytes, digits] : cases) EXPECT_EQ(base64url(bytes), digits) << digits;
}

TEST(ShareLinkTest, ThePageIsTheOptionsThenTheEnvironmentsThenTheLocalServers) {
    EXPECT_EQ(pageAddress("https://a.example/", "https://b.example/"), "https://a.example/");
    EXPECT_EQ(pageAddress(std::nullopt, "https://b.example/"), "https://b.example/");
    EXPECT_EQ(pageAddress(std::nullopt, ""), kDefaultPageAddress);
    // A null pointer is what getenv returns for an unset variable; it counts the same as an empty
    // one.
    EXPECT_EQ(pageAddress(std::nullopt, nullptr), kDefaultPageAddress);
    EXPECT_EQ(pageAddressProblem(kDefaultPageAddress), std::nullopt);
    EXPECT_EQ(pageAddressProblem("https://a.example/games/nova-gate/index.html?pace=200"), std::nullopt);
    const std::pair<std::string_view, std::string_view> refused[] = {
        {"a.example/", "no scheme"}, {"://a.example/", "no scheme"}, {"1http://a.example/", "no scheme"},
        {"https://a.example/#top", "a fragment"}, {"https://a.example/a page", "a space"}, {"https://a.example/\t", "a space"},
    };
    for (const auto& [page, problem] : refused) {
        const auto said = pageAddressProblem(page);
        // Must stop the test here, because the next line reads the optional.
        ASSERT_TRUE(said) << page;
        EXPECT_NE(said->find(problem), std::string::npos) << *said;
    }
}

// Every committed demo comes back from its link byte for byte, so its replay is the same
// to the last screen; compressed at the best level, as zlib's header says.
TEST(ShareLinkTest, EveryCommittedDemoComesBackFromItsLinkByteForByte) {
    const std::string page = "https://a.example/nova-gate/";
    for (const auto& demo : support::committedDemos()) {
        const auto [link, status] = output(std::string(NOVA_BINARY) + " --share-link '" + demo.string() + "' --base " + page);
        ASSERT_EQ(status, 0) << demo;
        const std::string prefix = page + std::string(kRunFragment);
        // Searching from position 0 backwards makes rfind a test for "starts with".
        ASSERT_EQ(link.rfind(prefix, 0), 0U) << link;
        ASSERT_EQ(link.back(), '\n');
        // The last 1 leaves out the newline, which the decoder would report as a foreign digit.
        const std::string packed = fromBase64url(std::string_view(link).substr(prefix.size(), link.size() - prefix.size() - 1));
        ASSERT_GE(packed.size(), 2U);
        EXPECT_EQ(packed.substr(0, 2), "\x78\xda") << demo;  // deflate, 32 KiB window, best compression
        const std::string text = support::readText(demo);
        EXPECT_EQ(inflated(packed, text.size()), text) << demo;
    }
}

TEST(ShareLinkTest, TheEnvironmentNamesThePageWithoutBase) {
    const std::string demo = support::committedDemo("title_to_stage.demo").string();
    const auto [named, namedStatus] =
        output("NOVA_GATE_PAGE=https://b.example/ " + std::string(NOVA_BINARY) + " --share-link " + demo);
    EXPECT_EQ(namedStatus, 0);
    EXPECT_EQ(named.rfind("https://b.example/#run=", 0), 0U) << named;
    // The variable may be set where the tests run, so it is removed for this command.
    const auto [unset, unsetStatus] = output("env -u NOVA_GATE_PAGE " + std::string(NOVA_BINARY) + " --share-link " + demo);
    EXPECT_EQ(unsetStatus, 0);
    EXPECT_EQ(unset.rfind("http://127.0.0.1:8000/#run=", 0), 0U) << unset;
    const auto [refused, refusedStatus] =
        output("NOVA_GATE_PAGE=nowhere " + std::string(NOVA_BINARY) + " --share-link " + demo + " 2>&1");
    EXPECT_EQ(refusedStatus, 2);
    EXPECT_EQ(refused, "nova-gate: the page's address 'nowhere' has no scheme, such as https:\n");
}

}  // namespace
}  // namespace nova
