// The elements a distance query measures, faces and edges of the polyhedron, and how one
// is measured against the nearest element found so far.
#pragma once

#include "Vec3.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

// n.q + d = 0 on the plane; u and v are the barycentric weights of V2 and V1 as affine
// functions, valid for points of the plane. order is the record's place among the faces
// in the polyhedron's order.
struct alignas(64) FaceRecord {
    Vec3 n;
    double d;
    Vec3 a;
    double a0;
    Vec3 b;
    double b0;
    std::uint32_t order;
};

// An edge in one cache line: its end points, 1/|B - A|^2 and its place among the edges
// in the polyhedron's order. (B - A is taken again where it is needed; it comes out the
// same every time.)
struct alignas(64) EdgeRecord {
    Vec3 A, B;
    double invLength2;
    std::uint32_t order;
};

static_assert(sizeof(FaceRecord) == 128 && sizeof(EdgeRecord) == 64, "records fill whole cache lines");

// Single precision at most x and at least x, for boxes that must hold what they bound: the
// conversion rounds by less than the relative step taken first. Beyond the range of single
// precision the bound is the largest number or infinity.
inline float floatBelow(double x)
{
    const double y = x - std::fabs(x) * 0x1p-22 - 0x1p-126;
    if (y > FLT_MAX)
        return FLT_MAX;
    return y < -FLT_MAX ? -std::numeric_limits<float>::infinity() : static_cast<float>(y);
}
inline float floatAbove(double x)
{
    const double y = x + std::fabs(x) * 0x1p-22 + 0x1p-126;
    if (y < -FLT_MAX)
        return -FLT_MAX;
    return y > FLT_MAX ? std::numeric_limits<float>::infinity() : static_cast<float>(y);
}

// The nearest element of a query so far.
//
// Elements at the same distance are taken as a cell lists them: faces before edges, each
// in the polyhedron's order. Near a side shared by two faces the two planes' rounding can
// tie and disagree about the side; taking the first face keeps the sign that a search
// through the point's own cell gives, whatever order the elements are met in.
struct NearestElement {
    double best;
    const FaceRecord* face;
    const EdgeRecord* edge;
    bool outerSide;
    // For an edge whose nearest point lies inside it, p less that point; its side of the
    // sum of the edge's two face normals then tells the sign.
    bool withinEdge;
    Vec3 away;
};

// Whether a point of the face's plane lies in the closed triangle.
inline bool inTriangle(const FaceRecord& f, const Vec3& q)
{
    const double u = dot(f.a, q) + f.a0;
    const double v = dot(f.b, q) + f.b0;
    return u >= 0 && u <= 1 && v >= 0 && u + v <= 1;
}

// Whether an element of this kind and order takes the place of the nearest one at the
// same distance.
inline bool winsTie(const NearestElement& s, const FaceRecord& f)
{
    return s.edge || (s.face && f.order < s.face->order);
}
inline bool winsTie(const NearestElement& s, const EdgeRecord& e) { return s.edge && e.order < s.edge->order; }

inline void measureFace(const FaceRecord& f, const Vec3& p, NearestElement& s)
{
    const double along = -(dot(f.n, p) + f.d);
    const double distance = std::fabs(along);
    if (distance >= s.best && !(distance == s.best && winsTie(s, f)))
        return;
    if (!inTriangle(f, p + f.n * along))
        return;
    s.best = distance;
    s.face = &f;
    s.edge = nullptr;
    s.outerSide = along < 0;
}

inline void measureEdge(const EdgeRecord& e, const Vec3& p, NearestElement& s)
{
    // The edge's box is already too far.
    const double gaps[3] = {std::max(std::min(e.A.x, e.B.x) - p.x, p.x - std::max(e.A.x, e.B.x)),
                            std::max(std::min(e.A.y, e.B.y) - p.y, p.y - std::max(e.A.y, e.B.y)),
                            std::max(std::min(e.A.z, e.B.z) - p.z, p.z - std::max(e.A.z, e.B.z))};
    for (double gap : gaps)
        if (gap >= s.best && !(gap == s.best && winsTie(s, e)))
            return;
    const Vec3 D = e.B - e.A;
    const Vec3 ap = p - e.A;
    const double t = dot(ap, D) * e.invLength2;
    double distance2;
    Vec3 away{0, 0, 0};
    const bool within = t > 0 && t < 1;
    if (t <= 0) {
        distance2 = length2(ap);
    } else if (t >= 1) {
        distance2 = length2(p - e.B);
    } else {
        away = p - (e.A + D * t);
        distance2 = length2(away);
    }
    const double bound = s.best * s.best;
    if (!(distance2 < bound) && !(distance2 == bound && winsTie(s, e)))
        return;
    s.best = std::sqrt(distance2);
    s.edge = &e;
    s.face = nullptr;
    s.withinEdge = within;
    s.away = away;
}
