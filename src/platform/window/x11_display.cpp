/*
 * Works on the X connection SDL has opened, queuing titles and pictures as requests that leave
 * together on one flush. x11DisplayOf() gives the handle the other calls take; x11CanvasOf() makes
 * the canvas x11Put() draws with, and x11FreeCanvas() gives it back. Pictures come from shared
 * memory where the set-up succeeds, and otherwise travel inside the request. Xlib's error handlers
 * belong to the whole process and carry no context, so they leave their findings in file-level
 * flags; surviveLossOf() puts them in and giveBackX11Errors() takes them out.
 */
#include "platform/window/x11_display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <array>
#include <atomic>
#include <cstring>

namespace nova {

std::optional<X11Display> x11DisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL checks this version before it fills the struct, so it must be set before the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    Display* x = info.info.x11.display;
    // False has the server make the atom if it does not exist yet. It is kept in the handle, so
    // x11SetTitle() need not ask for it.
    return X11Display{x, ConnectionNumber(x), info.info.x11.window, XInternAtom(x, "_NET_WM_NAME", False)};
}

namespace {

Display* xlibDisplay(const X11Display& display) { return static_cast<Display*>(display.display); }

// Set by the handler while XSync() reads the answers, so it means something only between its reset
// and its test in shareWithTheServer().
bool gAttachRefused = false;
int noteAttachRefused(Display*, XErrorEvent*) {
    gAttachRefused = true;
    return 0;
}

// Only a display of this machine (":0", "unix:0") can see this process's memory.
bool onThisMachine(Display* display) {
    const char* name = DisplayString(display);
    return name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

// Undoes as much of the sharing as was done, so every failure in shareWithTheServer() can end
// here; a null shmaddr means there is nothing to detach. The surface goes first, as its pixels lie
// in the segment. The pointers end null, so a second call does nothing.
void unshare(const X11Display& display, X11Canvas& canvas) {
    if (canvas.pixels != nullptr) SDL_FreeSurface(canvas.pixels);
    auto* segment = static_cast<XShmSegmentInfo*>(canvas.segment);
    auto* image = static_cast<XImage*>(canvas.shared);
    if (segment != nullptr && segment->shmaddr != nullptr) {
        XShmDetach(xlibDisplay(display), segment);
        XSync(xlibDisplay(display), False);  // the server lets go before the memory goes
        shmdt(segment->shmaddr);
    }
    if (image != nullptr) {
        // The memory may be detached by now, so the image must not go on pointing at it.
        image->data = nullptr;
        XDestroyImage(image);
    }
    delete segment;
    canvas.pixels = nullptr;
    canvas.shared = canvas.segment = nullptr;
}

// The canvas's pixels in memory shared with the server, in `surface`'s format and size;
// left as it is (plain requests) where the display cannot share.
void shareWithTheServer(const X11Display& display, X11Canvas& canvas, const SDL_Surface* surface) {
    Display* x = xlibDisplay(display);
    if (!onThisMachine(x) || XShmQueryExtension(x) == False) return;
    auto* segment = new XShmSegmentInfo{};
    canvas.segment = segment;
    XImage* image = XShmCreateImage(x, static_cast<Visual*>(canvas.visual), static_cast<unsigned>(canvas.depth), ZPixmap,
                                    nullptr, segment, static_cast<unsigned>(surface->w), static_cast<unsigned>(surface->h));
    canvas.shared = image;
    // The surface made below has 32 bits a pixel, while a server may store a depth of 24 in 24
    // bits.
    if (image == nullptr || image->bits_per_pixel != 32) return unshare(display, canvas);
    // Sized by the server's row length, which may include padding: 480 rows of 2560 bytes take
    // 1228800.
    segment->shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
    if (segment->shmid < 0) return unshare(display, canvas);
    void* address = shmat(segment->shmid, nullptr, 0);
    shmctl(segment->shmid, IPC_RMID, nullptr);  // gone once both sides let go
    if (address == reinterpret_cast<void*>(-1)) return unshare(display, canvas);
    segment->shmaddr = image->data = static_cast<char*>(address);
    segment->readOnly = False;
    // A refusal here is the sharing's, not the window's: its own handler for one answer.
    gAttachRefused = false;
    const XErrorHandler before = XSetErrorHandler(noteAttachRefused);
    const bool attached = XShmAttach(x, segment) != False;
    // XShmAttach() only queues its request; a refusal arrives during this wait, so the old handler
    // must not return before it.
    XSync(x, False);
    XSetErrorHandler(before);
    if (!attached || gAttachRefused) {
        // The server holds nothing, so only this side lets go. The null shmaddr then keeps
        // unshare() from asking for a detach that would be refused too.
        shmdt(segment->shmaddr);
        segment->shmaddr = nullptr;
        return unshare(display, canvas);
    }
    // The surface borrows the shared bytes and does not own them: drawing in it writes straight
    // into what the server reads.
    canvas.pixels = SDL_CreateRGBSurfaceWithFormatFrom(image->data, surface->w, surface->h, 32, image->bytes_per_line,
                                                       surface->format->format);
    if (canvas.pixels == nullptr) unshare(display, canvas);
}

}  // namespace

void x11SetTitle(const X11Display& display, const char* title) {
    Display* x = xlibDisplay(display);
    char* text = const_cast<char*>(title);  // Xlib's lists are not const, nor written to
    XTextProperty property;
    // A positive result counts characters the encoding could not hold, but the property is still
    // filled, so it is accepted here; failures are negative.
    if (Xutf8TextListToTextProperty(x, &text, 1, XStdICCTextStyle, &property) >= Success) {
        XSetTextProperty(x, display.window, &property, XA_WM_NAME);
        XFree(property.value);
    }
    if (Xutf8TextListToTextProperty(x, &text, 1, XUTF8StringStyle, &property) == Success) {
        XSetTextProperty(x, display.window, &property, display.titleAtom);
        XFree(property.value);
    }
}

namespace {

// Both atoms count, since x11SetTitle() writes both properties and each change brings its own
// notice.
bool isTitleNotice(const X11Display& display, const XEvent& event) {
    return event.type == PropertyNotify && event.xproperty.window == display.window &&
           (event.xproperty.atom == XA_WM_NAME || event.xproperty.atom == display.titleAtom);
}

}  // namespace

bool x11EventsWaiting(const X11Display& display) {
    Display* x = xlibDisplay(display);
    XEvent event;
    // Only the front of the queue is cleared: with two title notices and then a key, the notices
    // go and the key stays for SDL. A notice behind another event waits its turn.
    while (XEventsQueued(x, QueuedAlready) > 0) {
        // XPeekEvent() would block on an empty queue, hence the count before it.
        XPeekEvent(x, &event);
        if (!isTitleNotice(display, event)) return true;
        XNextEvent(x, &event);
    }
    return false;
}

bool x11ReadEvents(const X11Display& display) {
    // Reads the socket without flushing, so queued requests still wait for x11Send(). The count is
    // dropped because it may include title notices.
    XEventsQueued(xlibDisplay(display), QueuedAfterReading);
    return x11EventsWaiting(display);
}

std::optional<X11Canvas> x11CanvasOf(const X11Display& display, const SDL_Surface* surface) {
    const auto window = static_cast<Window>(display.window);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(xlibDisplay(display), window, &attributes) == 0) return std::nullopt;
    // The pixels are sent unconverted, so the layouts must agree mask by mask; a 32-bit surface
    // with red and blue swapped is turned down.
    const bool plain = surface->format->BytesPerPixel == 4 && attributes.depth >= 24 &&
                       surface->format->Rmask == attributes.visual->red_mask &&
                       surface->format->Gmask == attributes.visual->green_mask &&
                       surface->format->Bmask == attributes.visual->blue_mask;
    if (!plain) return std::nullopt;
    GC gc = XCreateGC(xlibDisplay(display), window, 0, nullptr);
    X11Canvas canvas{gc, attributes.visual, attributes.depth};
    // This may leave canvas.shared null, and the canvas is still good: x11Put() then takes its
    // other path.
    shareWithTheServer(display, canvas, surface);
    return canvas;
}

