/*
 * Fits the least ellipsoid, cylinder and box around points or a convex polyhedron. The ellipsoid
 * comes from a cutting-plane search over the nine coefficients of an affine map that takes the
 * points into the unit ball, and an eigenvalue step turns that map into axes. The cylinder gets
 * its axis and radius from a separate search and only its height and centre here. The box search
 * feeds candidate axes to one shared record, which projects the vertexes along each axis, runs the
 * rectangle calipers on their hull and keeps the cheapest box.
 */
#include "FacetMath/fitting/EnclosingSolids.h"

#include "FacetMath/Affin3.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "FacetMath/numeric/EigenSolvers.h"
#include "FacetMath/numeric/SLU.h"
#include "FacetMath/planar/Extents.h"
#include "FacetMath/PolyhedronTopology.h"
#include "FacetMath/planar/Hull2.h"
#include "fitting/Calipers.h"
#include "fitting/ThinnestCylinder.h"
#include "fitting/VertexPolytope.h"

namespace vel {

using Polytope9 = VertexPolytope<9, true>;

Def<Ellipsoid3> minEllipsoidAroundPoints(const Vector3* points, unsigned n, FigureProperty prop)
{
    if (prop != Volume)
        return Def<Ellipsoid3>(Ellipsoid3(), DefNotOffered);
    if (n == 0)
        return Def<Ellipsoid3>();
    Def<Segment3> box = dimensions(points, n);
    if (!box)
        return Def<Ellipsoid3>();
    const double L = norm(box.value.b - box.value.a, NormInf);
    if (L == 0)
        return Def<Ellipsoid3>();
    // The largest extent becomes 2: extents 4, 2, 1 give s = 0.5 and coordinates within 1, 0.5 and
    // 0.25 of zero. The fixed bounds and the tolerance below rely on this scale.
    const double s = 2 / L;
    const Vector3 m = (box.value.a + box.value.b) / 2;
    std::vector<Vector3> x(n);
    for (unsigned i = 0; i < n; ++i)
        x[i] = (points[i] - m) * s;
    Polytope9 P;
    P.initSimplex(10000);
    // The unknowns are the upper triangle of the map, row by row in 0..5, and its offset in 6..8.
    // Off-diagonal entries (1, 2, 4) and offsets are moved down so that they can be negative; the
    // diagonal (0, 3, 5) stays.
    const double shift[9] = {0, -1000, -1000, 0, -1000, 0, -1, -1, -1};
    for (int id : P.order())
        for (int k = 0; k < 9; ++k)
            P.at(id).coor[k] += shift[k];
    // Bounds each offset by p[k] <= 1.
    for (int k = 6; k < 9; ++k) {
        double row[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
        row[k] = 1;
        P.cut(row, -1);
    }
    double p[9];
    bool found = false;
    for (unsigned iter = 0; iter < 200 && !found; ++iter) {
        if (!P.bestCandidate(p))
            return Def<Ellipsoid3>();
        auto image = [&](const Vector3& q) {
            return Vector3(p[0] * q.x + p[1] * q.y + p[2] * q.z + p[6], p[3] * q.y + p[4] * q.z + p[7],
                           p[5] * q.z + p[8]);
        };
        double N = 0;
        unsigned k = 0;
        for (unsigned i = 0; i < n; ++i) {
            double q = image(x[i]).qmod();
            if (q > N)
                N = q, k = i;
        }
        // N is a squared length, so points may stick out of the unit ball by about 0.005 percent
        // of its radius.
        if (N < 1.0001) {
            found = true;
            break;
        }
        Vector3 y = image(x[k]);
        Vector3 u = y.qmod() > 0 ? y / y.length() : y;
        const Vector3& q = x[k];
        // Writes u . image(q) <= 1 as a condition on p, in which it is linear. At the current p
        // the left side is the length of y, which exceeds 1, so the cut removes this candidate.
        double row[9] = {q.x * u.x, q.y * u.x, q.z * u.x, q.y * u.y, q.z * u.y, q.z * u.z, u.x, u.y, u.z};
        P.cut(row, -1);
    }
    if (!found)
        return Def<Ellipsoid3>();
    // Map in input coordinates: A = s T, b = c - s T m.
    double A[3][3] = {{s * p[0], s * p[1], s * p[2]}, {0, s * p[3], s * p[4]}, {0, 0, s * p[5]}};
    Vector3 c(p[6], p[7], p[8]);
    Vector3 Tm(A[0][0] * m.x + A[0][1] * m.y + A[0][2] * m.z, A[1][1] * m.y + A[1][2] * m.z, A[2][2] * m.z);
    Vector3 b = c - Tm;
    double S[3][3];
    // S is A transposed times A, so its eigenvectors are the axis directions and an eigenvalue
    // 0.25 means a half axis of 1 / sqrt(0.25) = 2.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            S[i][j] = A[0][i] * A[0][j] + A[1][i] * A[1][j] + A[2][i] * A[2][j];
    double V[3][3], lam[3];
    double* sr[3] = {S[0], S[1], S[2]};
    double* vr[3] = {V[0], V[1], V[2]};
    eigenSym(3, sr, lam, vr);
    // The centre is where the map sends to the origin.
    const Affin3 map(LinTran3(A[0][0], A[0][1], A[0][2], A[1][0], A[1][1], A[1][2], A[2][0], A[2][1], A[2][2]), b);
    const Vector3 o = (~map).shift;
    Ellipsoid3 e;
    e.a = 1 / std::sqrt(lam[0]);
    e.b = 1 / std::sqrt(lam[1]);
    e.c = 1 / std::sqrt(lam[2]);
    // The eigenvectors are the columns of V, in the order of lam.
    Vector3 v0(V[0][0], V[1][0], V[2][0]), v1(V[0][1], V[1][1], V[2][1]), v2(V[0][2], V[1][2], V[2][2]);
    e.spin = Spin3(v0, v1, v2);
    e.o = o;
    return Def<Ellipsoid3>(e);
}

Def<Cylinder3> minCylinderAroundPoints(const Vector3* points, unsigned n)
{
    double width = 0;
    Def<Line3> axis = minCylinderAxisAroundPoints(points, n, &width);
    if (!axis)
        return Def<Cylinder3>();
    const Vector3 &d = axis.value.dir, &o = axis.value.origin;
    double lo = cUnset, hi = -cUnset;
    for (unsigned i = 0; i < n; ++i) {
        lo = std::min(lo, d * points[i]);
        hi = std::max(hi, d * points[i]);
    }
    // The axis point nearest the origin, so that a distance along d can be added directly. An axis
    // along z through (1,2,7) with points from z = 3 to 9 gives p0 = (1,2,0), half height 3 and
    // centre (1,2,6).
    Vector3 p0 = o - d * ((d * o) / d.qmod());
    Cylinder3 c;
    c.r = width;
    c.h = (hi - lo) / 2;
    c.o = p0 + d * ((lo + hi) / 2);
    c.spin = Spin3(Vector3(0, 0, 1), d);
    return Def<Cylinder3>(c);
}

namespace {

double absSum(const Vector3& v) { return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z); }

struct BoxSearch {
    const VelPolyhedron& solid;
    bool byVolume;
    double best = cUnset;
    Parallelepiped3 box;
    // One point buffer and one hull serve every candidate axis.
    std::vector<Vector2> flat;
    VelPolygon hull;

    // n must have unit length, and lo and hi must be the extent of the solid along it; they are
    // not checked against the vertexes here.
    void tryAxis(const Vector3& n, double lo, double hi)
    {
        Vector3 p = n.perpendicular(), q = n % p;
        flat.resize(solid.nVertexes);
        for (unsigned i = 0; i < solid.nVertexes; ++i)
            flat[i] = Vector2(p * solid.vertexes[i], q * solid.vertexes[i]);
        convexHull_NlogN(flat.data(), solid.nVertexes, hull);
        double depth = hi - lo;
        const Func2::Mul<double> product;
        const MathFuncA surface(depth);
        Vector2 u, v;
        double u0, u1, v0, v1;
        rectangleByCalipers(hull,
                            byVolume ? static_cast<const Func2::MathFunc2<double, double, double>&>(product) : surface,
                            u, u0, u1, v, v0, v1);
        double w = u1 - u0, h = v1 - v0;
        // depth is the same for all rectangles on this axis, so the least w * h also gives the
        // least volume.
        double cost = byVolume ? depth * w * h : surface(w, h);
        if (!(cost < best))
            return;
        best = cost;
        // Takes the rectangle's directions from the p, q plane back into space; U, V and n are
        // then the box axes.
        Vector3 U = p * u.x + q * u.y, V = p * v.x + q * v.y;
        box.a = w / 2;
        box.b = h / 2;
        box.c = depth / 2;
        box.spin = Spin3(U, V, n);
        box.o = (U * (u0 + u1) + V * (v0 + v1) + n * (lo + hi)) / 2;
    }
};

}  // namespace

Def<Parallelepiped3> minParallelepipedAroundConvexPolyhedron(const VelPolyhedron& solid, FigureProperty prop)
{
    if (prop != Area && prop != Volume)
        return Def<Parallelepiped3>(Parallelepiped3(), DefNotOffered);
    if (solid.nFaces < 4 || solid.nVertexes < 4)
        return Def<Parallelepiped3>();
    BoxSearch search{solid, prop == Volume, cUnset, Parallelepiped3(), {}, {}};
    const Vector3* X = solid.vertexes;
    // Boxes with one side flush on a face; the scan over all vertexes finds the opposite side.
    for (unsigned f = 0; f < solid.nFaces; ++f) {
        const Vector3& n = solid.faces[f].plane.norm;
        double lo = cUnset, hi = -cUnset;
        for (unsigned i = 0; i < solid.nVertexes; ++i) {
            lo = std::min(lo, n * X[i]);
            hi = std::max(hi, n * X[i]);
        }
        search.tryAxis(n, lo, hi);
    }
    // Axes through two edges whose perpendicular planes support the solid from both sides.
    for (unsigned v = solid.nFaces; v-- > 2;) {
        const Face& fv = solid.faces[v];
        for (unsigned j = 0; j < fv.count; ++j) {
            unsigned a = neighborFace(solid, v, j);
            // Takes each edge once, from its higher-numbered face, and skips edges without a
            // neighbour. Two edges of the same face v need no pairing, as their common
            // perpendicular is the normal already tried above.
            if (a == cNoIndex || a >= v)
                continue;
            Vector3 d1 = fv.plane.norm % solid.faces[a].plane.norm;
            if (absSum(d1) < 1e-8)
                continue;
            d1.normalize();
            for (unsigned i = v; i-- > 1;) {
                const Face& fi = solid.faces[i];
                for (unsigned k = 0; k < fi.count; ++k) {
                    unsigned b = neighborFace(solid, i, k);
                    if (b == cNoIndex || b >= i)
                        continue;
                    Vector3 d2 = fi.plane.norm % solid.faces[b].plane.norm;
                    if (absSum(d2) < 1e-8)
                        continue;
                    d2.normalize();
                    Vector3 axis = d1 % d2;
                    if (absSum(axis) < 1e-8)
                        continue;
                    axis.normalize();
                    // Both edges are perpendicular to axis, so one vertex gives the offset of the
                    // whole edge. The swap of signs makes axis point from the first edge to the
                    // second.
                    double P = axis * X[fv[j]], Q = axis * X[fi[k]];
                    if (P > Q) {
                        axis = -axis;
                        P = -P;
                        Q = -Q;
                    }
                    // The first edge supports the solid from below when -axis lies between the
                    // outward normals of its two faces, the second from above when axis does. With
                    // normals (-1,0,0) and (0,-1,0) and axis along (1,1,0), d1 is (0,0,1) and the
                    // first two products are positive and negative, as required. Only then are P
                    // and Q the full extent.
                    if (d1 * (axis % fv.plane.norm) >= 0 && d1 * (axis % solid.faces[a].plane.norm) <= 0 &&
                        d2 * (axis % fi.plane.norm) <= 0 && d2 * (axis % solid.faces[b].plane.norm) >= 0)
                        search.tryAxis(axis, P, Q);
                }
            }
        }
    }
    if (search.best == cUnset)
        return Def<Parallelepiped3>();
    return Def<Parallelepiped3>(search.box);
}

}  // namespace vel
