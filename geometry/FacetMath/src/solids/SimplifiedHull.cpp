// The simplified hulls: the hull rebuilt as the linked-solid box cut by the hull's
// distinct face planes, sides of almost no area dropped by cutting a fresh box with the
// planes of the others, and the corners such a side leaves collapsed.
#include "FacetMath/solids/ConvexHull3.h"
#include "FacetMath/solids/VertList.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace vel {
namespace {

constexpr double cSmallArea = 1e-6;

// Drops a plane when a later one lies within the distance tolerance and the angle.
void removeNearDuplicates(std::vector<Plane3>& planes, double distance, double cosine)
{
    std::vector<Plane3> kept;
    for (size_t j = 0; j < planes.size(); ++j) {
        bool dropped = false;
        for (size_t k = j + 1; k < planes.size() && !dropped; ++k)
            dropped =
                std::fabs(planes[j].dist - planes[k].dist) <= distance && planes[j].norm * planes[k].norm >= cosine;
        if (!dropped)
            kept.push_back(planes[j]);
    }
    planes.swap(kept);
}

// The box of half-size a cut by the planes in order (negative sides kept).
void cutBox(double a, const std::vector<Plane3>& planes, VertList& solid)
{
    VertList pool;
    solid.box(a, a, a);
    for (const Plane3& plane : planes)
        solid.cut(plane, &pool);
}

unsigned sideCount(const VertList& solid)
{
    unsigned n = 0;
    for (const SL::KelpItem* i = solid.sides.first; i; i = i->next)
        ++n;
    return n;
}

VelPolyhedron& simplifiedFromPlanes(std::vector<Plane3> planes, const Vector3* v, unsigned n, VelPolyhedron& out)
{
    removeNearDuplicates(planes, 1e-4, std::cos(0.00017453292519943296));
    if (planes.empty() || n == 0)
        return out.clear();
    double a = 0;
    for (unsigned i = 0; i < n; ++i)
        a = std::max({a, std::fabs(v[i].x), std::fabs(v[i].y), std::fabs(v[i].z)});
    a *= 1.2;
    auto solid = std::make_unique<VertList>();
    cutBox(a, planes, *solid);
    while (sideCount(*solid) > 4) {
        // The planes of the sides that stay, from the last side of the list to the first.
        std::vector<Plane3> others;
        bool small = false;
        for (const SL::KelpItem* i = solid->sides.last; i; i = i->prev) {
            const Side* s = static_cast<const Side*>(i);
            if (s->area() < cSmallArea)
                small = true;
            else
                others.push_back(s->plane);
        }
        if (!small)
            break;
        auto fresh = std::make_unique<VertList>();
        cutBox(a, others, *fresh);
        const bool fewer = sideCount(*fresh) < sideCount(*solid);
        solid.swap(fresh);
        if (!fewer) {
            solid->collapseSmallTriangles(cSmallArea);
            break;
        }
    }
    solid->removeDegreeTwoVertices();
    solid->removeDegenerateSides();
    if (!solid->sides.first)
        return out.clear();
    solid->toPolyhedron(out);
    return out;
}

}  // namespace

VelPolyhedron& convexHull_Simplified(const VelPolyhedron& in, VelPolyhedron& out)
{
    VelPolyhedron hull;
    convexHull(in, hull);
    if (hull.nFaces == 0)
        return out.clear();
    if (hull.nVertexes == in.nVertexes && hull.nFaces == in.nFaces) {
        swap(hull, out);
        return out;
    }
    std::vector<Plane3> planes;
    for (unsigned f = 0; f < hull.nFaces; ++f)
        planes.push_back(hull.faces[f].plane);
    return simplifiedFromPlanes(std::move(planes), hull.vertexes, hull.nVertexes, out);
}

VelPolyhedron& convexHullTri_Simplified(const VelPolyhedron& in, VelPolyhedron& out)
{
    VelPolyhedron hull;
    convexHull(in.vertexes, in.nVertexes, hull);
    if (hull.nFaces == 0)
        return out.clear();
    std::vector<Plane3> planes;
    for (unsigned f = 0; f < hull.nFaces; ++f)
        planes.push_back(hull.faces[f].plane);
    return simplifiedFromPlanes(std::move(planes), hull.vertexes, hull.nVertexes, out);
}

}  // namespace vel
