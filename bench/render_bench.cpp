// What drawing the screen as pixels costs: one frame of the renderer for screens of the game
// (the title, a busy stage screen, every cell blinking), and one screenshot encoded as a
// PNG. The aim is a frame well under a millisecond. (The font is built into the program;
// bench/screenshot_cost.sh weighs a whole screenshot against the replay it is taken from.)
// Usage: nova_render_bench [FRAMES]   (default 2000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/demo/demo_file.h"
#include "platform/demo/headless.h"
#include "platform/pixels/cp437_font.h"
#include "platform/pixels/png_file.h"
#include "platform/pixels/vga_renderer.h"

namespace nova {
namespace {

using WallClock = std::chrono::steady_clock;

double microsecondsSince(WallClock::time_point start) {
    return std::chrono::duration<double, std::micro>(WallClock::now() - start).count();
}

Console screenOf(const char* demo, std::uint64_t poll) {
    return *screenAtPoll(std::get<DemoScript>(parseDemo(demo)), poll).screen;
}

// Every cell a different glyph and colour, every other one blinking: nothing to skip.
Console busyScreen() {
    Console console;
    for (int row = 1; row <= Console::kRows; ++row) {
        for (int column = 1; column <= Console::kColumns; ++column) {
            const int n = row * Console::kColumns + column;
            console.setForeground(n % 16 + (n % 2) * 16);
            console.setBackground(n / 16 % 8);
            console.locate(row, column);
            console.printText(std::string(1, static_cast<char>(n % 256)));
        }
    }
    return console;
}

void measureFrames(const char* name, const Console& console, const Cp437Font& font, int frames) {
    RgbaImage image;
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        const auto start = WallClock::now();
        renderConsole(console, font, i % 2 == 0 ? BlinkPhase::glyphsShown : BlinkPhase::glyphsHidden, image);
        times.push_back(microsecondsSince(start));
    }
    std::sort(times.begin(), times.end());
    const auto at = [&](double share) { return times[static_cast<std::size_t>(share * static_cast<double>(times.size() - 1))]; };
    std::printf("  %-26s median %6.1f us   99th %6.1f us   max %6.1f us\n", name, at(0.5), at(0.99), times.back());
}

}  // namespace
}  // namespace nova

int main(int argc, char** argv) {
    using namespace nova;
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;

    const Cp437Font& font = cp437Font();

    std::printf("one 720 x 400 frame (%d frames each, blink phases alternating):\n", frames);
    measureFrames("title screen", screenOf("@11 .", 1), font, frames);
    measureFrames("stage screen", screenOf("@11 9 @5 .20", 20), font, frames);
    measureFrames("every cell different", busyScreen(), font, frames);

    const RgbaImage title = renderConsole(screenOf("@11 .", 1), font, BlinkPhase::glyphsShown);
    const std::string path = "/tmp/nova_render_bench.png";
    const auto pngStart = WallClock::now();
    const auto problem = savePng(path, title);
    const double pngTime = microsecondsSince(pngStart);
    std::remove(path.c_str());
    if (problem) {
        std::fprintf(stderr, "nova_render_bench: %s\n", problem->c_str());
        return 2;
    }
    std::printf("the title as a PNG file, written and synced: %.1f ms\n", pngTime / 1000);
    return 0;
}
