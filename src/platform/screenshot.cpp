/*
 * Plays a demo headless to one poll, renders the screen found there and saves it as a PNG,
 * returning the first problem met.
 */
#include "platform/screenshot.h"

#include "platform/cp437_font.h"
#include "platform/headless.h"
#include "platform/png_file.h"
#include "platform/vga_renderer.h"

namespace nova {

std::optional<std::string> saveScreenshot(DemoScript script, const ScreenshotRequest& request) {
    const auto font = loadCp437Font();
    if (const auto* error = std::get_if<FontError>(&font)) return error->problem;
    const ScreenAtPoll taken = screenAtPoll(std::move(script), request.poll);
    // With poll 500 asked of a replay that makes 300, the message names both numbers and savePng
    // is never reached.
    if (!taken.screen) {
        return "the replay ends before poll " + std::to_string(request.poll) + " (it makes " +
               std::to_string(taken.pollsMade) + " polls); no picture written";
    }
    return savePng(request.file, renderConsole(*taken.screen, std::get<Cp437Font>(font), BlinkPhase::glyphsShown));
}

}  // namespace nova
