// The PNG sink: an RGBA image to and from a PNG file through libpng. A picture is written
// whole or not at all: it goes to a temporary file beside the target, which is renamed over
// the target only once every byte is on disk, so no half-written picture is ever left.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <variant>

#include "platform/pixels/vga_renderer.h"

namespace nova {

// Encodes `image` into `file` and flushes it; the problem when that fails.
std::optional<std::string> writePng(std::FILE* file, const RgbaImage& image);
// The same for `width` x `height` pixels, row by row, held elsewhere.
std::optional<std::string> writePng(std::FILE* file, int width, int height, const std::uint32_t* pixels);

// A picture of few colours, held elsewhere: each pixel one byte (row by row) that indexes
// its palette.
struct PalettePicture {
    int width = 0;
    int height = 0;
    const std::uint8_t* indices = nullptr;
    const std::uint8_t* palette = nullptr;  // red, green and blue bytes of each colour
    int colours = 0;                        // at most 256
};

// Encodes `picture` into `file` as a paletted PNG (4 bits a pixel for 16 colours) and
// flushes it; the problem when that fails.
std::optional<std::string> writePalettePng(std::FILE* file, const PalettePicture& picture);

// Writes `image` to `path` atomically; the one-line problem when that fails. The target, if
// it exists, must be a regular file: a device or a directory is never replaced.
std::optional<std::string> savePng(const std::string& path, const RgbaImage& image);

// Decodes a PNG of any colour type into RGBA.
std::variant<RgbaImage, std::string> readPng(const std::string& path);

}  // namespace nova
