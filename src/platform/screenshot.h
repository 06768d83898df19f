// The screenshot sink: a replay's screen at one poll, drawn by the renderer and encoded as
// a PNG by the file writers' module (device_module.h). Headless, so the picture is the
// same on every machine. The picture reaches its place only whole (a PendingFile).
#pragma once

#include <optional>
#include <string>

#include "platform/command_line.h"
#include "platform/demo_file.h"
#include "platform/device_module.h"

namespace nova {

// Writes the picture `request` asks for; the one-line problem when it cannot (no font,
// a poll the replay never reaches, a file that cannot be written). Blinking cells are
// drawn with their glyph shown, so the picture has every text on it.
std::optional<std::string> saveScreenshot(DemoScript script, const ScreenshotRequest& request, const FileWriters& writers);

}  // namespace nova
