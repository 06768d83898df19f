// The PNG sink: pictures survive a round trip through libpng, are written whole or not at
// all, and never replace a device or a directory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/pixels/png_file.h"

namespace nova {
namespace {

namespace fs = std::filesystem;

// Writes small pictures as PNG files, reads them back and compares the pixels, then makes writes
// and reads fail and checks the message. Each test works in a temporary folder that is made before
// it and removed with all its contents after it. Saving by path is also checked by listing that
// folder, so a stray file fails the test. The tests that write to an open stream close it
// themselves.
class PngFileTest : public ::testing::Test {
protected:
    // The process id keeps two test programs running at once out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("nova-png-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // Everything in the folder, so a left-over temporary file shows.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        // A directory iterator gives its entries in no set order, so they are sorted to compare
        // with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A small picture with a different colour in every corner.
RgbaImage corners() {
    // Width and height differ and so do the corners, so a flipped or transposed picture cannot
    // pass; the uneven bytes 12 34 56 show swapped colour channels.
    RgbaImage image(5, 3);
    image.at(0, 0) = rgbaPixel(255, 0, 0);
    image.at(4, 0) = rgbaPixel(0, 255, 0);
    image.at(0, 2) = rgbaPixel(0, 0, 255);
    image.at(4, 2) = rgbaPixel(0x12, 0x34, 0x56);
    return image;
}

TEST_F(PngFileTest, APictureReadsBackAsWritten) {
    const RgbaImage image = corners();
    const std::string path = (dir / "corners.png").string();
    EXPECT_EQ(savePng(path, image), std::nullopt);
    const auto read = readPng(path);
    // The message is built only when the check fails, when read holds the problem's text; taking
    // the string from a picture would throw.
    ASSERT_TRUE(std::holds_alternative<RgbaImage>(read)) << std::get<std::string>(read);
    EXPECT_EQ(std::get<RgbaImage>(read), image);
    EXPECT_EQ(entries(), std::vector<std::string>{"corners.png"});
}

// A picture of few colours is written with its palette and reads back as the same pixels.
TEST_F(PngFileTest, APalettePictureReadsBackAsItsColours) {
    // Three bytes a colour: index 0 is 00 00 00, index 1 is FF 55 55, index 2 is 12 34 56. The 15
    // indices below fill the 5 by 3 picture.
    const std::uint8_t palette[] = {0, 0, 0, 0xFF, 0x55, 0x55, 0x12, 0x34, 0x56};
    const std::uint8_t indices[] = {0, 1, 2, 2, 1, 0, 1, 1, 1, 1, 2, 0, 0, 0, 0};
    const std::string path = (dir / "few.png").string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(writePalettePng(file, {5, 3, indices, palette, 3}), std::nullopt);
    // Closed before reading, since bytes may still wait in the stream's buffer.
    std::fclose(file);
    RgbaImage expected(5, 3);
    for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
        // Index 2, for example, starts at byte 6 of the palette.
        const std::uint8_t* colour = &palette[3 * indices[i]];
        expected.pixels[i] = rgbaPixel(colour[0], colour[1], colour[2]);
    }
    const auto read = readPng(path);
    ASSERT_TRUE(std::holds_alternative<RgbaImage>(read)) << std::get<std::string>(read);
    EXPECT_EQ(std::get<RgbaImage>(read), expected);
}

TEST_F(PngFileTest, AnExistingFileIsReplacedWhole) {
    const std::string path = (dir / "shot.png").string();
    // The unnamed stream closes at the end of this statement, so the old text is in the file
    // before the save.
    std::ofstream(path) << "an older, longer file that is not a picture at all";
    EXPECT_EQ(savePng(path, corners()), std::nullopt);
    EXPECT_EQ(std::get<RgbaImage>(readPng(path)), corners());
    EXPECT_EQ(entries(), std::vector<std::string>{"shot.png"});
}

TEST_F(PngFileTest, FailuresAreOneLineAndLeaveNothingBehind) {
    const std::string cases[] = {
        (dir / "no-such-folder" / "shot.png").string(),
        dir.string(),
        "/dev/full",
    };
    for (const std::string& path : cases) {
        const auto problem = savePng(path, corners());
        ASSERT_TRUE(problem.has_value()) << path;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the message begins with the path's prefix.
        EXPECT_EQ(problem->rfind("cannot write '" + path + "': ", 0), 0U) << *problem;
        EXPECT_EQ(problem->find('\n'), std::string::npos) << *problem;
        EXPECT_TRUE(entries().empty()) << path;
    }
    struct stat status {};
    ASSERT_EQ(::stat("/dev/full", &status), 0);
    // A finished file renamed over the path would have left a regular file here in place of the
    // character device.
    EXPECT_TRUE(S_ISCHR(status.st_mode));  // the device is still there
}

TEST_F(PngFileTest, AFullDiskIsReported) {
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    // Opening /dev/full works and writing to it fails. A picture this small can wait in the
    // stream's buffer, so the error must come out before writePng returns, not at the fclose
    // below.
    const auto problem = writePng(full, corners());
    std::fclose(full);
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("No space left on device"), std::string::npos) << *problem;
}

// A write that fails inside the picture, not at its last flush, still says why.
TEST_F(PngFileTest, AFailedWriteSaysTheSystemsReason) {
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    // Without a buffer each write goes straight to the device, so the first bytes of the picture
    // already fail. This must come before anything else is done with the stream.
    std::setvbuf(full, nullptr, _IONBF, 0);
    const auto problem = writePng(full, corners());
    std::fclose(full);
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("No space left on device"), std::string::npos) << *problem;
}

TEST_F(PngFileTest, ReadingSomethingElseIsAProblem) {
    const std::string path = (dir / "text.png").string();
    std::ofstream(path) << "not a picture";
    const auto read = readPng(path);
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    EXPECT_EQ(std::get<std::string>(read).rfind("cannot read PNG '" + path + "'", 0), 0U);
}

}  // namespace
}  // namespace nova
