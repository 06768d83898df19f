// The screen hash of the trace: 64-bit FNV-1a over glyph and attribute of every cell, row
// by row. A traced run asks for it at every pause, so it is not worked out anew each time:
// rows before the first one changed since the last hash keep their part, and a stretch of
// cells that looks as it did before mostly costs one multiply-add (see hashStretch).
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "console/cell.h"

namespace nova {

class ScreenHash {
public:
    static constexpr int kStretchCells = 40;  // a row is hashed in stretches of this many cells

    // Told of every cell that changes (row from 1), or of a change everywhere.
    void rowChanged(int row);
    void allChanged();

    std::uint64_t of(const ScreenCells& cells);

private:
    static constexpr int kStretchesPerRow = kScreenColumns / kStretchCells;
    static_assert(kScreenColumns % kStretchCells == 0);

    // What hashing these cells adds to the state before them, by that state's low byte.
    struct Memo {
        std::array<Cell, kStretchCells> cells;
        std::bitset<256> known;
        std::array<std::uint64_t, 256> addend;
    };
    // Two looks of each stretch are remembered, as a screen often goes back and forth
    // between two: a blank stretch of playfield and the same with a meteor in it, the
    // flight's panel and the picture between two flights.
    struct StretchMemos {
        std::array<Memo, 2> looks;
        int lastUsed = 0;
    };

    std::uint64_t hashStretch(const Cell* first, Memo& memo, std::uint64_t state);
    static Memo& memoFor(const Cell* first, StretchMemos& memos);

    // rowStates_[r]: the hash state before row r + 1 (rowStates_[kScreenRows] is the
    // hash); valid up to firstChangedRow_, the first row changed since the last hash.
    std::array<std::uint64_t, kScreenRows + 1> rowStates_{0xcbf29ce484222325ULL};
    int firstChangedRow_ = 1;
    std::array<bool, kScreenRows + 1> rowChanged_{};  // by row from 1; a row not changed keeps its looks
    std::vector<StretchMemos> stretches_;  // row by row; about 200 kB, made at the first hash
};

}  // namespace nova
