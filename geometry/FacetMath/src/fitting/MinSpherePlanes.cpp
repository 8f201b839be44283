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

double largestValue(const Plane3* planes, unsigned n, const Vector3& c)
{
    double q = 0;
    for (unsigned i = 0; i < n; ++i)
        q = std::max(q, std::fabs(planes[i].value(c)));
    return q;
}

// Four planes whose normals are in general position: every three of them span space.
bool findBasis(const Plane3* p, unsigned n, unsigned* b)
{
    b[0] = 0;
    for (unsigned i = 1; i < n; ++i) {
        if (absSum(p[0].norm % p[i].norm) < 1e-8)
            continue;
        for (unsigned j = 1; j < n; ++j) {
            if (j == i || std::fabs(triple(p[0].norm, p[i].norm, p[j].norm)) < 1e-12)
                continue;
            for (unsigned k = 1; k < n; ++k) {
                if (k == i || k == j)
                    continue;
                const Vector3 &n0 = p[0].norm, &ni = p[i].norm, &nj = p[j].norm, &nk = p[k].norm;
                if (std::fabs(triple(n0, ni, nk)) >= 1e-12 && std::fabs(triple(n0, nj, nk)) >= 1e-12 &&
                    std::fabs(triple(ni, nj, nk)) >= 1e-12) {
                    b[1] = i;
                    b[2] = j;
                    b[3] = k;
                    return true;
                }
            }
        }
    }
    return false;
}

// Normals that fall into three independent directions (the faces of any box): along
// each direction the best offset is the middle of the extreme offsets, independently.
Def<Sphere3> sphereOfThreeDirections(const Plane3* p, unsigned n)
{
    Vector3 dir[3];
    unsigned found = 0;
    double lo[3] = {cUnset, cUnset, cUnset}, hi[3] = {-cUnset, -cUnset, -cUnset};
    for (unsigned i = 0; i < n; ++i) {
        unsigned k = 0;
        while (k < found && absSum(dir[k] % p[i].norm) >= 1e-8)
            ++k;
        if (k == found) {
            if (found == 3)
                return Def<Sphere3>();
            dir[found++] = p[i].norm;
        }
        double s = p[i].norm * dir[k];
        double offset = -p[i].dist / s;  // |n.c + d| = |s| |dir.c - offset|
        lo[k] = std::min(lo[k], offset);
        hi[k] = std::max(hi[k], offset);
    }
    if (found != 3 || std::fabs(triple(dir[0], dir[1], dir[2])) < 1e-12)
        return Def<Sphere3>();
    SLU3S m{dir[0].x, dir[0].y, dir[0].z, (lo[0] + hi[0]) / 2, dir[1].x, dir[1].y, dir[1].z, (lo[1] + hi[1]) / 2,
            dir[2].x, dir[2].y, dir[2].z, (lo[2] + hi[2]) / 2};
    Vector3 c(0, 0, 0);
    if (!m.gauss(c.x, c.y, c.z))
        return Def<Sphere3>();
    return Def<Sphere3>(Sphere3(c, largestValue(p, n, c)));
}

}  // namespace

Def<Sphere3> minSphereAroundPlanes(const Plane3* planes, unsigned n)
{
    if (n < 3)
        return Def<Sphere3>();
    if (n == 3) {
        Def<Vector3> x = intersectPlanes(planes[0], planes[1], planes[2]);
        if (!x)
            return Def<Sphere3>(Sphere3(), x.status);
        return Def<Sphere3>(Sphere3(x.value, 0));
    }
    unsigned idx[4];
    // The basis may be any four planes in general position, not only the first ones in
    // index order; without one, the faces of a box still split into three directions.
    if (!findBasis(planes, n, idx))
        return sphereOfThreeDirections(planes, n);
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
        Vector3 V(0, 0, 0);
        if (!sys.gauss(V.x, V.y, V.z))
            return Def<Sphere3>();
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
    for (unsigned step = 0; step <= n + 1; ++step) {
        unsigned q = 0;
        double Q = -1;
        for (unsigned i = 0; i < n; ++i) {
            double v = std::fabs(planes[i].value(c));
            if (v > Q) {
                Q = v;
                q = i;
            }
        }
        if (Q - r <= std::max(r, 1.0) * 1e-12)
            return Def<Sphere3>(Sphere3(c, r));
        if (step == n + 1)
            break;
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
