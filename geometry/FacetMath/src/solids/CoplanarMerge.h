// What the two passes of the intersection of solids and the merge of their coplanar
// faces share: the projection of a plane, the faces of the result before welding, and
// the merge itself, which leaves once the faces of the two passes lying in one plane with
// the same outward side.
#pragma once

#include "FacetMath/Plane3.h"
#include "FacetMath/Vector2.h"
#include "FacetMath/Vector3.h"
#include "FacetMath/planar/SegmentContours.h"

#include <cmath>
#include <memory>
#include <vector>

namespace vel {
namespace intersection {

constexpr double cEps = 1e-9;

// The 2D frame of a plane: the dominant normal coordinate dropped, counter-clockwise
// loops (seen from where the normal points) kept counter-clockwise.
struct Projection {
    int axis;
    bool positive;

    explicit Projection(const Vector3& n)
    {
        const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        axis = ax >= ay && ax >= az ? 0 : ay >= az ? 1 : 2;
        positive = (axis == 0 ? n.x : axis == 1 ? n.y : n.z) > 0;
    }
    Vector2 operator()(const Vector3& p) const
    {
        switch (axis) {
        case 0:
            return positive ? Vector2(p.y, p.z) : Vector2(p.z, p.y);
        case 1:
            return positive ? Vector2(p.z, p.x) : Vector2(p.x, p.z);
        default:
            return positive ? Vector2(p.x, p.y) : Vector2(p.y, p.x);
        }
    }
    // The point of the plane above (u, v).
    Vector3 lift(const Vector2& q, const Plane3& plane) const
    {
        const Vector3& n = plane.norm;
        Vector3 p;
        switch (axis) {
        case 0:
            positive ? (p.y = q.x, p.z = q.y) : (p.z = q.x, p.y = q.y);
            p.x = -(n.y * p.y + n.z * p.z + plane.dist) / n.x;
            break;
        case 1:
            positive ? (p.z = q.x, p.x = q.y) : (p.x = q.x, p.z = q.y);
            p.y = -(n.x * p.x + n.z * p.z + plane.dist) / n.y;
            break;
        default:
            positive ? (p.x = q.x, p.y = q.y) : (p.y = q.x, p.x = q.y);
            p.z = -(n.x * p.x + n.y * p.y + plane.dist) / n.z;
            break;
        }
        return p;
    }
};

// A face of the result before welding: its points in loop order and its plane.
struct Gran {
    std::vector<Vector3> points;
    Plane3 plane;
};

inline Gran granFrom(const OList& contour, const Plane3& plane)
{
    const Projection pr(plane.norm);
    Gran g;
    g.plane = plane;
    g.points.reserve(std::size_t(contour.count));
    for (const SL::KelpItem* it = contour.first; it; it = it->next)
        g.points.push_back(pr.lift(static_cast<const Otrezok*>(it)->a, plane));
    return g;
}

inline void contourOf(const Gran& g, OList& out)
{
    out.clear();
    const Projection pr(g.plane.norm);
    const size_t n = g.points.size();
    for (size_t i = 0; i < n; ++i)
        out.append(new Otrezok(pr(g.points[i]), pr(g.points[(i + 1) % n])));
}

// Union-find over face numbers.
inline unsigned findRoot(std::vector<unsigned>& parent, unsigned f)
{
    while (parent[f] != f)
        f = parent[f] = parent[parent[f]];
    return f;
}

// The faces of both passes, those of one plane merged; consumes both lists. faces are
// taken in their order, each into the candidates when a parked face is its twin, else
// into the result; the parked faces follow in their order, each after its first twin
// among the candidates or else into the result; the candidates, merged, follow. Without
// candidates the parked faces follow whole and anyTwins is false.
std::vector<std::unique_ptr<Gran>> mergePasses(std::vector<Gran>& faces, std::vector<Gran>& parked, bool& anyTwins);

}  // namespace intersection
}  // namespace vel
