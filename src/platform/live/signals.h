// The terminal's signal handling. Ctrl-C, SIGTERM, SIGHUP and every other signal that
// would end the process only set a flag and wake the game, which then ends its run
// normally; a resize and a return from Ctrl-Z are flagged for a full redraw. A file size
// limit (SIGXFSZ) is ignored: the write fails instead, and the recording says so. Every other way out of the program (exit, std::terminate, a crash) puts the
// terminal back with a few precomputed writes, since nothing else is safe at that point.
#pragma once

#include <termios.h>

#include <chrono>
#include <string>

namespace nova {

// What the handlers need to hand the terminal back and take it again, without ncurses.
struct TerminalModes {
    termios shell{};     // the modes the program found
    termios program{};   // cbreak, no echo: the modes the game plays in
    std::string leave;   // reset attributes, show the cursor, keypad off, normal screen
    std::string enter;   // alternate screen, keypad on, cursor hidden
};

// Installs the handlers and the wake-up pipe; done before ncurses starts so that ncurses
// leaves these signals to us. Returns false when the pipe cannot be made.
bool installTerminalSignals();
// Restores the handlers found before install and closes the pipe.
void removeTerminalSignals();

// From now on every way out puts the terminal back to `modes.shell`.
void armTerminalRestore(const TerminalModes& modes);
// The terminal is handed back in an orderly way from here on.
void disarmTerminalRestore();

// Readable whenever a handler has run; poll it alongside the keyboard.
int terminalWakeDescriptor();
void drainTerminalWakes();

// The signal that asked the program to stop (SIGINT, SIGTERM, SIGHUP, SIGQUIT, ...), or 0.
int terminalStopSignal();
// True once after each resize, or return to the foreground after a stop.
bool takeTerminalResize();
bool takeTerminalResume();
// How long the program stood stopped by Ctrl-Z (SIGTSTP) since the last call; a SIGSTOP
// cannot be seen, and counts nothing.
std::chrono::nanoseconds takeTerminalStoodStill();

}  // namespace nova
