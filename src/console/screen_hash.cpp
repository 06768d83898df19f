#include "console/screen_hash.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace nova {

namespace {

constexpr std::uint64_t kPrime = 0x100000001b3ULL;

// The prime to the power of a stretch's bytes (two a cell).
constexpr std::uint64_t kStretchPrimePower = [] {
    std::uint64_t power = 1;
    for (int byte = 0; byte < 2 * ScreenHash::kStretchCells; ++byte) power *= kPrime;
    return power;
}();

// Cells are compared as bytes.
static_assert(std::has_unique_object_representations_v<Cell>);

}  // namespace

void ScreenHash::rowChanged(int row) {
    firstChangedRow_ = std::min(firstChangedRow_, row);
    rowChanged_[static_cast<std::size_t>(row)] = true;
}

void ScreenHash::allChanged() {
    firstChangedRow_ = 1;
    rowChanged_.fill(true);
}

std::uint64_t ScreenHash::of(const ScreenCells& cells) {
    if (stretches_.empty()) {
        stretches_.resize(kScreenRows * kStretchesPerRow);
        allChanged();
    }
    for (int row = firstChangedRow_; row <= kScreenRows; ++row) {
        bool& changed = rowChanged_[static_cast<std::size_t>(row)];
        std::uint64_t state = rowStates_[row - 1];
        for (int stretch = 0; stretch < kStretchesPerRow; ++stretch) {
            const int at = (row - 1) * kStretchesPerRow + stretch;
            const Cell* first = &cells[static_cast<std::size_t>(at * kStretchCells)];
            StretchMemos& memos = stretches_[static_cast<std::size_t>(at)];
            Memo& memo = changed ? memoFor(first, memos) : memos.looks[static_cast<std::size_t>(memos.lastUsed)];
            state = hashStretch(first, memo, state);
        }
        changed = false;
        rowStates_[row] = state;
    }
    firstChangedRow_ = kScreenRows + 1;
    return rowStates_[kScreenRows];
}

// An FNV-1a step, (h xor b) x prime with b a byte, is prime x h plus a term that depends
// only on the low byte of h: the xor changes nothing above it, and the low byte of a
// product depends only on the low bytes of its factors. So hashing a stretch from state h
// gives prime^n x h plus an addend fixed by the stretch's cells and h's low byte: a look
// of a stretch is hashed byte by byte once for each low byte it meets, after that the
// addend is remembered.
std::uint64_t ScreenHash::hashStretch(const Cell* first, Memo& memo, std::uint64_t state) {
    const std::size_t low = state & 0xFF;
    if (memo.known[low]) return kStretchPrimePower * state + memo.addend[low];
    std::uint64_t hash = state;
    for (const Cell* cell = first; cell != first + kStretchCells; ++cell) {
        hash = (hash ^ cell->glyph) * kPrime;
        hash = (hash ^ cell->attribute) * kPrime;
    }
    memo.known.set(low);
    memo.addend[low] = hash - kStretchPrimePower * state;
    return hash;
}

// The memo of the stretch's look; a new look takes the place of the one used longer ago.
ScreenHash::Memo& ScreenHash::memoFor(const Cell* first, StretchMemos& memos) {
    for (int look = 0; look < 2; ++look) {
        Memo& memo = memos.looks[static_cast<std::size_t>(look)];
        if (std::memcmp(memo.cells.data(), first, sizeof memo.cells) != 0) continue;
        memos.lastUsed = look;
        return memo;
    }
    memos.lastUsed = 1 - memos.lastUsed;
    Memo& memo = memos.looks[static_cast<std::size_t>(memos.lastUsed)];
    std::copy(first, first + kStretchCells, memo.cells.begin());
    memo.known.reset();
    return memo;
}

}  // namespace nova
