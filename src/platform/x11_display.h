// The X server's connection under an SDL window, for waiting on it directly. Kept apart,
// since Xlib's headers define names (KeyPress, None, Status) that the game uses too.
#pragma once

#include <optional>

struct SDL_Window;

namespace nova {

struct X11Display {
    void* display = nullptr;  // Xlib's Display
    int descriptor = -1;      // its socket: readable when the server has sent something
};

// The connection the window is drawn through, where SDL draws through X11.
std::optional<X11Display> x11DisplayOf(SDL_Window* window);

// Whether events wait: those already read with an answer to a request, or on the socket.
bool x11EventsWaiting(const X11Display& display);

// From now on a lost connection (the server ended, the session closed) marks the display
// lost instead of ending the program, so that the game can end its run in order and keep
// its demo. Xlib cannot use the connection again: nothing may draw or look at it after.
void surviveLossOf(const X11Display& display);
bool x11DisplayLost();

}  // namespace nova
