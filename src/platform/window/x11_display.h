// The X server's connection under an SDL window, for waiting on it directly. Kept apart,
// since Xlib's headers define names (KeyPress, None, Status) that the game uses too.
#pragma once

#include <optional>
#include <string>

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
