// Indexes kept in a hash grid over three coordinates, of cells 4e-9 wide: wider than
// the tolerances that search it (the weld of vertexes, the twin test of planes), so
// that the matches of a point lie in its cell or the next ones along each coordinate.
// Only coordinates that are finite and below 1e9 have a cell.
#pragma once

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vel {
namespace intersection {

class HashCells3 {
public:
    static bool fits(double v) { return std::fabs(v) < 1e9; }
    static std::int64_t cellOf(double v) { return std::int64_t(std::floor(v / cCell)); }

    void add(double a, double b, double c, unsigned index)
    {
        cells_[key(cellOf(a), cellOf(b), cellOf(c))].push_back(index);
    }

    // visit(i) for the indexes in the cells [a0, a1] x [b0, b1] x [c0, c1], the last
    // coordinate innermost and each cell's indexes in the order added, until it returns
    // true; whether one did.
    template <class Visit>
    bool any(std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1, std::int64_t c0, std::int64_t c1,
             Visit visit) const
    {
        for (std::int64_t i = a0; i <= a1; ++i)
            for (std::int64_t j = b0; j <= b1; ++j)
                for (std::int64_t k = c0; k <= c1; ++k) {
                    const auto found = cells_.find(key(i, j, k));
                    if (found != cells_.end())
                        for (unsigned m : found->second)
                            if (visit(m))
                                return true;
                }
        return false;
    }

private:
    static constexpr double cCell = 4e-9;
    static std::uint64_t key(std::int64_t a, std::int64_t b, std::int64_t c)
    {
        return std::uint64_t(a) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(b) * 0xC2B2AE3D27D4EB4Full ^
               std::uint64_t(c) * 0x165667B19E3779F9ull;
    }

    std::unordered_map<std::uint64_t, std::vector<unsigned>> cells_;
};

}  // namespace intersection
}  // namespace vel
