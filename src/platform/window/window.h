// Wing window/: the window front-end through SDL2 and Xlib, and its keys.
// A window of the game's own, through SDL2: one front-end. It shows the console as a PC's
// VGA text mode does (the renderer's 720 x 400 picture, scaled by whole numbers), blinks at
// the PC's rate, reads the keys as the PC keyboard would deliver them, and draws only when
// the picture changed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/live/front_end.h"

namespace nova {

// How the window opens (the player's settings); the keys change the shape and the full
// screen afterwards, and say so, so that the change can be kept.
struct WindowOptions {
    int scale = 0;              // the picture's whole-number scale; 0: the largest that fits the desktop
    bool monitorShape = false;  // a PC monitor's 4:3 shape
    bool fullScreen = false;
    std::function<void(bool monitorShape, bool fullScreen)> shapeChanged;
};

class WindowFrontEnd final : public FrontEnd {
public:
    // Why no window can be opened here (no display to open it on), or nothing when it may.
    static std::optional<std::string> unavailableReason();

    explicit WindowFrontEnd(WindowOptions options = {});
    ~WindowFrontEnd() override;  // closes the window if close() was not called
    WindowFrontEnd(const WindowFrontEnd&) = delete;
    WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

    // Reads the font and opens the window; the reason when either fails.
    std::optional<std::string> open() override;
    void close(const Console* finalScreen) override;
    void present(const Console& console) override;
    // Keys typed since the last call. Ctrl-P or Pause is the pause control; closing the
    // window ends the program normally; Ctrl-C and the other ending signals sent to the
    // program end it as those signals do, and a display or window that goes away as a
    // hang-up does. Alt+Enter (full screen) and Print Screen (a picture) are the window's own.
    // A gamepad's buttons come as pad presses, its Start as the pause control (window_pads.h).
    FrontEndInput readInput() override;
    void waitUntil(const Console& console, std::optional<std::chrono::nanoseconds> deadline) override;
    // In the window's title.
    void showStatus(std::string_view text) override;

private:
    struct Window;  // SDL's window, its picture and what it shows
    WindowOptions options_;
    std::unique_ptr<Window> window_;
};

}  // namespace nova
