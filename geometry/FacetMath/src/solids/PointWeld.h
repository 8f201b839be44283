// Welds points closer than 1e-9 in every coordinate to the first of them in the order
// of x, for the vertexes of the intersection's faces and for the doctor. Points of one x
// come in the order of arrival for the doctor; the intersection keeps its vertexes in
// buckets where a newcomer goes before the points of its x, so there the latest comes
// first, and a point 1e-9 or more below in x is passed over. While every point is finite and not huge a hash grid of
// cells wider than the weld finds the candidates, the first in that order taken among all it meets; from the first
// point without a cell on, the points sorted by x serve instead.
#pragma once

#include "FacetMath/Vector3.h"
#include "solids/HashCells.h"

#include <cmath>
#include <map>
#include <vector>

namespace vel {
namespace intersection {

class PointWeld {
public:
    // With strictX the intersection's own weld: x within 1e-9 on either side, strictly,
    // and of points of one x the latest.
    explicit PointWeld(bool strictX) : strictX_(strictX) {}

    // The number of the point p welds to, p itself kept as a new point when none is near.
    unsigned find(const Vector3& p)
    {
        if (gridded_ && !(HashCells3::fits(p.x) && HashCells3::fits(p.y) && HashCells3::fits(p.z))) {
            gridded_ = false;
            for (unsigned m = 0; m < points.size(); ++m)
                byX_.emplace(points[m].x, m);
        }
        long best = -1;
        if (gridded_) {
            // The cells of every point the test below can take: along x those of the range
            // the sorted points would scan, along y and z those within the tolerance.
            // Nearly always one cell.
            std::int64_t y0, y1, z0, z1;
            grid_.window(p.y, cTolerance, y0, y1);
            grid_.window(p.z, cTolerance, z0, z1);
            grid_.any(grid_.cellOf(p.x - cTolerance), grid_.cellOf(p.x + cTolerance), y0, y1, z0, z1, [&](unsigned m) {
                const Vector3& q = points[m];
                // The range of x the sorted points would scan, then their test.
                if (below(q.x, p.x) || !(q.x < p.x + cTolerance) || !near(p, q))
                    return false;
                const Vector3& b = points[std::size_t(best < 0 ? m : unsigned(best))];
                if (best < 0 || q.x < b.x || (!(b.x < q.x) && (strictX_ ? long(m) > best : long(m) < best)))
                    best = long(m);
                return false;
            });
        } else {
            for (auto it = byX_.lower_bound(p.x - cTolerance); it != byX_.end() && it->first < p.x + cTolerance; ++it) {
                if (below(it->first, p.x) || !near(p, points[it->second]))
                    continue;
                if (best >= 0 && points[std::size_t(best)].x < it->first)
                    break;
                best = long(it->second);
                // Points of one x lie in the order of arrival: the doctor takes the first
                // of them, the intersection goes on to the latest.
                if (!strictX_)
                    break;
            }
        }
        if (best >= 0)
            return unsigned(best);
        const unsigned m = unsigned(points.size());
        points.push_back(p);
        if (gridded_)
            grid_.add(p.x, p.y, p.z, m);
        else
            byX_.emplace(p.x, m);
        return m;
    }

    std::vector<Vector3> points;  // the points kept, by number

private:
    static constexpr double cTolerance = 1e-9;

    // Below the range of x that p searches.
    bool below(double qx, double px) const { return strictX_ ? qx <= px - cTolerance : qx < px - cTolerance; }

    bool near(const Vector3& p, const Vector3& q) const
    {
        return (!strictX_ || p.x - q.x > -cTolerance) && std::fabs(p.y - q.y) < cTolerance &&
               std::fabs(p.z - q.z) < cTolerance;
    }

    bool strictX_;
    bool gridded_ = true;
    // Cells four times wider than the range a point searches, so that it seldom
    // straddles two.
    HashCells3 grid_{16 * cTolerance};
    std::multimap<double, unsigned> byX_;
};

}  // namespace intersection
}  // namespace vel
