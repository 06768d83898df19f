// The PNG module (device_module.h): encodes a picture the program drew as a PNG, through
// libpng, into a file the program opened, and compresses a demo for a share link through
// the zlib that libpng brings anyway. Loaded only for a screenshot or a share link.
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/pixels/png_file.h"
#include "platform/seam/module_seam.h"

namespace {

using nova::seam::failWith;
using nova::seam::guarded;

constexpr int kMostPaletteColours = 256;  // what a PNG palette holds

}  // namespace

extern "C" {

const char nova_module_stamp[] = NOVA_MODULE_STAMP;

int nova_write_png(int fd, int width, int height, const std::uint8_t* indices, const std::uint8_t* palette,
                   int colours, char* message, std::size_t messageSize) {
    return guarded(message, messageSize, [&] {
        if (width <= 0 || height <= 0 || indices == nullptr) return failWith(message, messageSize, "no picture to write");
        if (colours <= 0 || colours > kMostPaletteColours || palette == nullptr)
            return failWith(message, messageSize, "no palette for the picture");
        // A stream of our own on the program's file; the program still owns the file.
        std::FILE* file = ::fdopen(::dup(fd), "wb");
        if (file == nullptr) return failWith(message, messageSize, std::strerror(errno));
        auto problem = nova::writePalettePng(file, {width, height, indices, palette, colours});
        if (std::fclose(file) != 0 && !problem) problem = std::strerror(errno);
        if (problem) return failWith(message, messageSize, *problem);
        return static_cast<int>(nova_ok);
    });
}

int nova_compress_zlib(const unsigned char* data, std::size_t size, unsigned char* out, std::size_t* outSize,
                       char* message, std::size_t messageSize) {
    return guarded(message, messageSize, [&] {
        uLongf length = *outSize;
        const int result = compress2(out, &length, data, size, Z_BEST_COMPRESSION);
        if (result == Z_MEM_ERROR) return failWith(message, messageSize, "it needs more memory than there is");
        if (result != Z_OK) return failWith(message, messageSize, std::string("zlib: ") + zError(result));
        *outSize = length;
        return static_cast<int>(nova_ok);
    });
}

}  // extern "C"
