// The window through SDL2. Owns SDL's video, the window, the renderer's picture and the
// copy of the cells drawn in it (so only the cells that changed are drawn again, and one
// rectangle around them goes to the display, which keeps a minute of play cheap), and the
// title that carries the status and the notices (a picture saved, a pad plugged in). On
// X11 it waits on the server's connection and the signal pipe itself (and looks at the
// pads plugged in from time to time, as SDL cannot wake that wait for them); elsewhere a
// small thread turns the ending signals into an SDL event, so that SDL's wait for events
// also wakes for them.
#include "platform/window/window.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "platform/live/poll_until.h"
#include "platform/live/real_clock.h"
#include "platform/live/signals.h"
#include "platform/pixels/app_icon.h"
#include "platform/pixels/cp437_font.h"
#include "platform/pixels/png_file.h"
#include "platform/pixels/vga_renderer.h"
#include "platform/window/window_keys.h"
#include "platform/window/window_pads.h"
#include "platform/window/x11_display.h"

namespace nova {

namespace {

constexpr const char* kTitle = "NOVA-GATE";
// A notice in the title (a picture saved) stays this long.
constexpr std::chrono::seconds kNoticeTime{4};
// The first size: the largest whole multiple of 720 x 400 that leaves this share of the
// desktop free for the desktop's own bars.
constexpr double kDesktopShare = 0.85;
constexpr int kMonitorHeight = kScreenWidth * 3 / 4;  // 540: the 4:3 shape of a PC's monitor

std::string sdlProblem(const std::string& what) { return what + ": " + SDL_GetError(); }

std::string environmentText(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// SDL's drivers for the displays the environment names, in SDL's own order.
std::string displayDrivers() {
    std::string drivers;
    if (!environmentText("DISPLAY").empty()) drivers = "x11";
    if (!environmentText("WAYLAND_DISPLAY").empty()) drivers += drivers.empty() ? "wayland" : ",wayland";
    return drivers;
}

// "display :0", for messages.
std::string displayNames() {
    std::string names;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const std::string value = environmentText(name);
        if (value.empty()) continue;
        names += (names.empty() ? "" : " or ") + std::string("display '") + value + "'";
    }
    return names;
}

// The first free name for a picture in the current folder: nova-gate-1.png, -2, ...
std::string freePictureName() {
    for (int number = 1;; ++number) {
        std::string name = "nova-gate-" + std::to_string(number) + ".png";
        std::error_code ignored;
        if (!std::filesystem::exists(name, ignored)) return name;
    }
}

// The ending signals (Ctrl-C in the shell that started the window, SIGTERM at logout)
// wake the signal pipe; SDL's wait watches only the display, so this thread passes each
// wake-up on as an event.
class SignalWatcher {
public:
    bool start(Uint32 eventType) {
        if (pipe2(quit_.data(), O_CLOEXEC) != 0) return false;
        thread_ = std::thread([this, eventType] { watch(eventType); });
        return true;
    }
    void stop() {
        if (!thread_.joinable()) return;
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = write(quit_[1], &byte, 1);
        thread_.join();
        ::close(quit_[0]);
        ::close(quit_[1]);
    }

private:
    void watch(Uint32 eventType) {
        for (;;) {
            std::array<pollfd, 2> watched{{{terminalWakeDescriptor(), POLLIN, 0}, {quit_[0], POLLIN, 0}}};
            if (poll(watched.data(), watched.size(), -1) < 0) {
                if (errno == EINTR) continue;  // a signal: its wake-up is in the pipe
                return;
            }
            if ((watched[1].revents & POLLIN) != 0) return;
            drainTerminalWakes();
            SDL_Event event{};
            event.type = eventType;
            SDL_PushEvent(&event);
        }
    }

