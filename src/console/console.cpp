#include "console/console.h"

#include <algorithm>
#include <cstdlib>

#include "console/run_end.h"

namespace nova {

Console::Console() { cells_.fill(Cell{}); }

std::string numberText(int value) {
    std::string text = value < 0 ? "-" : " ";
    text += std::to_string(std::abs(value));
    text += ' ';
    return text;
}

void Console::locate(int row, int column) {
    if (row < 1 || row > kRows) failLimit(LimitError::locateRow);
    if (column < 1 || column > kColumns) failLimit(LimitError::locateColumn);
    row_ = row;
    column_ = column;
}

void Console::printText(std::string_view text) {
    ++revision_;
    if (column_ - 1 + static_cast<int>(text.size()) > kColumns) newLine();
    for (char c : text) {
        put(row_, column_, Cell{static_cast<std::uint8_t>(c), attribute_});
        if (++column_ > kColumns) newLine();
    }
}

// A cell written again as it was leaves the hash as it was: the game redraws much that
// has not moved.
void Console::put(int row, int column, Cell cell) {
    Cell& target = cells_[index(row, column)];
    if (target == cell) return;
    if (shown_ && unshown(index(row, column))) noteLoss(1);
    target = cell;
    hash_.rowChanged(row);
}

void Console::printNumber(int value) { printText(numberText(value)); }

void Console::newLine() {
    ++revision_;
    column_ = 1;
    if (row_ <= 23) {
        ++row_;
        return;
    }
    // Row 25 itself never scrolls: the output moves up to row 24 and rows 1-24 scroll.
    row_ = 24;
    scrollUp();
}

void Console::scrollUp() {
    hash_.allChanged();
    std::copy(cells_.begin() + index(2, 1), cells_.begin() + index(25, 1), cells_.begin());
    std::fill(cells_.begin() + index(24, 1), cells_.begin() + index(25, 1), Cell{' ', attribute_});
}

void Console::setForeground(int foreground) {
    if (foreground < 0 || foreground > 31) failLimit(LimitError::foreground);
    const int blink = foreground >= 16 ? 0x80 : 0;
    attribute_ = static_cast<std::uint8_t>((attribute_ & 0x70) | (foreground & 0x0F) | blink);
}

void Console::setBackground(int background) {
    if (background < 0 || background > 15) failLimit(LimitError::background);
    attribute_ = static_cast<std::uint8_t>((attribute_ & 0x8F) | ((background & 0x07) << 4));
}

void Console::setColour(Foreground foreground, PcColour background) {
    setForeground(foreground.number());
    setBackground(colourNumber(background));
}

void Console::clearScreen() {
    if (shown_) {
        const Cell blank{' ', attribute_};
        int lost = 0;
        for (int i = 0; i < kRows * kColumns; ++i) lost += unshown(i) && cells_[i] != blank ? 1 : 0;
        // A wipe loses the whole picture at once: any unshown cell counts.
        if (lost > 0) noteLoss(kLossCells);
    }
    ++revision_;
    cells_.fill(Cell{' ', attribute_});
    hash_.allChanged();
    row_ = 1;
    column_ = 1;
}

void Console::watchUnshownLoss(std::function<void()> beforeLoss) {
    beforeLoss_ = std::move(beforeLoss);
    shown_ = cells_;
    lost_ = 0;
}

void Console::markShown() {
    if (!shown_) return;
    *shown_ = cells_;
    lost_ = 0;
}

void Console::noteLoss(int count) {
    const bool first = lost_ < kLossCells;
    lost_ += count;
    if (first && lost_ >= kLossCells) beforeLoss_();  // shows the screen and calls markShown()
}

void Console::failLimit(LimitError which) {
    attribute_ = 0x07;
    newLine();
    printText("Error");
    printNumber(5);
    printText(" at pgm-ctr:");
    printNumber(static_cast<int>(which));
    newLine();
    // An exception, not a return code: the phases hold no resources, so unwinding them is
    // safe, and they stay plain sequential code with no check after every print.
    throw RunEnd{EndReason::error};
}

}  // namespace nova
