// Wing page/: the browser page's front-end, keys and Web Audio sound.
// The page: the game in a browser tab. The console is drawn by the renderer on the page's
// canvas (only the cells that changed, at most once a display frame), keys come from the
// page's key events (page_keys.h), a gamepad from the browser's gamepads (page_pad.h: looked
// at in every read, and about once a frame in a wait while one is connected), and every wait of the game
// is a sleep that gives the browser its turn (the build turns the game's blocking calls
// into yields with Asyncify, so the game code stays plain sequential code). The page's
// script (web/page.js) owns the browser's events and calls the functions below; this
// file owns what the game sees of them.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/live/front_end.h"
#include "platform/live/pad_keys.h"
#include "platform/page/page_keys.h"
#include "platform/pixels/cp437_font.h"
#include "platform/pixels/vga_renderer.h"

namespace nova {

class PageFrontEnd final : public FrontEnd {
public:
    // `keysFor`: whether the keys play the game or watch a demo (Esc opens the menu or stops watching).
    PageFrontEnd(const Cp437Font& font, PageKeysFor keysFor);

    std::optional<std::string> open() override;
    void close(const Console* finalScreen) override;
    void present(const Console& console) override;
    FrontEndInput readInput() override;
    void waitUntil(const Console& console, std::optional<std::chrono::nanoseconds> deadline) override;
    void showStatus(std::string_view text) override;

private:
    void draw(const Console& console, BlinkPhase phase);
    void holdWhileHidden(const Console& console);
    void lookAtPad();
    std::optional<std::chrono::nanoseconds> nextPadLook(std::chrono::nanoseconds now) const;

    const Cp437Font& font_;
    RgbaImage image_{kScreenWidth, kScreenHeight};  // the picture, which the page's script reads
    ShownCells shown_;
    bool padConnected_ = false;
    PadReader padReader_;
};

}  // namespace nova
