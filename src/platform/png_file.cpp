/*
 * Saves and loads RGBA pictures through libpng's simplified interface. A save checks the target,
 * creates a temporary file beside it, fills, syncs and closes that file, and then renames it over
 * the target. Each step hands back an optional problem; the first one ends the chain, and the
 * temporary file is removed.
 */
#include "platform/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/printable.h"

namespace nova {

namespace {

constexpr int kTemporaryNameTries = 100;

std::string lastSystemError() { return std::strerror(errno); }

// Refuses a target that renaming over would destroy or cannot replace.
std::optional<std::string> checkTarget(const std::string& path) {
    struct stat status {};
    // A stat that fails for another reason passes too; a missing folder, for one, is then reported
    // when the temporary file cannot be created.
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;  // a new file
    if (S_ISDIR(status.st_mode)) return "it is a directory";
    if (!S_ISREG(status.st_mode)) return "not a regular file";
    return std::nullopt;
}

// Creates a new, empty temporary file beside `path`; its name goes to `temporary`.
int createTemporary(const std::string& path, std::string& temporary) {
    const std::filesystem::path target(path);
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        // For "out/a.png" in process 42 the first try is "out/.a.png.tmp-42-0". Staying in the
        // target's folder matters because rename cannot cross file systems.
        const std::string name =
            "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        temporary = (target.parent_path() / name).string();
        // O_EXCL makes open fail on a name already in use, so an existing file is never written
        // into. Only that failure moves on to the next number; others go straight back to the
        // caller.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Writes the whole picture into the temporary file and closes it.
std::optional<std::string> fillTemporary(int fd, const RgbaImage& image) {
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        // The error is read before close, which may change errno.
        const std::string problem = lastSystemError();
        ::close(fd);
        return problem;
    }
    auto problem = writePng(file, image);
    // fsync sees only what has left the stream's buffer, so it relies on the flush at the end of
    // writePng. It comes before the rename so that the target's name is not given to data still on
    // its way to disk.
    if (!problem && ::fsync(::fileno(file)) != 0) problem = lastSystemError();
    // fclose runs after a failure too, as it also releases the descriptor, but it does not replace
    // an earlier problem.
    if (std::fclose(file) != 0 && !problem) problem = lastSystemError();
    return problem;
}

std::optional<std::string> saveThroughTemporary(const std::string& path, const RgbaImage& image) {
    if (auto problem = checkTarget(path)) return problem;
    std::string temporary;
    const int fd = createTemporary(path, temporary);
    if (fd < 0) return lastSystemError();
    auto problem = fillTemporary(fd, image);
    if (!problem && std::rename(temporary.c_str(), path.c_str()) != 0) problem = lastSystemError();
    if (problem) std::remove(temporary.c_str());
    return problem;
}

}  // namespace

std::optional<std::string> writePng(std::FILE* file, const RgbaImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // A row stride of 0 tells libpng that the rows are packed without gaps.
    if (png_image_write_to_stdio(&png, file, 0, image.pixels.data(), 0, nullptr) == 0) {
        std::string problem = png.message;
        png_image_free(&png);
        return problem;
    }
    if (std::fflush(file) != 0 || std::ferror(file)) return std::string(std::strerror(errno));
    return std::nullopt;
}

std::optional<std::string> savePng(const std::string& path, const RgbaImage& image) {
    if (auto problem = saveThroughTemporary(path, image))
        return "cannot write '" + printable(path) + "': " + *problem;
    return std::nullopt;
}

std::variant<RgbaImage, std::string> readPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0)
        return "cannot read PNG '" + printable(path) + "': " + png.message;
    // The size is known once the header is read. Setting the format before the finishing call
    // makes libpng convert any colour type to RGBA, four bytes a pixel, which is what the image
    // has room for.
    png.format = PNG_FORMAT_RGBA;
    RgbaImage image(static_cast<int>(png.width), static_cast<int>(png.height));
    if (png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) == 0) {
        std::string problem = "cannot read PNG '" + printable(path) + "': " + png.message;
        png_image_free(&png);
        return problem;
    }
    return image;
}

}  // namespace nova
