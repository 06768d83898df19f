#include "platform/window/x11_display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <array>
#include <atomic>

namespace nova {

std::optional<X11Display> x11DisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return X11Display{info.info.x11.display, ConnectionNumber(info.info.x11.display)};
}

namespace {

Display* xlibDisplay(const X11Display& display) { return static_cast<Display*>(display.display); }

}  // namespace

bool x11EventsWaiting(const X11Display& display) { return XEventsQueued(xlibDisplay(display), QueuedAlready) > 0; }

std::optional<X11Canvas> x11CanvasOf(const X11Display& display, SDL_Window* window, const SDL_Surface* surface) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(xlibDisplay(display), info.info.x11.window, &attributes) == 0) return std::nullopt;
    const bool plain = surface->format->BytesPerPixel == 4 && attributes.depth >= 24 &&
                       surface->format->Rmask == attributes.visual->red_mask &&
                       surface->format->Gmask == attributes.visual->green_mask &&
                       surface->format->Bmask == attributes.visual->blue_mask;
    if (!plain) return std::nullopt;
    GC gc = XCreateGC(xlibDisplay(display), info.info.x11.window, 0, nullptr);
    return X11Canvas{info.info.x11.window, gc, attributes.visual, attributes.depth};
}

void x11Put(const X11Display& display, const X11Canvas& canvas, const SDL_Surface* surface, const SDL_Rect& rect) {
    // An image over the surface's own pixels: nothing is copied before the request.
    XImage* image = XCreateImage(xlibDisplay(display), static_cast<Visual*>(canvas.visual),
                                 static_cast<unsigned>(canvas.depth), ZPixmap, 0, static_cast<char*>(surface->pixels),
                                 static_cast<unsigned>(surface->w), static_cast<unsigned>(surface->h), 32, surface->pitch);
    if (image == nullptr) return;
    XPutImage(xlibDisplay(display), canvas.window, static_cast<GC>(canvas.gc), image, rect.x, rect.y, rect.x, rect.y,
              static_cast<unsigned>(rect.w), static_cast<unsigned>(rect.h));
    image->data = nullptr;  // the surface's, not the image's to free
    XDestroyImage(image);
}

void x11Send(const X11Display& display) { XFlush(xlibDisplay(display)); }

void x11FreeCanvas(const X11Display& display, X11Canvas& canvas) {
    if (canvas.gc != nullptr) XFreeGC(xlibDisplay(display), static_cast<GC>(canvas.gc));
    canvas.gc = nullptr;
}

namespace {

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
