// The triangles of a 3D hull as the polyhedron and plane results read them, the first
// tetrahedron with its interior point, and the test of which hull vertexes are corners:
// both hull builders (ConvexHull3.cpp and ExactHull3.cpp) start alike and hand their
// triangles over in this form.
#pragma once

#include "frame/ExactOrientation.h"

#include "FacetMath/Plane3.h"
#include "FacetMath/numeric/SLU.h"
#include "FacetMath/Vector3.h"

#include <cmath>
#include <utility>
#include <vector>

namespace vel {
namespace hull3 {

struct Triangle {
    unsigned v[3];   // input indices, counter-clockwise seen from outside
    unsigned nb[3];  // the slot of the triangle across edge j, from v[j] to v[(j + 1) % 3]
    Plane3 plane;
};

// The points of the hull, all `count` or those listed in subset, as input indices in
// index, with the first tetrahedron in its first four places: 0 the point farthest from
// the origin (the first of equals), 1 the one farthest from it, 2 the one farthest from
// their line, 3 the one farthest from their plane, 1 and 2 exchanged when 3 lies on the
// positive side of the plane of 0, 1 and 2. eps is 1e-12 of the largest distance from
// the origin. False for fewer than four points, or points that coincide, or are
// collinear or coplanar within eps: no point farther than eps from the line of 0 and 1,
// or from the plane of 0, 1 and 2. Every measure scales with the points, so the same
// cloud at another scale passes or fails alike while its squares and their products
// stay within the range of a double.
inline bool firstTetrahedron(const Vector3* p, unsigned count, const std::vector<unsigned>* subset,
                             std::vector<unsigned>& index, double& eps)
{
    if (subset) {
        index = *subset;
    } else {
        index.resize(count);
        for (unsigned i = 0; i < count; ++i)
            index[i] = i;
    }
    const unsigned n = unsigned(index.size());
    if (n <= 3)
        return false;
    unsigned far = 0;
    double farD = -1;
    for (unsigned i = 0; i < n; ++i)
        if (p[index[i]].qmod() > farD)
            farD = p[index[i]].qmod(), far = i;
    if (!std::isfinite(farD))
        return false;
    eps = 1e-12 * std::sqrt(farD);
    std::swap(index[0], index[far]);
    const Vector3 p0 = p[index[0]];
    auto pick = [&](unsigned from, auto measure) {
        unsigned best = from;
        double bestV = -1;
        for (unsigned i = from; i < n; ++i) {
            const double v = measure(p[index[i]]);
            if (v > bestV)
                bestV = v, best = i;
        }
        std::swap(index[from], index[best]);
        return bestV;
    };
    if (pick(1, [&](const Vector3& q) { return (q - p0).qmod(); }) == 0)
        return false;
    const Vector3 d = p[index[1]] - p0;
    const double dd = d.qmod();
    // |d|^2 |q - p0|^2 - (d . (q - p0))^2, the squared length of d x (q - p0).
    const auto crossLength2 = [&](const Vector3& q) {
        const Vector3 w = q - p0;
        const double dw = d * w;
        return dd * w.qmod() - dw * dw;
    };
    // Its squared distance from the line times |d|^2.
    if (pick(2, crossLength2) < eps * eps * dd)
        return false;
    Vector3 m = d % (p[index[2]] - p0);
    m /= m.length();
    const double mp0 = m * p0;
    if (pick(3, [&](const Vector3& q) { return std::fabs(m * q - mp0); }) < eps)
        return false;
    if (m * p[index[3]] - mp0 > 0)
        std::swap(index[1], index[2]);
    return true;
}

// The point equally far inside the four planes of a tetrahedron: the solution of
// (n_i - n_3) . c = d_3 - d_i for i = 0, 1, 2. False when the system is singular.
inline bool interiorPoint(const Plane3& q0, const Plane3& q1, const Plane3& q2, const Plane3& q3, Vector3& c)
{
    SLU3S s;
    s.a11 = q0.norm.x - q3.norm.x, s.a12 = q0.norm.y - q3.norm.y, s.a13 = q0.norm.z - q3.norm.z;
    s.a21 = q1.norm.x - q3.norm.x, s.a22 = q1.norm.y - q3.norm.y, s.a23 = q1.norm.z - q3.norm.z;
    s.a31 = q2.norm.x - q3.norm.x, s.a32 = q2.norm.y - q3.norm.y, s.a33 = q2.norm.z - q3.norm.z;
    s.b1 = q3.dist - q0.dist, s.b2 = q3.dist - q1.dist, s.b3 = q3.dist - q2.dist;
    double x, y, z;
    if (!s.gauss(x, y, z))
        return false;
    c = Vector3(x, y, z);
    return true;
}

// Input indices of the vertexes (in the order of `order`) that are corners of the hull:
// met by at least three creased edges, a crease being an edge whose two triangles do not
// lie in one plane. Vertexes inside a flat face or an edge, or used by no triangle, are
// not. at(t) gives the triangle in slot t of `slots`, null for a slot not in use.
template <class At>
std::vector<unsigned> corners(const Vector3* p, unsigned n, const std::vector<unsigned>& order, unsigned slots, At at)
{
    std::vector<unsigned> creases(n, 0);
    for (unsigned t = 0; t < slots; ++t) {
        const Triangle* tri = at(t);
        if (!tri)
            continue;
        for (unsigned j = 0; j < 3; ++j) {
            if (tri->nb[j] < t)
                continue;  // each edge once, from its lower-numbered triangle
            const unsigned a = tri->v[j], b = tri->v[(j + 1) % 3];
            const Triangle& other = *at(tri->nb[j]);
            unsigned k = 0;
            while (k < 3 && (other.v[k] == a || other.v[k] == b))
                ++k;
            if (k < 3 && exact::orient3(p[tri->v[0]], p[tri->v[1]], p[tri->v[2]], p[other.v[k]]) != 0)
                ++creases[a], ++creases[b];
        }
    }
    std::vector<unsigned> result;
    for (unsigned i : order)
        if (creases[i] >= 3)
            result.push_back(i);
    return result;
}

}  // namespace hull3
}  // namespace vel
