/*
 * Takes one picture from a replay: the script is replayed for its screen at the wanted poll, that
 * screen is drawn as palette indices, and the indices go with the palette to the PNG encoder the
 * caller passes in. The encoder writes into a pending file, which is committed only after it
 * reports success. Problems come back as text, and the target's name is added to them once, at the
 * outermost step.
 */
#include "platform/pixels/screenshot.h"

#include <array>

#include "platform/demo/headless.h"
#include "platform/demo/pending_file.h"
#include "platform/demo/printable.h"
#include "platform/pixels/cp437_font.h"
#include "platform/pixels/vga_renderer.h"

namespace nova {

namespace {

// kVgaPalette as a PNG palette holds it: red, green and blue bytes of each colour.
std::array<std::uint8_t, 3 * kVgaPalette.size()> paletteBytes() {
    std::array<std::uint8_t, 3 * kVgaPalette.size()> bytes{};
    for (std::size_t i = 0; i < kVgaPalette.size(); ++i) {
        // Colour i fills bytes 3i to 3i + 2, so colour 2 lands in bytes 6, 7 and 8.
        bytes[3 * i] = static_cast<std::uint8_t>(kVgaPalette[i].red);
        bytes[3 * i + 1] = static_cast<std::uint8_t>(kVgaPalette[i].green);
        bytes[3 * i + 2] = static_cast<std::uint8_t>(kVgaPalette[i].blue);
    }
    return bytes;
}

// The picture as a PNG in the target's place; the problem (without the file's name) when not.
std::optional<std::string> writePicture(const std::string& path, const IndexedImage& image, const PngWriters& writers) {
    auto created = PendingFile::create(path);
    if (auto* problem = std::get_if<std::string>(&created)) return std::move(*problem);
    auto& file = std::get<PendingFile>(created);
    const auto palette = paletteBytes();
    char message[seam::kMessageSize] = "";
    // The encoder reports failure by its return code and leaves the reason in the buffer. Only
    // nova_ok leads on to commit().
    if (writers.writePng(::fileno(file.stream()), image.width, image.height, image.indices.data(), palette.data(),
                         static_cast<int>(kVgaPalette.size()), message, sizeof message) != nova_ok)
        return std::string(message);
    return file.commit();
}

}  // namespace

std::optional<std::string> saveScreenshot(DemoScript script, const ScreenshotRequest& request, const PngWriters& writers) {
    const ScreenAtPoll taken = screenAtPoll(std::move(script), request.poll);
    // No screen means the replay ended first, so the message gives both the poll asked for and the
    // number reached.
    if (!taken.screen) {
        return "the replay ends before poll " + std::to_string(request.poll) + " (it makes " +
               std::to_string(taken.pollsMade) + " polls); no picture written";
    }
    const IndexedImage image = renderConsoleIndexed(*taken.screen, cp437Font(), BlinkPhase::glyphsShown);
    if (auto problem = writePicture(request.file, image, writers)) return "cannot write '" + printable(request.file) + "': " + *problem;
    return std::nullopt;
}

}  // namespace nova
