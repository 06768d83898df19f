// The screenshot sink: a replay's screen at one poll, drawn by the renderer into a PNG.
// Headless, so the picture is the same on every machine.
#pragma once

#include <optional>
#include <string>

#include "platform/command_line.h"
#include "platform/demo_file.h"

namespace nova {

// Writes the picture `request` asks for; the one-line problem when it cannot (no font,
// a poll the replay never reaches, a file that cannot be written). Blinking cells are
// drawn with their glyph shown, so the picture has every text on it.
std::optional<std::string> saveScreenshot(DemoScript script, const ScreenshotRequest& request);

}  // namespace nova
