#include "platform/pixels/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/demo/pending_file.h"
#include "platform/demo/printable.h"

namespace nova {

namespace {

// Encoded in memory and written here, not by libpng: its write error says only "Write
// Error", where the system says why (a full disk, a file size limit).
std::optional<std::string> encodeInto(std::FILE* file, png_image& png, const void* pixels, const void* colormap) {
    // Room for the largest PNG the image can make, so it is encoded once; only the bytes
    // written are ever touched.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
    const auto encoded = std::make_unique_for_overwrite<unsigned char[]>(size);
    if (png_image_write_to_memory(&png, encoded.get(), &size, 0, pixels, 0, colormap) == 0) {
        std::string problem = png.message;
        png_image_free(&png);
        return problem;
    }
    errno = 0;
    if (std::fwrite(encoded.get(), 1, size, file) != size || std::fflush(file) != 0 || std::ferror(file))
        return std::string(std::strerror(errno != 0 ? errno : EIO));
    return std::nullopt;
}

png_image pngOfSize(int width, int height) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    return png;
}

}  // namespace

std::optional<std::string> writePng(std::FILE* file, int width, int height, const std::uint32_t* pixels) {
    png_image png = pngOfSize(width, height);
    png.format = PNG_FORMAT_RGBA;
    return encodeInto(file, png, pixels, nullptr);
}

// libpng packs the indices to the fewest bits the palette needs (4 for 16 colours) and
// filters no rows: the filters guess at gradients, which flat colours do not have. Its
// fast compression costs a screen's picture about 0.6 ms less than the default, for a
// file of about 4 KB instead of 3.
std::optional<std::string> writePalettePng(std::FILE* file, const PalettePicture& picture) {
    png_image png = pngOfSize(picture.width, picture.height);
    png.format = PNG_FORMAT_RGB_COLORMAP;
    png.colormap_entries = static_cast<png_uint_32>(picture.colours);
    png.flags = PNG_IMAGE_FLAG_FAST;
    return encodeInto(file, png, picture.indices, picture.palette);
}

std::optional<std::string> writePng(std::FILE* file, const RgbaImage& image) {
    return writePng(file, image.width, image.height, image.pixels.data());
}

std::optional<std::string> savePng(const std::string& path, const RgbaImage& image) {
    auto created = PendingFile::create(path);
    std::optional<std::string> problem;
    if (auto* file = std::get_if<PendingFile>(&created)) {
        problem = writePng(file->stream(), image);
        if (!problem) problem = file->commit();
    } else {
        problem = std::get<std::string>(created);
    }
    if (problem) return "cannot write '" + printable(path) + "': " + *problem;
    return std::nullopt;
}

std::variant<RgbaImage, std::string> readPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0)
        return "cannot read PNG '" + printable(path) + "': " + png.message;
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
