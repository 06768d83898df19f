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

TerminalPainter::TerminalPainter(ColourMode mode, bool utf8, CursorMotion moveTo, ForwardMotion forward)
    : mode_(mode), utf8_(utf8), moveTo_(std::move(moveTo)), forward_(std::move(forward)) {}

std::string TerminalPainter::plainColours() {
    if (style_ == CellStyle{}) return {};
    style_ = CellStyle{};
    return kDefaultColours;
}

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
        if (cursor != index) out += cursorMove(cursor, index);
        appendCell(out, cell);
        known = cell;
        // After column 80 the cursor waits at the edge; its next place is not to be trusted.
        cursor = column == Console::kColumns ? -1 : index + 1;
    }
    known_ = true;
    return out;
}

// The shortest way from cell `from` (-1: from nowhere known) to cell `to`, a later one.
std::string TerminalPainter::cursorMove(int from, int to) const {
    const int row = to / Console::kColumns + 1, column = to % Console::kColumns + 1;
    std::string best = moveTo_(row - top_ + 1, column);
    if (from < 0) return best;
    const int rowsDown = row - (from / Console::kColumns + 1);
    std::optional<std::string> relative;
    if (rowsDown == 0) {
        relative = alongRow(from, to);
    } else if (auto rest = alongRow(to - (column - 1), to)) {
        // The target is on a later row shown, so the line feeds never scroll.
        relative = "\r" + std::string(static_cast<std::size_t>(rowsDown), '\n') + *rest;
    }
    if (relative && relative->size() < best.size()) return *relative;
    return best;
}

// Right along one row from cell `from` to cell `to`: CUF, or the cells between written again.
std::optional<std::string> TerminalPainter::alongRow(int from, int to) const {
    if (from == to) return std::string();
    std::optional<std::string> forward;
    if (forward_) forward = forward_(to - from);
    const std::optional<std::string> again = shownCellsAgain(from, to);
    if (again && (!forward || again->size() <= forward->size())) return again;
    return forward;
}

// Cells `from` up to `to` as the terminal shows them, when they show in the current style.
std::optional<std::string> TerminalPainter::shownCellsAgain(int from, int to) const {
    if (!style_) return std::nullopt;
    std::string out;
    for (int index = from; index < to; ++index) {
        const Cell& shown = shown_[static_cast<std::size_t>(index)];
        if (drawingStyle(shown, style_, mode_) != *style_) return std::nullopt;
        appendGlyph(out, shown.glyph);
    }
    return out;
}

void TerminalPainter::appendCell(std::string& out, const Cell& cell) {
    const CellStyle style = drawingStyle(cell, style_, mode_);
    if (style != style_) out += sgrFor(style, mode_);
    style_ = style;
    appendGlyph(out, cell.glyph);
}

void TerminalPainter::appendGlyph(std::string& out, std::uint8_t glyph) const {
    if (utf8_) {
        out += cp437ToUtf8(glyph);
    } else {
        out += asciiStandIn(glyph);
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

std::string xtermForward(int columns) { return "\x1b[" + std::to_string(columns) + "C"; }

}  // namespace nova
