/*
 * Builds the bytes that bring a terminal from the last frame to the current console. frame()
 * compares each cell with its copy in shown_, and appendCell() writes those that differ, tracking
 * style_ so that neighbours in one style share a colour sequence.
 */
#include "platform/terminal_painter.h"

#include "console/cp437.h"

namespace nova {

namespace {
constexpr const char* kDefaultColours = "\x1b[0m";
}

TerminalPainter::TerminalPainter(ColourMode mode, bool utf8, CursorMotion moveTo)
    : mode_(mode), utf8_(utf8), moveTo_(std::move(moveTo)) {}

std::string TerminalPainter::frame(const Console& console, bool glyphPhase) {
    std::string out;
    // An empty style_ equals no style, so the first cell drawn sends its colours in full.
    style_.reset();
    blinking_ = false;
    int cursor = -1;  // the cell index the cursor stands on, when known
    for (int index = 0; index < static_cast<int>(shown_.size()); ++index) {
        const int row = index / Console::kColumns + 1, column = index % Console::kColumns + 1;
        Cell cell = console.cell(row, column);
        if (blinks(cell.attribute)) {
            blinking_ = true;
            // The blanked glyph is also what gets stored, so a blinking letter differs from its
            // copy when the phase flips and is drawn again.
            if (!glyphPhase) cell.glyph = ' ';
        }
        Cell& known = shown_[static_cast<std::size_t>(index)];
        if (known_ && known.glyph == cell.glyph && known.attribute == cell.attribute) continue;
        if (cursor != index) out += moveTo_(row, column);
        appendCell(out, cell);
        known = cell;
        // After column 80 the cursor waits at the edge; its next place is not to be trusted.
        cursor = column == Console::kColumns ? -1 : index + 1;
    }
    known_ = true;
    // An unchanged frame stays empty, without even a reset.
    if (!out.empty()) out += kDefaultColours;
    return out;
}

void TerminalPainter::appendCell(std::string& out, const Cell& cell) {
    const CellStyle style = drawingStyle(cell, style_, mode_);
    if (style != style_) out += sgrFor(style, mode_);
    style_ = style;
    if (utf8_) {
        out += cp437ToUtf8(cell.glyph);
    } else {
        out += asciiStandIn(cell.glyph);
    }
}

std::string xtermMoveTo(int row, int column) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

}  // namespace nova
