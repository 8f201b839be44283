// Indexes kept in a hash grid over three coordinates, of cells 4e-9 wide unless asked:
// wider than the tolerances that search it (the weld of vertexes, the twin test of
// planes), so that the matches of a point lie in its cell or the next ones along each
// coordinate.
// Only coordinates that are finite and below 1e9 have a cell. The cells sit in one open
// table and their indexes in lists through one array, so that a weld of a hundred
// thousand points allocates a few arrays rather than a list per cell.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace vel {
namespace intersection {

class HashCells3 {
public:
    // Cells of the given width, 4e-9 unless asked.
    explicit HashCells3(double width = 4e-9) : perCell_(1 / width) {}

    static bool fits(double v) { return std::fabs(v) < 1e9; }
    // Any map that never decreases serves, as long as adding and searching share it.
    std::int64_t cellOf(double v) const { return std::int64_t(std::floor(v * perCell_)); }
    // The cells of every w with |v - w| < tolerance (as the difference rounds), the
    // bounds widened past the rounding of v -/+ tolerance.
    void window(double v, double tolerance, std::int64_t& lo, std::int64_t& hi) const
    {
        const double slack = (std::fabs(v) + tolerance) * 0x1p-50;
        lo = cellOf(v - tolerance - slack);
        hi = cellOf(v + tolerance + slack);
    }

    void add(double a, double b, double c, unsigned index)
    {
        if (2 * (used_ + 1) > cells_.size())
            grow();
        Cell& cell = take(cellOf(a), cellOf(b), cellOf(c));
        const unsigned entry = unsigned(entries_.size());
        entries_.push_back(Entry{index, cNone});
        (cell.tail == cNone ? cell.head : entries_[cell.tail].next) = entry;
        cell.tail = entry;
    }

    // visit(i) for the indexes in the cells [a0, a1] x [b0, b1] x [c0, c1], the last
    // coordinate innermost and each cell's indexes in the order added, until it returns
    // true; whether one did.
    template <class Visit>
    bool any(std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1, std::int64_t c0, std::int64_t c1,
             Visit visit) const
    {
        if (cells_.empty())
            return false;
        for (std::int64_t i = a0; i <= a1; ++i)
            for (std::int64_t j = b0; j <= b1; ++j)
                for (std::int64_t k = c0; k <= c1; ++k) {
                    const Cell& cell = cells_[slot(i, j, k)];
                    if (cell.head == cNone)
                        continue;
                    for (unsigned e = cell.head; e != cNone; e = entries_[e].next)
                        if (visit(entries_[e].index))
                            return true;
                }
        return false;
    }

private:
    static constexpr unsigned cNone = 0xFFFFFFFFu;

    struct Cell {
        std::int64_t a, b, c;
        unsigned head, tail;  // cNone in an empty slot
    };
    struct Entry {
        unsigned index, next;
    };

    static std::uint64_t key(std::int64_t a, std::int64_t b, std::int64_t c)
    {
        return std::uint64_t(a) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(b) * 0xC2B2AE3D27D4EB4Full ^
               std::uint64_t(c) * 0x165667B19E3779F9ull;
    }

    // The slot that holds the cell, or the empty slot where it would go.
    std::size_t slot(std::int64_t a, std::int64_t b, std::int64_t c) const
    {
        const std::size_t mask = cells_.size() - 1;
        const std::uint64_t h = key(a, b, c);
        for (std::size_t i = std::size_t(h ^ (h >> 29)) & mask;; i = (i + 1) & mask) {
            const Cell& cell = cells_[i];
            if (cell.head == cNone || (cell.a == a && cell.b == b && cell.c == c))
                return i;
        }
    }

    // The cell's slot, taken when it is new.
    Cell& take(std::int64_t a, std::int64_t b, std::int64_t c)
    {
        Cell& cell = cells_[slot(a, b, c)];
        if (cell.head == cNone) {
            cell.a = a, cell.b = b, cell.c = c;
            ++used_;
        }
        return cell;
    }

    void grow()
    {
        std::vector<Cell> old(cells_.empty() ? 64 : 2 * cells_.size(), Cell{0, 0, 0, cNone, cNone});
        old.swap(cells_);
        used_ = 0;
        for (const Cell& cell : old)
            if (cell.head != cNone) {
                Cell& moved = take(cell.a, cell.b, cell.c);
                moved.head = cell.head;
                moved.tail = cell.tail;
            }
    }

    double perCell_;
    std::vector<Cell> cells_;
    std::vector<Entry> entries_;
    std::size_t used_ = 0;
};

}  // namespace intersection
}  // namespace vel
