// The smallest sphere meeting every plane: minimise r with |n.c + d| <= r, a linear
// programme solved by exchanges from the insphere of a tetrahedron of four planes.
#include <algorithm>
#include <cmath>

#include "FacetMath/fitting/EnclosingSpheres.h"
#include "FacetMath/numeric/SLU.h"
#include "FacetMath/planar/Constructions.h"
#include "FacetMath/solids/Intersect3.h"
#include "fitting/SphereExchange.h"

namespace vel {

namespace {

V4 exchangeDirection(const Plane3& p1, const Plane3& p2, const Plane3& p3)
{
    Vector3 u = (p1.norm - p3.norm) % (p2.norm - p3.norm);
    double L = u * p3.norm;
    double lambda = std::sqrt(u.qmod() + L * L);
    if (L <= 0)
        return V4{u / lambda, -L / lambda};
    return V4{-u / lambda, L / lambda};
}

double triple(const Vector3& a, const Vector3& b, const Vector3& c) { return (a % b) * c; }

double absSum(const Vector3& v) { return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z); }

// Four planes whose normals are in general position, taken in index order: plane 0,
// the first plane not parallel to it, the first after that off the plane of their
// normals, and the first after that which makes every three of the four span space.
bool findBasis(const Plane3* p, unsigned n, unsigned* b)
{
    const Vector3& n0 = p[0].norm;
    unsigned i = 1;
    while (i + 2 < n && absSum(n0 % p[i].norm) < 1e-8)
        ++i;
    if (i + 2 >= n)
        return false;
    const Vector3& ni = p[i].norm;
    unsigned j = i + 1;
    while (j + 1 < n && std::fabs(triple(n0, ni, p[j].norm)) < 1e-12)
        ++j;
    if (j + 1 >= n)
        return false;
    const Vector3& nj = p[j].norm;
    unsigned k = j + 1;
    while (k < n && !(std::fabs(triple(n0, ni, p[k].norm)) >= 1e-12 && std::fabs(triple(n0, nj, p[k].norm)) >= 1e-12 &&
                      std::fabs(triple(ni, nj, p[k].norm)) >= 1e-12))
        ++k;
    if (k >= n)
        return false;
    b[0] = 0;
    b[1] = i;
    b[2] = j;
    b[3] = k;
    return true;
}

}  // namespace

Def<Sphere3> minSphereAroundPlanes(const Plane3* planes, unsigned n)
{
    if (n < 3)
        return Def<Sphere3>();
    if (n == 3) {
        const Def<Vector3> x = intersectPlanes(planes[0], planes[1], planes[2]);
        return Def<Sphere3>(Sphere3(x.value, 0), x.status);
    }
    unsigned idx[4];
    if (!findBasis(planes, n, idx))
        return Def<Sphere3>();
    Plane3 B[4];
    for (int k = 0; k < 4; ++k)
        B[k] = planes[idx[k]];
    for (int k = 0; k < 4; ++k) {
        const Plane3* o[3];
        for (int i = 0, m = 0; i < 4; ++i)
            if (i != k)
                o[m++] = &B[i];
        SLU3S sys{o[0]->norm.x, o[0]->norm.y, o[0]->norm.z, -o[0]->dist,  o[1]->norm.x, o[1]->norm.y,
                  o[1]->norm.z, -o[1]->dist,  o[2]->norm.x, o[2]->norm.y, o[2]->norm.z, -o[2]->dist};
        // The basis makes every three of the planes meet in one point.
        Vector3 V(0, 0, 0);
        sys.gauss(V.x, V.y, V.z);
        if (B[k].value(V) > 0) {
            B[k].norm = -B[k].norm;
            B[k].dist = -B[k].dist;
        }
    }
    Def<Sphere3> start = sphereBy4Planes(B[0], B[1], B[2], B[3]);
    if (!start)
        return start;
    Vector3 c = start.value.o;
    double r = start.value.r;
    V4 Z[4] = {exchangeDirection(B[1], B[2], B[3]), exchangeDirection(B[0], B[2], B[3]),
               exchangeDirection(B[0], B[1], B[3]), exchangeDirection(B[0], B[1], B[2])};
    for (unsigned step = 0; step < n + 1; ++step) {
        unsigned q = 0;
        double Q = 0;
        for (unsigned i = 0; i < n; ++i) {
            double v = std::fabs(planes[i].value(c));
            if (v > Q) {
                Q = v;
                q = i;
            }
        }
        if (Q - r <= std::max(r, 1.0) * 1e-12)
            return Def<Sphere3>(Sphere3(c, r));
        Vector3 nq = planes[q].value(c) > 0 ? -planes[q].norm : planes[q].norm;
        double V[4];
        int W = -1;
        for (int k = 0; k < 4; ++k) {
            V[k] = Z[k].v * nq + Z[k].w;
            if (V[k] >= 1e-12 && (W < 0 || Z[k].w / V[k] < Z[W].w / V[W]))
                W = k;
        }
        if (W < 0)
            return Def<Sphere3>();
        double s = (Q - r) / V[W];
        c += s * Z[W].v;
        r += s * Z[W].w;
        pivotEdges(Z, V, W);
    }
    return Def<Sphere3>();
}

}  // namespace vel
