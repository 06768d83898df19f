// The text screen: 25 rows of 80 cells in code page 437 with PC colours, and the exact
// print rules the game's pictures rely on (fit check, the new line after column 80,
// scrolling at rows 24 and 25). A pure model: front-ends read the cells and show them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/cell.h"
#include "console/pc_colour.h"
#include "console/screen_hash.h"

namespace nova {

// Which request broke a limit; shown as the number after "pgm-ctr:".
enum class LimitError : int {
    locateRow = 1,
    locateColumn = 2,
    foreground = 3,
    background = 4,
    functionKey = 5,
    toneFrequency = 6,
    toneDuration = 7,
    musicString = 8,
};

class Console {
public:
    static constexpr int kRows = kScreenRows;
    static constexpr int kColumns = kScreenColumns;

    Console();

    void locate(int row, int column);
    void printText(std::string_view text);
    void printNumber(int value);
    void newLine();
    // A background takes only the low three bits of its number: a bright one shows as its
    // dark half (white as light grey). The game asks for a few such backgrounds.
    void setColour(Foreground foreground, PcColour background);
    // The colour requests by number, with their limits: foreground 0-31 (16 and up blink),
    // background 0-15.
    void setForeground(int foreground);
    void setBackground(int background);
    void clearScreen();

    // The game's print statement: locate, the items, newLine.
    template <typename... Items>
    void printAt(int row, int column, const Items&... items) {
        locate(row, column);
        (printItem(items), ...);
        newLine();
    }

    // Ends the run after showing "Error 5 at pgm-ctr: N", as a broken limit must.
    [[noreturn]] void failLimit(LimitError which);

    const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
    int outputRow() const { return row_; }
    int outputColumn() const { return column_; }
    std::uint8_t attribute() const { return attribute_; }

    // Counts the requests that may have changed a cell, so a front-end can skip an
    // unchanged screen.
    std::uint64_t revision() const { return revision_; }

    // A front-end that shows the screen only now and then would never show a picture that
    // is drawn and wiped between two of its looks (a crash, a battle's result). Watched,
    // the console calls `beforeLoss` when a wipe, or an overwrite of kLossCells cells,
    // would lose cells drawn since the last markShown() and never shown. Unwatched (the
    // default: headless runs, tests) nothing of this happens.
    static constexpr int kLossCells = 8;
    void watchUnshownLoss(std::function<void()> beforeLoss);
    void markShown();
    // A copy drawn over for the person (a menu) is never shown as the game's: unwatched.
    void stopWatching() {
        beforeLoss_ = nullptr;
        shown_.reset();
    }

    // 64-bit FNV-1a over glyph and attribute of every cell, row by row (screen_hash.h).
    std::uint64_t hash() const { return hash_.of(cells_); }

private:
    static int index(int row, int column) { return (row - 1) * kColumns + (column - 1); }
    void printItem(std::string_view text) { printText(text); }
    void printItem(int number) { printNumber(number); }
    void scrollUp();
    void put(int row, int column, Cell cell);
    bool unshown(int index) const { return cells_[index] != (*shown_)[index]; }
    void noteLoss(int count);

    ScreenCells cells_{};
    mutable ScreenHash hash_;  // kept up to date as cells change, for the trace
    int row_ = 1;
    int column_ = 1;
    std::uint8_t attribute_ = 0x07;
    std::uint64_t revision_ = 0;
    std::function<void()> beforeLoss_;
    std::optional<ScreenCells> shown_;  // watched: what was last shown
    int lost_ = 0;  // unshown cells overwritten since then
};

// " 250 ", " 0 ", "-25 ": the text the console prints for a number.
std::string numberText(int value);

}  // namespace nova