// With a shared image `surface` is not looked at, so the picture must have been drawn in
// canvas.pixels. `rect` serves as both source and target.
void x11Put(const X11Display& display, const X11Canvas& canvas, const SDL_Surface* surface, const SDL_Rect& rect) {
    if (canvas.shared != nullptr) {
        // The last False asks for no completion event, which would otherwise land in the event
        // queue.
        XShmPutImage(xlibDisplay(display), display.window, static_cast<GC>(canvas.gc), static_cast<XImage*>(canvas.shared),
                     rect.x, rect.y, rect.x, rect.y, static_cast<unsigned>(rect.w), static_cast<unsigned>(rect.h), False);
        return;
    }
    // An image over the surface's own pixels: nothing is copied before the request.
    XImage* image = XCreateImage(xlibDisplay(display), static_cast<Visual*>(canvas.visual),
                                 static_cast<unsigned>(canvas.depth), ZPixmap, 0, static_cast<char*>(surface->pixels),
                                 static_cast<unsigned>(surface->w), static_cast<unsigned>(surface->h), 32, surface->pitch);
    if (image == nullptr) return;
    XPutImage(xlibDisplay(display), display.window, static_cast<GC>(canvas.gc), image, rect.x, rect.y, rect.x, rect.y,
              static_cast<unsigned>(rect.w), static_cast<unsigned>(rect.h));
    image->data = nullptr;  // the surface's, not the image's to free
    XDestroyImage(image);
}

void x11Send(const X11Display& display) { XFlush(xlibDisplay(display)); }

// Needs a working connection, since it syncs and frees the GC on it.
void x11FreeCanvas(const X11Display& display, X11Canvas& canvas) {
    unshare(display, canvas);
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

// Xlib runs this after noteLoss() returns; its default would end the process. Returning lets the
// failed call come back to its caller.
void leaveTheConnectionDead(Display*, void*) { gLost = true; }

// Called by Xlib when an answer says the server refused a request; no request may be made here.
int noteRefusal(Display*, XErrorEvent* error) {
    // Only the first refusal stores its code: a BadDrawable (9) following a BadWindow (3) leaves
    // the 3 in place.
    if (!gRefused.exchange(true)) gRefusalCode = error->error_code;
    return 0;
}

}  // namespace

// Not to be called twice without giveBackX11Errors() between: the second call would save these
// handlers as the ones to restore.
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

// Means something only once x11WindowRefused() is true; until then the code is 0.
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
