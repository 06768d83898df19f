// The screenshot sink: a replay's screen at one poll, drawn by the renderer and encoded as
// a paletted PNG by the PNG module (seam/module_seam.h). Headless, so the picture is the
// same on every machine. The picture reaches its place only whole (a PendingFile).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/demo/demo_file.h"
#include "platform/seam/module_seam.h"

namespace nova {

// `--screenshot POLL FILE`: the screen at the replay's poll POLL (from 1) as a PNG.
struct ScreenshotRequest {
    std::uint64_t poll = 0;
    std::string file;
};

// Writes the picture `request` asks for; the one-line problem when it cannot (no font,
// a poll the replay never reaches, a file that cannot be written). Blinking cells are
// drawn with their glyph shown, so the picture has every text on it.
std::optional<std::string> saveScreenshot(DemoScript script, const ScreenshotRequest& request, const PngWriters& writers);

}  // namespace nova
