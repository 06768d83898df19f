#include "platform/terminal/terminal_painter.h"

#include <algorithm>
#include <cctype>

#include "console/cp437.h"

namespace nova {

namespace {

constexpr const char* kDefaultColours = "\x1b[0m";

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Where the padding that starts at `at` ends: a delay in milliseconds, maybe with tenths,
// then '*' (per line affected) and '/' (mandatory) in any order, and '>'. `at` itself when
// no padding starts there: tputs also writes anything else after a '$' as it stands.
std::size_t paddingEnd(std::string_view text, std::size_t at) {
    if (text.substr(at, 2) != "$<") return at;
    std::size_t end = at + 2;
    const std::size_t numberStart = end;
    while (end < text.size() && isDigit(text[end])) ++end;
    if (end < text.size() && text[end] == '.') ++end;
    while (end < text.size() && isDigit(text[end])) ++end;
    if (end == numberStart || (end == numberStart + 1 && text[numberStart] == '.')) return at;
    while (end < text.size() && (text[end] == '*' || text[end] == '/')) ++end;
    if (end == text.size() || text[end] != '>') return at;
    return end + 1;
}

}  // namespace

TerminalPainter::TerminalPainter(ColourMode mode, bool utf8, CursorMotion moveTo)
    : mode_(mode), utf8_(utf8), moveTo_(std::move(moveTo)) {}

void TerminalPainter::fitRows(int rows) {
    const int fitted = std::clamp(rows, kFewestTerminalRows, Console::kRows);
    if (fitted != rows_) known_ = false;
    rows_ = fitted;
}

void TerminalPainter::followBottomRow(const Console& console) {
    const int top = rows_ < Console::kRows && rowShowsSomething(console, Console::kRows) ? 2 : 1;
    if (top != top_) known_ = false;  // every row shown moves
    top_ = top;
}

std::string TerminalPainter::frame(const Console& console, bool glyphPhase) {
    std::string out;
    style_.reset();
    blinking_ = false;
    followBottomRow(console);
    const int first = (top_ - 1) * Console::kColumns, end = first + rows_ * Console::kColumns;
    int cursor = -1;  // the cell index the cursor stands on, when known
    for (int index = first; index < end; ++index) {
        const int row = index / Console::kColumns + 1, column = index % Console::kColumns + 1;
        Cell cell = console.cell(row, column);
        if (blinks(cell.attribute)) {
            blinking_ = true;
            if (!glyphPhase) cell.glyph = ' ';
        }
        Cell& known = shown_[static_cast<std::size_t>(index)];
        if (known_ && known.glyph == cell.glyph && known.attribute == cell.attribute) continue;
        if (cursor != index) out += moveTo_(row - top_ + 1, column);
        appendCell(out, cell);
        known = cell;
        // After column 80 the cursor waits at the edge; its next place is not to be trusted.
        cursor = column == Console::kColumns ? -1 : index + 1;
    }
    known_ = true;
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

bool rowShowsSomething(const Console& console, int row) {
    for (int column = 1; column <= Console::kColumns; ++column) {
        const Cell& cell = console.cell(row, column);
        if (!isBlankGlyph(cell.glyph) || backgroundOf(cell.attribute) != 0) return true;
    }
    return false;
}

std::string withoutPadding(std::string_view capability) {
    std::string out;
    out.reserve(capability.size());
    for (std::size_t at = 0; at < capability.size();) {
        const std::size_t end = paddingEnd(capability, at);
        if (end != at) {
            at = end;
        } else {
            out += capability[at++];
        }
    }
    return out;
}

std::string xtermMoveTo(int row, int column) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

}  // namespace nova
