#include "platform/pixels/screenshot.h"

#include "platform/demo/headless.h"
#include "platform/demo/pending_file.h"
#include "platform/demo/printable.h"
#include "platform/pixels/cp437_font.h"
#include "platform/pixels/vga_renderer.h"

namespace nova {

namespace {

// The picture as a PNG in the target's place; the problem (without the file's name) when not.
std::optional<std::string> writePicture(const std::string& path, const RgbaImage& image, const FileWriters& writers) {
    auto created = PendingFile::create(path);
    if (auto* problem = std::get_if<std::string>(&created)) return std::move(*problem);
    auto& file = std::get<PendingFile>(created);
    char message[seam::kMessageSize] = "";
    if (writers.writePng(::fileno(file.stream()), image.width, image.height, image.pixels.data(), message,
                         sizeof message) != nova_ok)
        return std::string(message);
    return file.commit();
}

}  // namespace

std::optional<std::string> saveScreenshot(DemoScript script, const ScreenshotRequest& request, const FileWriters& writers) {
    const ScreenAtPoll taken = screenAtPoll(std::move(script), request.poll);
    if (!taken.screen) {
        return "the replay ends before poll " + std::to_string(request.poll) + " (it makes " +
               std::to_string(taken.pollsMade) + " polls); no picture written";
    }
    const RgbaImage image = renderConsole(*taken.screen, cp437Font(), BlinkPhase::glyphsShown);
    if (auto problem = writePicture(request.file, image, writers)) return "cannot write '" + printable(request.file) + "': " + *problem;
    return std::nullopt;
}

}  // namespace nova
