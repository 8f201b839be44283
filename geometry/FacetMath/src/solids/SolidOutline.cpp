// The outline of a linked solid seen along an axis, and the YZ projection of a
// polyhedron built on it.
#include "FacetMath/solids/VertList.h"
#include "FacetMath/planar/PolygonShapes.h"

#include "SolidLoops.h"

#include <cmath>
#include <vector>

using vel::Vector2;
using vel::Vector3;

// rows receives the three axes from getReper, scaled the same axes times scale; silhouette takes
// rows[0] as its viewing direction.
ConformMatrix3::ConformMatrix3(const vel::Conform3& t) : scale(t.scale), shift(t.shift)
{
    t.spin.getReper(rows[0], rows[1], rows[2]);
    for (int i = 0; i < 3; ++i)
        scaled[i] = rows[i] * scale;
}

// w is the cross product of n and u, so a loop counter-clockwise about n stays counter-clockwise
// in (u, w) coordinates.
void planeAxes(const Vector3& n, Vector3& u, Vector3& w)
{
    u = n.perpendicular();
    w = n % u;
}

void silhouette(const VertList& solid, const ConformMatrix3& m, VertList* /*pool*/, vel::VelPolygon& out)
{
    // The pairs are plain values here; the pool of the solid items is not needed.
    std::vector<std::pair<const Vert*, const Vert*>> pairs;
    const Vector3& view = m.rows[0];
    for (const SL::KelpItem* i = solid.bones.first; i; i = i->next) {
        const Bone* e = static_cast<const Bone*>(i);
        if (!e->side1 || !e->side2)
            continue;
        // An edge is on the outline when just one of its sides faces the view; a side seen edge-on
        // (0) counts as turned away. The pair runs as the edge does within the facing side, so the
        // pairs chain head to tail.
        const double f1 = view * e->side1->plane.norm, f2 = view * e->side2->plane.norm;
        if (f1 > 0 && f2 <= 0)
            pairs.emplace_back(e->a, e->b);
        else if (f1 <= 0 && f2 > 0)
            pairs.emplace_back(e->b, e->a);
    }
    std::vector<std::vector<std::pair<const Vert*, const Vert*>>> loops;
    solidloops::splitIntoLoopsFree(pairs, loops);
    const std::vector<std::pair<const Vert*, const Vert*>>* best = nullptr;
    for (const auto& loop : loops)
        if (!best || loop.size() > best->size())
            best = &loop;
    if (!best || best->empty()) {
        out.resize(0, false);
        return;
    }
    // Starts at the vertex lowest in the solid's own z, before the transform; the first of equal
    // ones wins.
    std::size_t start = 0;
    for (std::size_t j = 1; j < best->size(); ++j)
        if ((*best)[j].first->position.z < (*best)[start].first->position.z)
            start = j;
    out.resize(unsigned(best->size()), false);
    for (std::size_t j = 0; j < best->size(); ++j) {
        const Vector3 p = m((*best)[(start + j) % best->size()].first->position);
        out[unsigned(j)] = Vector2(p.y, p.z);
    }
}

unsigned removeLoops(vel::VelPolygon& polygon)
{
    unsigned removed = 0;
    if (polygon.count < 4)
        return 0;
    // Tests segment index-1 to index against later segments that do not adjoin it; the closing
    // segment from last point to first is left out. With 5 points the first test is 1-2 against
    // 3-4. The early return above keeps the unsigned count - 3 from wrapping.
    for (unsigned index = polygon.count - 3; index >= 1; --index) {
        for (unsigned i = index + 2; i < polygon.count; ++i) {
            const Vector2 p = polygon[index - 1], r = polygon[index] - p;
            const Vector2 q = polygon[i - 1], s = polygon[i] - q;
            const double den = r % s;
            if (den == 0)
                continue;
            const double t = ((q - p) % s) / den, u = ((q - p) % r) / den;
            if (t < 0 || t > 1 || u < 0 || u > 1)
                continue;
            // The crossing point replaces points index to i - 1, so the polygon shrinks by i -
            // index - 1 points, at least one.
            std::vector<Vector2> kept(polygon.begin(), polygon.begin() + index);
            kept.push_back(p + r * t);
            kept.insert(kept.end(), polygon.begin() + i, polygon.end());
            polygon.copyFrom(kept.data(), unsigned(kept.size()));
            ++removed;
        }
    }
    return removed;
}

namespace vel {

void projectPolyhedronYZ(const VelPolyhedron& p, const Conform3& t, VelPolygon& out)
{
    VertList solid, pool;
    buildSolid(p, solid);
    VelPolygon outline;
    silhouette(solid, ConformMatrix3(t), &pool, outline);
    simplifyPolygon(outline, 1e-5, out);
    removeLoops(out);
}

}  // namespace vel