    std::array<int, 2> quit_{-1, -1};
    std::thread thread_;
};

}  // namespace

struct WindowFrontEnd::Window {
    const Cp437Font& font = cp437Font();
    SDL_Window* window = nullptr;
    SDL_Surface* screen = nullptr;  // the window's pixels; a new one after each resize
    SDL_Surface* source = nullptr;  // the picture's pixels, as SDL sees them
    SDL_Rect place{};               // where the picture goes in the window, scaled
    std::optional<SDL_Rect> drawn;  // the part of the window drawn this time
    Uint32 wakeEvent = 0;
    SignalWatcher watcher;  // where the display cannot be waited on directly
    std::optional<X11Display> x11;  // where it can
    std::optional<X11Canvas> canvas;  // there, where the window's pixels go without a round trip
    bool unsent = false;  // requests wait in Xlib's buffer (a picture, the title) for the next wait
    struct sigaction brokenPipeBefore {};
    bool signalsInstalled = false;
    bool videoStarted = false;

    const Console* lastConsole = nullptr;  // the run's console, for a picture between presents
    std::vector<std::uint32_t> picture = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight);  // the window's format
    PixelPalette palette{};  // the 16 colours in it
    ShownCells shown;
    bool redraw = true;  // nothing drawn yet, or the window was uncovered or resized
    bool monitorShape = false;  // 4:3, as a PC's monitor showed the 720 x 400 picture
    WindowOptions opening;      // the scale and the full screen it opens at, and whom to tell of changes

    FrontEndInput pending;
    WindowPads pads;
    bool displaySpoke = true;  // the display may have more events than `pending` holds
    bool textTaken = false;  // the text of the last key that went down is not the game's
    std::string status;
    std::string notice;
    std::chrono::nanoseconds noticeUntil{};

    explicit Window(const WindowOptions& options) : monitorShape(options.monitorShape), opening(options) {}
    ~Window() { finish(); }

    std::optional<std::string> start();
    void finish();
    void present(const Console& console);
    FrontEndInput readInput();
    void waitUntil(const Console& console, std::optional<std::chrono::nanoseconds> deadline);
    void showStatus(std::string_view text);

private:
    bool pictureChanged(const Console& console, BlinkPhase phase) const;
    void drawChangedCells(const Console& console, BlinkPhase phase);
    bool takeScreen();
    void send(int row, int firstColumn, int lastColumn);
    void take(const SDL_Event& event);
    void takeWindowEvent(Uint8 what);
    void takeKeyDown(const SDL_KeyboardEvent& key);
    void takeAll();
    void waitForDisplay(std::optional<std::chrono::nanoseconds> until);
    bool inputWaiting() const;
    // Xlib lost the display, or the display refused a request about the window (another
    // program destroyed it): nothing of the window is drawn or read any more.
    bool windowGone() const { return x11 && (x11DisplayLost() || x11WindowRefused()); }
    void obey(WindowAction action);
    void savePicture();
    void tell(std::string text);
    void lookAtPads();
    void tellPadNotice();
    void updateTitle();
    int initialScale() const;
    int pictureHeight() const { return monitorShape ? kMonitorHeight : kScreenHeight; }
    void showIcon();
};

std::optional<std::string> WindowFrontEnd::Window::start() {
    // Our handlers, not SDL's, so every ending signal ends the run in order.
    if (!installTerminalSignals()) return std::string("cannot create a pipe for the signals");
    signalsInstalled = true;
    // A display that went away fails its writes instead of ending the program.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &brokenPipeBefore);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's pixels go straight to the display (shared memory on X11): a few changed
    // rows a frame cost far less than a whole picture through OpenGL, above all where
    // OpenGL is drawn by the processor.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Only a driver that shows the window to the player: left to itself, SDL falls back
    // to drawing off screen, and the game would play on unseen. SDL_VIDEODRIVER, set by the
    // player, still wins.
    const std::string drivers = displayDrivers();
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return sdlProblem("cannot open a window on " + displayNames());
    videoStarted = true;
    const int scale = opening.scale > 0 ? opening.scale : initialScale();
    const Uint32 fullScreen = opening.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                              pictureHeight() * scale, SDL_WINDOW_RESIZABLE | fullScreen);
    if (window == nullptr) return sdlProblem("cannot create a window");
    SDL_SetWindowMinimumSize(window, kScreenWidth, kScreenHeight);
    showIcon();
    x11 = x11DisplayOf(window);
    if (x11) surviveLossOf(*x11);
    if (!takeScreen()) return sdlProblem("cannot draw in the window");
    if (!x11) {
        wakeEvent = SDL_RegisterEvents(1);
        if (wakeEvent == static_cast<Uint32>(-1) || !watcher.start(wakeEvent))
            return std::string("cannot watch for signals beside the window");
    }
    SDL_StartTextInput();
    pads.start();
    return std::nullopt;
}

