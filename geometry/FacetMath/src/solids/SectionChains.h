// Chaining the section of a solid into contours, one after the other, with the ends
// of its segments in a grid so that each step finds its continuation at once. A
// section of a large non-convex solid holds thousands of segments in many loops;
// scanning the list from its start for every step made chaining quadratic.
#pragma once

#include "FacetMath/planar/SegmentContours.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vel {

// Exported for its test, which checks it against extractContour.
class FACETMATH_API SectionChains {
public:
    // Indexes the segments of source; source must not change between the calls of
    // next() other than through them.
    explicit SectionChains(OList& source);
    // Without segments until start(), so that one chainer can serve many sections and
    // keep its tables' room from one to the next.
    SectionChains() = default;
    SectionChains(const SectionChains&) = delete;
    SectionChains& operator=(const SectionChains&) = delete;

    // Indexes the segments of source afresh, as the constructor does.
    void start(OList& source);

    // Exactly extractContour(source, contour): the segments it chains leave source in
    // the same order, with the same ends snapped, and the same lone segments deleted.
    void next(OList& contour);

    // Whether every chain so far closed on itself: no segment was dropped for want of a
    // continuation and no closing segment was added.
    bool clean() const { return clean_; }

private:
    struct Entry {
        Otrezok* segment;
        Vector2 a, b;  // the ends as indexed (chaining snaps the stored ones)
        bool alive;
    };
    // The entries by the hash of their cell: bucket b chains its entries from head[b]
    // through next, in rising order, up to cNone. A bucket may hold other cells too.
    struct Cells {
        std::vector<unsigned> head, next;
        std::uint64_t mask = 0;
    };
    static constexpr unsigned cNone = ~0u;

    // The cell of a coordinate.
    std::int64_t index(double x) const
    {
        // A point that is not finite matches nothing; any cell will do.
        const double t = x * perCell_;
        if (!(std::fabs(t) < 5e9))
            return 0;
        const std::int64_t q = floorOf(t);
        return q < 4000000000 && q > -4000000000 ? q : 0;
    }
    // The floor of a value well within the 64-bit range, by a cast, which spares the call.
    static std::int64_t floorOf(double t)
    {
        const std::int64_t q = std::int64_t(t);
        return double(q) > t ? q - 1 : q;
    }
    static std::uint64_t key(std::int64_t ix, std::int64_t iy)
    {
        return (std::uint64_t(std::uint32_t(ix)) << 32) | std::uint32_t(iy);
    }
    static std::uint64_t bucket(std::uint64_t key, std::uint64_t mask)
    {
        // A multiplicative hash: neighbouring cells land in unrelated buckets.
        return ((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
    }
    // Both tables, the starts and the ends.
    void build();
    // The first segment in list order that starts at e or ends at s (a start wins for
    // the same segment); -1 when none.
    long firstMatch(const Vector2& e, const Vector2& s);
    void take(unsigned k);
    // Brings lowest_ and highest_ to the entries still waiting, which take() leaves to
    // the few places that read them.
    void settle();
    // Moves entry k to the end (or the front) of the contour.
    void moveTo(unsigned k, OList& contour, bool toFront);

    // Below this many segments left a scan in list order is cheaper than the grid.
    static constexpr unsigned cScan = 24;

    OList* source_ = nullptr;
    std::vector<Entry> entries_;
    Cells starts_, ends_;
    double cell_ = 0, perCell_ = 0;
    double inner_ = 0;  // a point this far inside its cell (as a share of it) matches only there
    bool indexed_ = false;
    bool clean_ = true;
    std::size_t scanned_ = 0;   // entries looked at by scans so far
    std::size_t searches_ = 0;  // continuations looked for so far
    // The first entry matching a point (-1: none, -2: not looked up yet).
    struct Found {
        Vector2 p;
        long at = -2;
    };
    Found forward_, backward_;  // of the chain's end among the starts, its start among the ends
    unsigned lowest_ = 0;       // entries below are gone (once settled)
    long highest_ = -1;         // entries above are gone (once settled)
    std::size_t alive_ = 0;     // entries still waiting
};

}  // namespace vel
