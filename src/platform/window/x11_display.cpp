#include "platform/window/x11_display.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <array>
#include <atomic>

namespace nova {

std::optional<X11Display> x11DisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return X11Display{info.info.x11.display, ConnectionNumber(info.info.x11.display)};
}

bool x11EventsWaiting(const X11Display& display) { return XPending(static_cast<Display*>(display.display)) > 0; }

namespace {

Display* xlibDisplay(const X11Display& display) { return static_cast<Display*>(display.display); }

std::atomic<bool> gLost{false};
std::atomic<bool> gRefused{false};
unsigned char gRefusalCode = 0;  // the first refusal's error code
XErrorHandler gErrorsBefore = nullptr;
XIOErrorHandler gLossBefore = nullptr;

int noteLoss(Display*) {
    gLost = true;
    return 0;
}

void leaveTheConnectionDead(Display*, void*) { gLost = true; }

// Called by Xlib when an answer says the server refused a request; no request may be made here.
int noteRefusal(Display*, XErrorEvent* error) {
    if (!gRefused.exchange(true)) gRefusalCode = error->error_code;
    return 0;
}

}  // namespace

void surviveLossOf(const X11Display& display) {
    gLost = false;
    gRefused = false;
    gLossBefore = XSetIOErrorHandler(noteLoss);
    XSetIOErrorExitHandler(xlibDisplay(display), leaveTheConnectionDead, nullptr);
    // Set after SDL's (which would end the program through Xlib's), so this one is in force;
    // SDL's own handlers for a single request put it back after them.
    gErrorsBefore = XSetErrorHandler(noteRefusal);
}

bool x11DisplayLost() { return gLost; }

bool x11WindowRefused() { return gRefused; }

std::string x11Refusal(const X11Display& display) {
    std::array<char, 160> text{};
    XGetErrorText(xlibDisplay(display), gRefusalCode, text.data(), static_cast<int>(text.size()));
    return text.data();
}

void giveBackX11Errors(const X11Display& display) {
    if (gLost) return;  // Xlib may still find the connection dead: ours stay
    XSync(xlibDisplay(display), False);
    XSetErrorHandler(gErrorsBefore);
    XSetIOErrorHandler(gLossBefore);
}

}  // namespace nova