void WindowFrontEnd::Window::finish() {
    watcher.stop();
    constexpr const char* kHangUp = "the game ended as on a hang-up";
    if (x11 && x11DisplayLost()) {
        // Xlib cannot talk to it any more: SDL's window and video are left as they are.
        std::fprintf(stderr, "nova-gate: the display went away; %s\n", kHangUp);
        window = nullptr;
        videoStarted = false;
    } else if (x11 && x11WindowRefused()) {
        std::fprintf(stderr, "nova-gate: the window went away (the display said %s); %s\n", x11Refusal(*x11).c_str(),
                     kHangUp);
    }
    if (canvas && x11 && !x11DisplayLost()) x11FreeCanvas(*x11, *canvas);
    canvas.reset();
    if (source != nullptr) SDL_FreeSurface(source);
    if (window != nullptr) SDL_DestroyWindow(window);  // and its surface
    source = screen = nullptr;
    window = nullptr;
    // Before SDL closes the connection: a window another program destroyed is refused once more.
    if (x11) giveBackX11Errors(*x11);
    x11.reset();
    pads.finish();
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted = false;
    if (signalsInstalled) {
        removeTerminalSignals();
        sigaction(SIGPIPE, &brokenPipeBefore, nullptr);
    }
    signalsInstalled = false;
}

// The desktop entry's icon, the logo, for the task bar and the window's frame.
void WindowFrontEnd::Window::showIcon() {
    RgbaImage icon = makeIcon(font);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), icon.width, icon.height, 32,
                                                              icon.width * static_cast<int>(sizeof(std::uint32_t)),
                                                              SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return;  // a window without its icon is still the game's
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

int WindowFrontEnd::Window::initialScale() const {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    const int across = static_cast<int>(usable.w * kDesktopShare) / kScreenWidth;
    const int down = static_cast<int>(usable.h * kDesktopShare) / pictureHeight();
    return std::max(1, std::min(across, down));
}

bool WindowFrontEnd::Window::pictureChanged(const Console& console, BlinkPhase phase) const {
    return redraw || shown.outdated(console, phase);
}

void WindowFrontEnd::Window::present(const Console& console) {
    lastConsole = &console;
    if (windowGone()) return;
    const BlinkPhase phase = blinkPhaseAt(monotonicNow());
    if (!pictureChanged(console, phase)) return;
    if (screen == nullptr && !takeScreen()) return;
    drawChangedCells(console, phase);
    // One rectangle around all that changed: each rectangle sent is a request to the
    // display and a look for its answers, which cost more than the pixels between them.
    if (!drawn) return;
    if (canvas) {
        x11Put(*x11, *canvas, screen, *drawn);
        unsent = true;
    } else {
        SDL_UpdateWindowSurfaceRects(window, &*drawn, 1);
    }
}

