// The bytes a terminal needs to show the console: the cells that changed since the last
// frame, each style change as one SGR sequence, cursor moves only where a run of changed
// cells breaks. The style stays set from one frame to the next, and each move is the
// shortest of the cursor address, a move along the row (CUF, or the unchanged cells written
// again when they are in the style already) and a carriage return with line feeds. Pure:
// the live terminal writes each frame in one write, and the cast export writes the very
// same frames with the times they would have reached a terminal.
//
// A terminal one row short of the console (80 x 24) shows rows 1-24: the game never puts
// anything on row 25. Should row 25 ever hold something visible, the view moves down one
// row (rows 2-25) for as long as it does, and back up once row 25 is blank again, so
// nothing the game draws goes unseen.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/terminal/terminal_look.h"

namespace nova {

class TerminalPainter {
public:
    // `moveTo(row, column)` (both from 1) is the terminal's cursor address sequence.
    using CursorMotion = std::function<std::string(int row, int column)>;
    // `forward(columns)` moves the cursor right along its row; none where the terminal
    // has no such move.
    using ForwardMotion = std::function<std::string(int columns)>;

    TerminalPainter(ColourMode mode, bool utf8, CursorMotion moveTo, ForwardMotion forward = {});

    // What brings a terminal that shows the last frame to `console`, with blinking cells
    // blank when `glyphPhase` is false; empty when nothing changed. Ends in the style of
    // its last cell, which the next frame starts from.
    std::string frame(const Console& console, bool glyphPhase);
    // The terminal shows something else now (it was cleared, or another screen was on it,
    // or it was given back and taken again): the next frame is drawn whole, its style set
    // afresh.
    void forget() {
        known_ = false;
        style_.reset();
    }
    // What sets the terminal's default colours back: before anything else is written on it
    // (a clear, a status line, a notice) and when it is given back. Empty when it has them.
    std::string plainColours();
    // Whether the last frame holds blinking cells, so the blink has to be kept going.
    bool blinking() const { return blinking_; }
    // The terminal's height, kFewestTerminalRows or more: the next frame fits it.
    void fitRows(int rows);
    // The console row shown on the terminal's first row.
    int topRow() const { return top_; }

private:
    void appendCell(std::string& out, const Cell& cell);
    void appendGlyph(std::string& out, std::uint8_t glyph) const;
    std::string cursorMove(int from, int to) const;
    std::optional<std::string> alongRow(int from, int to) const;
    std::optional<std::string> shownCellsAgain(int from, int to) const;
    void followBottomRow(const Console& console);

    ColourMode mode_;
    bool utf8_;
    CursorMotion moveTo_;
    ForwardMotion forward_;
    std::array<Cell, Console::kRows * Console::kColumns> shown_{};
    bool known_ = false;
    bool blinking_ = false;
    int rows_ = Console::kRows;  // the terminal's rows that show the console
    int top_ = 1;
    std::optional<CellStyle> style_;  // the terminal's current style, when known
};

// Whether a row holds anything to see: a character other than a blank, or a background
// other than black.
bool rowShowsSomething(const Console& console, int row);

// A terminfo string as a terminal wants it written: without the padding ("$<5>", "$<2*>",
// "$<20/>") that tputs turns into delays. Padding was for terminals on slow serial lines;
// written as it stands, it shows on the screen as text.
std::string withoutPadding(std::string_view capability);

// xterm's cursor address, "ESC [ row ; column H": what asciicast players understand.
std::string xtermMoveTo(int row, int column);
// xterm's cursor forward, "ESC [ columns C".
std::string xtermForward(int columns);

}  // namespace nova
