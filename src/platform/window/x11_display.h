// The X server's connection under an SDL window, for waiting on it directly. Kept apart,
// since Xlib's headers define names (KeyPress, None, Status) that the game uses too.
#pragma once

#include <optional>
#include <string>

struct SDL_Rect;
struct SDL_Surface;
struct SDL_Window;

namespace nova {

struct X11Display {
    void* display = nullptr;  // Xlib's Display
    int descriptor = -1;      // its socket: readable when the server has sent something
    unsigned long window = 0;     // Xlib's Window, SDL's
    unsigned long titleAtom = 0;  // _NET_WM_NAME, the title in UTF-8
};

// The connection the window is drawn through, where SDL draws through X11.
std::optional<X11Display> x11DisplayOf(SDL_Window* window);

// Sets the window's title (UTF-8) as SDL does, but with requests that go with the next
// x11Send(): SDL sends them at once, a write of their own.
void x11SetTitle(const X11Display& display, const char* title);
// Reads what the server sent; then as x11EventsWaiting().
bool x11ReadEvents(const X11Display& display);

// Whether events Xlib has already read wait in its queue (read with an answer, or while
// sending): they would not wake a wait on the socket. Nothing is read to know it. The
// server's notices that the title changed are thrown away first: SDL hears of the
// window's properties for the desktop's changes of its state, and makes nothing of these.
bool x11EventsWaiting(const X11Display& display);

// The window's pixels put on the screen with requests that wait for no answer: SDL's own
// update of a window surface waits for the server at every picture, a round trip each.
// On a display of this machine the pixels are shared with the server, and a picture is a
// request of a few bytes; elsewhere the pixels travel with it.
struct X11Canvas {
    void* gc = nullptr;        // Xlib's GC
    void* visual = nullptr;    // Xlib's Visual
    int depth = 0;
    void* shared = nullptr;    // the shared image (XImage), where there is one
    void* segment = nullptr;   // its memory (XShmSegmentInfo)
    SDL_Surface* pixels = nullptr;  // the shared pixels, for the window to draw in
};
// Where `surface` (the window's own, from SDL_GetWindowSurface) can be put so: pixels of
// 32 bits in the window's visual. Nothing elsewhere: SDL's update is used there.
std::optional<X11Canvas> x11CanvasOf(const X11Display& display, const SDL_Surface* surface);
// Puts `rect` of `surface` (the canvas's shared pixels, or the window's surface) in the
// window; the request goes with the next x11Send().
void x11Put(const X11Display& display, const X11Canvas& canvas, const SDL_Surface* surface, const SDL_Rect& rect);
// Sends the requests made so far: once before each wait, for all the pictures since.
void x11Send(const X11Display& display);
void x11FreeCanvas(const X11Display& display, X11Canvas& canvas);

// From now on, where Xlib would print its message and end the program, the game notes
// what happened instead and ends its run in order, keeping its demo: a lost connection
// (the server ended, the session closed) marks the display lost, and Xlib cannot use it
// again, so nothing may draw or look at it after; a request the server refuses (another
// program destroyed the window) marks the window refused. The handlers they replace
// (SDL's and Xlib's) come back with giveBackX11Errors().
void surviveLossOf(const X11Display& display);
bool x11DisplayLost();
bool x11WindowRefused();
// The first refusal in the server's words, "BadWindow (invalid Window parameter)".
std::string x11Refusal(const X11Display& display);
// Takes in the answers to all that was asked, while its refusals are still noted, and
// puts the replaced handlers back (not on a lost display, which Xlib may still find dead).
void giveBackX11Errors(const X11Display& display);

}  // namespace nova