// The window's surface after a resize or a full-screen switch, cleared, and the picture's
// place in it: the largest whole-number scale that fits, in the middle. In the monitor's
// shape the 400 rows of pixels fill a height 3/4 of the width, as on a PC's monitor.
bool WindowFrontEnd::Window::takeScreen() {
    screen = SDL_GetWindowSurface(window);
    if (screen == nullptr) return false;
    if (x11) {
        if (canvas) x11FreeCanvas(*x11, *canvas);
        canvas = x11CanvasOf(*x11, screen);
        if (canvas && canvas->pixels != nullptr) screen = canvas->pixels;  // drawn where the server reads
    }
    // The picture is drawn in the window's own pixel format, so that it goes to the window
    // as a plain copy: converting every pixel took more than drawing it.
    if (source == nullptr || source->format->format != screen->format->format) {
        if (source != nullptr) SDL_FreeSurface(source);
        source = SDL_CreateRGBSurfaceWithFormatFrom(picture.data(), kScreenWidth, kScreenHeight, 32,
                                                    kScreenWidth * static_cast<int>(sizeof(std::uint32_t)),
                                                    screen->format->format);
        if (source == nullptr) return false;
        for (std::size_t i = 0; i < kVgaPalette.size(); ++i)
            palette[i] = SDL_MapRGB(screen->format, static_cast<Uint8>(kVgaPalette[i].red),
                                    static_cast<Uint8>(kVgaPalette[i].green), static_cast<Uint8>(kVgaPalette[i].blue));
    }
    const int height = pictureHeight();
    const int scale = std::max(1, std::min(screen->w / kScreenWidth, screen->h / height));
    place = {(screen->w - kScreenWidth * scale) / 2, (screen->h - height * scale) / 2, kScreenWidth * scale,
             height * scale};
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    redraw = true;
    return true;
}

// Draws the cells that changed (all of them after a redraw; the blinking ones when the
// blink phase flips) and puts each row's changed stretch in the window's pixels.
void WindowFrontEnd::Window::drawChangedCells(const Console& console, BlinkPhase phase) {
    drawn.reset();
    if (redraw) shown.forget();
    shown.drawChanges(console, font, phase, palette, picture,
                      [this](int row, int first, int last) { send(row, first, last); });
    if (redraw) {
        drawn = SDL_Rect{0, 0, screen->w, screen->h};
        redraw = false;
    }
}

// Scales a stretch of one row of cells into the window: across by a whole number, down
// by the picture's height in the window (whole too, unless in the monitor's shape).
void WindowFrontEnd::Window::send(int row, int firstColumn, int lastColumn) {
    const SDL_Rect from{(firstColumn - 1) * kGlyphWidth, (row - 1) * kGlyphHeight,
                        (lastColumn - firstColumn + 1) * kGlyphWidth, kGlyphHeight};
    const int across = place.w / kScreenWidth;
    const auto down = [this](int y) { return place.y + y * place.h / kScreenHeight; };
    SDL_Rect to{place.x + from.x * across, down(from.y), from.w * across, down(from.y + from.h) - down(from.y)};
    if (to.w == from.w && to.h == from.h) {
        SDL_BlitSurface(source, &from, screen, &to);
    } else {
        SDL_BlitScaled(source, &from, screen, &to);
    }
    if (drawn) {
        SDL_UnionRect(&*drawn, &to, &*drawn);
    } else {
        drawn = to;
    }
}

void WindowFrontEnd::Window::take(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: pending.closed = true; break;
        case SDL_WINDOWEVENT: takeWindowEvent(event.window.event); break;
        case SDL_KEYDOWN: takeKeyDown(event.key); break;
        case SDL_TEXTINPUT:
            if (std::exchange(textTaken, false)) break;
            if (const auto press = textTyped(event.text.text)) pending.presses.push_back(*press);
            break;
        default:
            if (pads.take(event, pending)) tellPadNotice();
            break;  // else the signal watcher's wake-up: readInput() looks at the flags
    }
}

void WindowFrontEnd::Window::takeWindowEvent(Uint8 what) {
    switch (what) {
        case SDL_WINDOWEVENT_CLOSE: pending.closed = true; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: screen = nullptr; [[fallthrough]];  // a new surface
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: redraw = true; break;  // the picture may be gone: all of it again
        default: break;  // the pointer or the focus came or went: nothing to draw
    }
}

