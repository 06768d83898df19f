// The PNG sink: an RGBA image to and from a PNG file through libpng. A picture is written
// whole or not at all: it goes to a temporary file beside the target, which is renamed over
// the target only once every byte is on disk, so no half-written picture is ever left.
#pragma once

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

// Writes `image` to `path` atomically; the one-line problem when that fails. The target, if
// it exists, must be a regular file: a device or a directory is never replaced.
std::optional<std::string> savePng(const std::string& path, const RgbaImage& image);

// Decodes a PNG of any colour type into RGBA.
std::variant<RgbaImage, std::string> readPng(const std::string& path);

}  // namespace nova
