// The text screen: 25 rows of 80 cells in code page 437 with PC colours, and the exact
// print rules the game's pictures rely on (fit check, the new line after column 80,
// scrolling at rows 24 and 25). A pure model: front-ends read the cells and show them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/pc_colour.h"

namespace nova {

struct Cell {
    std::uint8_t glyph = ' ';
    std::uint8_t attribute = 0x07;  // foreground + 16 x background + 128 when blinking
    friend bool operator==(const Cell&, const Cell&) = default;
};

inline int foregroundOf(std::uint8_t attribute) { return attribute & 0x0F; }
inline int backgroundOf(std::uint8_t attribute) { return (attribute >> 4) & 0x07; }
inline bool blinks(std::uint8_t attribute) { return (attribute & 0x80) != 0; }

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
    static constexpr int kRows = 25;
    static constexpr int kColumns = 80;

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

    // 64-bit FNV-1a over glyph and attribute of every cell, row by row. A traced run asks
    // for it at every pause, so the hash state at the start of each row is kept and only
    // the rows from the first one changed since the last call are hashed again.
    std::uint64_t hash() const;

private:
    static int index(int row, int column) { return (row - 1) * kColumns + (column - 1); }
    void printItem(std::string_view text) { printText(text); }
    void printItem(int number) { printNumber(number); }
    void scrollUp();
    void put(int row, int column, Cell cell);
    void markChanged(int row) { firstChangedRow_ = std::min(firstChangedRow_, row); }
    bool unshown(int index) const { return cells_[index] != (*shown_)[index]; }
    void noteLoss(int count);

    static constexpr std::uint64_t kHashBasis = 0xcbf29ce484222325ULL;

    std::array<Cell, kRows * kColumns> cells_{};
    // rowHashes_[r]: the hash state before row r + 1 (rowHashes_[kRows] is the hash);
    // valid up to firstChangedRow_, the first row (1-based) written since the last hash.
    mutable std::array<std::uint64_t, kRows + 1> rowHashes_{kHashBasis};
    mutable int firstChangedRow_ = 1;
    int row_ = 1;
    int column_ = 1;
    std::uint8_t attribute_ = 0x07;
    std::uint64_t revision_ = 0;
    std::function<void()> beforeLoss_;
    std::optional<std::array<Cell, kRows * kColumns>> shown_;  // watched: what was last shown
    int lost_ = 0;  // unshown cells overwritten since then
};

// " 250 ", " 0 ", "-25 ": the text the console prints for a number.
std::string numberText(int value);

}  // namespace nova