void WindowFrontEnd::Window::takeKeyDown(const SDL_KeyboardEvent& key) {
    const Uint16 modifiers = key.keysym.mod;
    textTaken = textOfKeyIsTaken(key.keysym.scancode, modifiers);
    const WindowKey meant = keyPressed(key.keysym.scancode, key.keysym.sym, modifiers);
    // A held key repeats for the game, as a PC keyboard's does; a held pause or full-screen
    // key does its thing once.
    if (const auto* press = std::get_if<KeyPress>(&meant)) pending.presses.push_back(*press);
    if (key.repeat != 0) return;
    if (const auto* control = std::get_if<Control>(&meant)) pending.controls.push_back(*control);
    if (const auto* action = std::get_if<WindowAction>(&meant)) obey(*action);
}

void WindowFrontEnd::Window::obey(WindowAction action) {
    switch (action) {
        case WindowAction::toggleFullScreen: {
            const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            redraw = true;
            if (opening.shapeChanged) opening.shapeChanged(monitorShape, !full);
            break;
        }
        case WindowAction::toggleMonitorShape: {
            monitorShape = !monitorShape;
            screen = nullptr;  // a new place for the picture
            redraw = true;
            const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            if (opening.shapeChanged) opening.shapeChanged(monitorShape, full);
            break;
        }
        case WindowAction::screenshot: savePicture(); break;
    }
}

// The picture of the screen as shown, every blinking text in it.
void WindowFrontEnd::Window::savePicture() {
    if (lastConsole == nullptr) return;
    const std::string name = freePictureName();
    const auto problem = savePng(name, renderConsole(*lastConsole, font, BlinkPhase::glyphsShown));
    tell(problem ? "picture not saved: " + *problem : "picture saved as " + name);
}

// A notice in the title for a while.
void WindowFrontEnd::Window::tell(std::string text) {
    notice = std::move(text);
    noticeUntil = monotonicNow() + kNoticeTime;
    updateTitle();
}

// The pads' repeats due, and their events where the window waits on the display itself.
void WindowFrontEnd::Window::lookAtPads() {
    if (windowGone()) return;
    pads.look(monotonicNow(), pending);
    tellPadNotice();
}

// A pad plugged in or out.
void WindowFrontEnd::Window::tellPadNotice() {
    if (auto said = pads.takeNotice()) tell(std::move(*said));
}

// One look at the display for all that arrived (each SDL_PollEvent would look again).
void WindowFrontEnd::Window::takeAll() {
    if (windowGone()) return;
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) take(event);
}

bool WindowFrontEnd::Window::inputWaiting() const {
    return !pending.presses.empty() || !pending.controls.empty() || !pending.padPresses.empty() || pending.interruptSignal != 0 || pending.closed ||
           terminalStopSignal() != 0 || windowGone();
}

FrontEndInput WindowFrontEnd::Window::readInput() {
    // Only after a wait that the display ended: a wait that ran out found it silent, and
    // each look costs several calls to the system. What arrives meanwhile is there at the
    // next wait, which looks first.
    if (std::exchange(displaySpoke, false)) takeAll();
    lookAtPads();
    FrontEndInput input = std::exchange(pending, {});
    if (input.interruptSignal == 0) input.interruptSignal = terminalStopSignal();
    if (input.interruptSignal == 0 && windowGone()) input.interruptSignal = SIGHUP;  // as a terminal that hung up
    // Stopped (Ctrl-Z in the shell that started it) and continued.
    input.resumed = takeTerminalResume();
    if (input.resumed) input.stoodStill = takeTerminalStoodStill();
    return input;
}

