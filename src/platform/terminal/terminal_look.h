// How the console grid looks on a real terminal, without touching one: the PC colours
// in whatever colours the terminal offers, ASCII stand-ins for a terminal that cannot
// show code page 437, the blink rhythm, and the final screen left behind at the end.
// terminal.cpp feeds these to ncurses; keeping them apart lets them be tested alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/pixels/pc_display.h"

namespace nova {

// What the terminal can show, from least to most.
enum class ColourMode {
    monochrome,  // no colours: bright foregrounds in bold
    eight,       // 8 colours: bright foregrounds through bold
    sixteen,     // the terminal's own 16 colours, put into PC order
    cube256,     // the 6x6x6 cube and grey ramp of a 256-colour terminal
    direct,      // 24-bit colour: the VGA values themselves
};

// Picks the best mode the terminal's colour and pair counts allow.
ColourMode colourModeFor(int colours, int pairs, bool directColour);

// Terminal colours and bold for one cell attribute. A foreground that would come out in the
// background's colour on this terminal is swapped for one that shows.
struct CellStyle {
    int foreground = -1;  // terminal colour number; -1 for the terminal's default
    int background = -1;
    bool bold = false;
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};
CellStyle cellStyle(std::uint8_t attribute, ColourMode mode);

// The style to draw `cell` in when `previous` is the style of the cell drawn just before it
// (in row order, as ncurses sends them). A blank shows only its background, so it keeps the
// colours already set when the background agrees: one colour change less to send.
CellStyle drawingStyle(const Cell& cell, const std::optional<CellStyle>& previous, ColourMode mode);

// The SGR sequence that sets `style` from scratch (attributes reset first).
std::string sgrFor(const CellStyle& style, ColourMode mode);

// A glyph that shows nothing but its cell's background.
inline bool isBlankGlyph(std::uint8_t glyph) { return glyph == ' ' || glyph == 0 || glyph == 255; }

// A printable ASCII character that reads like the code page 437 glyph.
char asciiStandIn(std::uint8_t code);

// The console as 25 lines of text with SGR colours, for the terminal's normal screen once
// the game has given it back. Blinking cells are shown with their glyph.
std::string finalScreenText(const Console& console, ColourMode mode, bool utf8);

// The fewest rows the game is played on: the console's last row, which the game leaves
// blank, is shown only while it holds something (terminal_painter.h).
inline constexpr int kFewestTerminalRows = Console::kRows - 1;

// What a terminal smaller than that shows instead, cut into lines of at most
// `width` characters at blanks.
std::string tooSmallMessage(int columns, int rows);
std::vector<std::string> wrapWords(std::string_view text, int width);

}  // namespace nova
