/*
 * Finds the X connection under an SDL window, tells whether events wait on it, and turns its loss
 * into a flag: the handlers surviveLossOf() installs set gLost, and x11DisplayLost() reads it.
 */
#include "platform/x11_display.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>

namespace nova {

std::optional<X11Display> x11DisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return X11Display{info.info.x11.display, ConnectionNumber(info.info.x11.display)};
}

// With Xlib's queue empty, XPending() also sends the queued requests and reads the socket.
bool x11EventsWaiting(const X11Display& display) { return XPending(static_cast<Display*>(display.display)) > 0; }

namespace {

std::atomic<bool> gLost{false};

// Xlib's own handler would print its message and end the program.
int noteLoss(Display*) {
    gLost = true;
    return 0;
}

void leaveTheConnectionDead(Display*, void*) { gLost = true; }

}  // namespace

void surviveLossOf(const X11Display& display) {
    gLost = false;
    XSetIOErrorHandler(noteLoss);
    XSetIOErrorExitHandler(static_cast<Display*>(display.display), leaveTheConnectionDead, nullptr);
}

bool x11DisplayLost() { return gLost; }

}  // namespace nova