void WindowFrontEnd::Window::waitUntil(const Console& console, std::optional<std::chrono::nanoseconds> deadline) {
    for (;;) {
        present(console);
        // Events the display sent with its answer to a present wait in Xlib, not on the socket.
        if (x11 && !windowGone() && x11EventsWaiting(*x11)) takeAll();
        lookAtPads();
        if (inputWaiting()) return;
        auto now = monotonicNow();
        if (!notice.empty() && now >= noticeUntil) {
            notice.clear();
            updateTitle();
        }
        if (deadline && now >= *deadline) return;
        // Wake for the next blink and the notice's end as well.
        std::optional<std::chrono::nanoseconds> until = deadline;
        if (shown.anyBlinking()) until = std::min(until.value_or(nextBlinkFlip(now)), nextBlinkFlip(now));
        if (!notice.empty()) until = std::min(until.value_or(noticeUntil), noticeUntil);
        if (const auto padsDue = pads.nextLook(!x11)) until = std::min(until.value_or(*padsDue), *padsDue);
        if (x11) {
            waitForDisplay(until);
            continue;
        }
        const auto left = until ? *until - now : std::chrono::nanoseconds::zero();
        if (until && left < std::chrono::milliseconds(1)) {
            // SDL waits in whole milliseconds; the rest of one is slept exactly.
            sleepUntilMonotonic(*until);
            continue;
        }
        SDL_Event event;
        const int waited = until ? SDL_WaitEventTimeout(&event, static_cast<int>(left / std::chrono::milliseconds(1)))
                                 : SDL_WaitEvent(&event);
        if (waited != 0) {
            take(event);
            displaySpoke = true;
        }
    }
}

// Sleeps until the display or a signal speaks, or `until`, to the nanosecond: one call to
// the system, where SDL's own wait looks at the display several times over.
void WindowFrontEnd::Window::waitForDisplay(std::optional<std::chrono::nanoseconds> until) {
    // The pictures and the title since the last wait, in one go; a send reads after it, so
    // it is not made for nothing.
    if (std::exchange(unsent, false)) x11Send(*x11);
    std::array<pollfd, 2> watched{{{x11->descriptor, POLLIN, 0}, {terminalWakeDescriptor(), POLLIN, 0}}};
    if (pollUntil(watched, until) <= 0) return;
    if ((watched[1].revents & POLLIN) != 0) drainTerminalWakes();
    if ((watched[0].revents & POLLIN) != 0 && (x11ReadEvents(*x11) || x11DisplayLost())) takeAll();
}

void WindowFrontEnd::Window::showStatus(std::string_view text) {
    if (status == text) return;
    status = text;
    updateTitle();
}

void WindowFrontEnd::Window::updateTitle() {
    if (windowGone()) return;
    std::string title = kTitle;
    for (const std::string* part : {&status, &notice})
        if (!part->empty()) title += " - " + *part;
    if (x11) {
        x11SetTitle(*x11, title.c_str());
        unsent = true;
    } else {
        SDL_SetWindowTitle(window, title.c_str());
    }
}

std::optional<std::string> WindowFrontEnd::unavailableReason() {
    if (!displayDrivers().empty()) return std::nullopt;
    return "there is no display for a window (neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

WindowFrontEnd::WindowFrontEnd(WindowOptions options) : options_(options) {}
WindowFrontEnd::~WindowFrontEnd() = default;

std::optional<std::string> WindowFrontEnd::open() {
    if (window_) return std::nullopt;
    if (auto reason = unavailableReason()) return reason;
    auto window = std::make_unique<Window>(options_);
    if (auto problem = window->start()) return problem;
    window_ = std::move(window);
    return std::nullopt;
}

void WindowFrontEnd::close(const Console*) { window_.reset(); }

void WindowFrontEnd::present(const Console& console) {
    if (window_) window_->present(console);
}

FrontEndInput WindowFrontEnd::readInput() { return window_ ? window_->readInput() : FrontEndInput{}; }

void WindowFrontEnd::waitUntil(const Console& console, std::optional<std::chrono::nanoseconds> deadline) {
    if (window_) window_->waitUntil(console, deadline);
}

void WindowFrontEnd::showStatus(std::string_view text) {
    if (window_) window_->showStatus(text);
}

}  // namespace nova
