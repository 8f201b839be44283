#include "FacetMath/fitting/InscribedSolids.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "FacetMath/Conform3.h"
#include "FacetMath/numeric/Func1Search.h"
#include "FacetMath/planar/Extents.h"
#include "fitting/SphereExchange.h"
#include "fitting/VertexPolytope.h"

namespace vel {

namespace {

bool solidEnough(const VelPolyhedron& s) { return s.nFaces >= 4 && s.nVertexes >= 4; }

}  // namespace

namespace {

// Maximise r with n.c + d + r <= 0 for every plane, by exchanges from the box's upper
// corner. The basis record names the plane that holds each exchange direction; the
// plane count stands for none.
Def<Sphere3> maxSphereInPlanes(const std::vector<const Plane3*>& planes, const Segment3& box, unsigned (&basis)[4])
{
    const unsigned n = unsigned(planes.size());
    const Vector3 &lo = box.a, &hi = box.b;
    if (hi.x < lo.x || hi.y < lo.y || hi.z < lo.z)
        return Def<Sphere3>();
    double s = ((hi.x - lo.x) + (hi.y - lo.y) + (hi.z - lo.z)) / 6, tau = 1e-9 * s;
    Vector3 c = hi;
    double r = s;
    V4 Z[4] = {{Vector3(-1, 0, 0), 0}, {Vector3(0, -1, 0), 0}, {Vector3(0, 0, -1), 0}, {Vector3(0, 0, 0), -1}};
    std::fill(basis, basis + 4, n);
    unsigned h = 0;
    for (unsigned step = 0; step < 2 * n; ++step) {
        double worst = -r;
        for (unsigned f = 0; f < n; ++f) {
            double v = planes[f]->value(c);
            if (v > worst) {
                worst = v;
                h = f;
            }
        }
        if (r + worst <= tau)
            return Def<Sphere3>(Sphere3(c, r));
        const Vector3& normal = planes[h]->norm;
        double V[4];
        int F = -1;
        for (int k = 0; k < 4; ++k) {
            V[k] = Z[k].v * normal + Z[k].w;
            if (V[k] <= -1e-8 && (F < 0 || Z[k].w / V[k] < Z[F].w / V[F]))
                F = k;
        }
        if (F < 0)
            return Def<Sphere3>();
        basis[F] = h;
        double t = (r + worst) / V[F];
        c -= t * Z[F].v;
        r -= t * Z[F].w;
        pivotEdges(Z, V, F);
    }
    return Def<Sphere3>();
}

}  // namespace

Def<Sphere3> maxSphereInConvexPolyhedron(const VelPolyhedron& solid)
{
    if (!solidEnough(solid))
        return Def<Sphere3>();
    std::vector<const Plane3*> planes(solid.nFaces);
    for (unsigned f = 0; f < solid.nFaces; ++f)
        planes[f] = &solid.faces[f].plane;
    Def<Segment3> box = dimensions(solid.vertexes, solid.nVertexes);
    if (!box)
        return Def<Sphere3>();
    unsigned basis[4];
    return maxSphereInPlanes(planes, box.value, basis);
}

namespace {

// Support of a figure of axis vector A towards the unit normal n, as g with support
// g.A; g is also the gradient of the support in A.
class FarPoint {
public:
    virtual ~FarPoint() = default;
    virtual Vector3 farPoint(const Vector3& A, const Vector3& n) const = 0;
};

Vector3 across(const Vector3& A, const Vector3& n)
{
    Vector3 w = A - n * (n * A);
    double q = w.qmod();
    return q > 0 ? w / std::sqrt(q) : Vector3(0, 0, 0);
}

class CylinderFarPoint : public FarPoint {
public:
    explicit CylinderFarPoint(double x) : x_(x) {}
    Vector3 farPoint(const Vector3& A, const Vector3& n) const override
    {
        Vector3 w = across(A, n);
        return n * A >= 0 ? w + x_ * n : w - x_ * n;
    }

private:
    double x_;
};

class ConeFarPoint : public FarPoint {
public:
    explicit ConeFarPoint(double x) : x_(x) {}
    Vector3 farPoint(const Vector3& A, const Vector3& n) const override
    {
        Vector3 w = across(A, n);
        return 2 * x_ * (n * A) > w * A ? x_ * n : w - x_ * n;
    }

private:
    double x_;
};

class SpheroidFarPoint : public FarPoint {
public:
    explicit SpheroidFarPoint(double k) : k_(k) {}
    Vector3 farPoint(const Vector3& A, const Vector3& n) const override
    {
        double na = n * A, sigma = A.qmod() + k_ * na * na;
        return sigma > 0 ? (A + k_ * na * n) / std::sqrt(sigma) : Vector3(0, 0, 0);
    }

private:
    double k_;  // the ratio squared less 1
};

struct Figure {
    Spin3 spin;
    Vector3 o;
    double r = 0;
};

// The polytope of the six-parameter search, (A, c); its vertex records serve every run
// that is given the same polytope.
using Polytope6 = VertexPolytope<6, true>;

// Cutting-plane search over (A, c) for the largest |A| with n.c + d + support <= 0.
// A start flag keeps A.z >= 0, for figures that A and -A describe alike.
bool maxFigureInConvexPolyhedron(const VelPolyhedron& solid, bool halfSpaceOfA, Polytope6& P, Figure& out,
                                 const FarPoint& fp)
{
    if (!solidEnough(solid))
        return false;
    Def<Segment3> box = dimensions(solid.vertexes, solid.nVertexes);
    if (!box)
        return false;
    const double L = norm(box.value.b - box.value.a, NormInf);
    if (L == 0)
        return false;
    const double s = 2 / L;
    const Vector3 m = (box.value.a + box.value.b) / 2;
    const Conform3 into(Spin3::identity(), -s * m, s);
    std::vector<Plane3> planes(solid.nFaces);
    for (unsigned f = 0; f < solid.nFaces; ++f)
        planes[f] = into(solid.faces[f].plane);
    P.initSimplex(14);
    const double shift[6] = {-2, -2, halfSpaceOfA ? 0.0 : -2.0, -2, -2, -2};
    for (int id : P.order())
        for (int k = 0; k < 6; ++k)
            P.at(id).coor[k] += shift[k];
    for (unsigned iter = 0; iter < 800; ++iter) {
        const int best = P.largestLeading(3);
        if (best < 0)
            return false;
        const double* x = P.at(best).coor;
        Vector3 A(x[0], x[1], x[2]), c(x[3], x[4], x[5]);
        double worst = 0;
        const Plane3* face = nullptr;
        Vector3 g;
        for (const Plane3& p : planes) {
            Vector3 gp = fp.farPoint(A, p.norm);
            double D = p.value(c) + gp * A;
            if (D > worst) {
                worst = D;
                face = &p;
                g = gp;
            }
        }
        if (worst < 1e-6) {
            const Conform3 back = into.inverse().value;
            out.r = A.length() / s;
            out.o = back(c);
            out.spin = back.spin * Spin3(Vector3(0, 0, 1), A);
            return true;
        }
        const double row[6] = {g.x, g.y, g.z, face->norm.x, face->norm.y, face->norm.z};
        P.cut(row, face->dist);
    }
    return false;
}

bool maxFigureInConvexPolyhedron(const VelPolyhedron& solid, bool halfSpaceOfA, Figure& out, const FarPoint& fp)
{
    Polytope6 P;
    return maxFigureInConvexPolyhedron(solid, halfSpaceOfA, P, out, fp);
}

// A ratio of 0 is a flat figure (a disc); a negative ratio or one that is not a number
// gives sizes of the wrong sign or not numbers, which describe no figure.
bool validRatio(double x) { return std::isfinite(x) && x >= 0; }

Def<Cylinder3> cylinderOf(const Figure& f, double x)
{
    Cylinder3 c;
    c.r = f.r;
    c.h = f.r * x;
    c.spin = f.spin;
    c.o = f.o;
    return Def<Cylinder3>(c);
}

Def<Cone3> coneOf(const Figure& f, double x)
{
    Cone3 c;
    c.r = f.r;
    c.h = f.r * x;
    c.spin = f.spin;
    c.o = f.o;
    return Def<Cone3>(c);
}

Def<Ellipsoid3> spheroidOf(const Figure& f, double x)
{
    Ellipsoid3 e;
    e.a = e.b = f.r;
    e.c = f.r * x;
    e.spin = f.spin;
    e.o = f.o;
    return Def<Ellipsoid3>(e);
}

// The volume over the logarithm t of the ratio (r^3 x, proportional for all three
// shapes). Each keeps the best figure it has seen, and one polytope whose vertex records
// serve all its runs.
class MaxFigureVolume : public Func1::MathFunc1<double, double> {
public:
    explicit MaxFigureVolume(const VelPolyhedron& s) : solid_(s) {}
    double operator()(double t) const override
    {
        double x = std::exp(t);
        Figure f;
        if (!run(x, f))
            return 0;
        double v = f.r * f.r * f.r * x;
        if (v > best) {
            best = v;
            bestRatio = x;
            bestFigure = f;
        }
        return v;
    }
    mutable double best = 0, bestRatio = 0;
    mutable Figure bestFigure;

protected:
    virtual bool run(double x, Figure& f) const = 0;

    const VelPolyhedron& solid_;
    mutable Polytope6 polytope_;
};

class MaxCylinder : public MaxFigureVolume {
public:
    using MaxFigureVolume::MaxFigureVolume;

private:
    bool run(double x, Figure& f) const override
    {
        return maxFigureInConvexPolyhedron(solid_, true, polytope_, f, CylinderFarPoint(x));
    }
};

class MaxCone : public MaxFigureVolume {
public:
    using MaxFigureVolume::MaxFigureVolume;

private:
    bool run(double x, Figure& f) const override
    {
        return maxFigureInConvexPolyhedron(solid_, false, polytope_, f, ConeFarPoint(x));
    }
};

class MaxSpheroid : public MaxFigureVolume {
public:
    using MaxFigureVolume::MaxFigureVolume;

private:
    bool run(double x, Figure& f) const override
    {
        return maxFigureInConvexPolyhedron(solid_, true, polytope_, f, SpheroidFarPoint(x * x - 1));
    }
};

void searchRatios(MaxFigureVolume& v, double a, double b, double c, double d)
{
    double x, fx;
    Func1::maximum(a, b, v, 0.1, x, fx);
    Func1::maximum(c, d, v, 0.1, x, fx);
}

}  // namespace

Def<Cylinder3> maxCylinderInConvexPolyhedron(const VelPolyhedron& solid, double ratio)
{
    Figure f;
    if (!validRatio(ratio) || !maxFigureInConvexPolyhedron(solid, true, f, CylinderFarPoint(ratio)))
        return Def<Cylinder3>();
    return cylinderOf(f, ratio);
}

Def<Cone3> maxConeInConvexPolyhedron(const VelPolyhedron& solid, double ratio)
{
    Figure f;
    if (!validRatio(ratio) || !maxFigureInConvexPolyhedron(solid, false, f, ConeFarPoint(ratio)))
        return Def<Cone3>();
    return coneOf(f, ratio);
}

namespace {

Def<Ellipsoid3> sphereAsSpheroid(const Sphere3& sphere)
{
    Ellipsoid3 e;
    e.a = e.b = e.c = sphere.r;
    e.spin = Spin3::identity();
    e.o = sphere.o;
    return Def<Ellipsoid3>(e);
}

}  // namespace

Def<Ellipsoid3> maxSpheroidInConvexPolyhedron(const VelPolyhedron& solid, double ratio)
{
    // A spheroid of ratio 1 is a sphere, free to turn: the cutting planes would have to
    // shape a whole sphere of axis vectors and run out of cuts before they do. The
    // sphere's own programme gives it exactly.
    if (ratio == 1) {
        const Def<Sphere3> sphere = maxSphereInConvexPolyhedron(solid);
        return sphere ? sphereAsSpheroid(sphere.value) : Def<Ellipsoid3>();
    }
    Figure f;
    if (!validRatio(ratio) || !maxFigureInConvexPolyhedron(solid, true, f, SpheroidFarPoint(ratio * ratio - 1)))
        return Def<Ellipsoid3>();
    return spheroidOf(f, ratio);
}

Def<Cylinder3> maxCylinderInConvexPolyhedron(const VelPolyhedron& solid, FigureProperty prop)
{
    if (prop != Volume)
        return Def<Cylinder3>(Cylinder3(), DefNotOffered);
    if (solid.nFaces < 4)
        return Def<Cylinder3>();
    MaxCylinder v(solid);
    searchRatios(v, -5, 0, 0, 5);
    if (v.best == 0)
        return Def<Cylinder3>();
    return cylinderOf(v.bestFigure, v.bestRatio);
}

Def<Cone3> maxConeInConvexPolyhedron(const VelPolyhedron& solid, FigureProperty prop)
{
    if (prop != Volume)
        return Def<Cone3>(Cone3(), DefNotOffered);
    if (solid.nFaces < 4)
        return Def<Cone3>();
    MaxCone v(solid);
    searchRatios(v, -5, 0, 0, 5);
    if (v.best == 0)
        return Def<Cone3>();
    return coneOf(v.bestFigure, v.bestRatio);
}

Def<Ellipsoid3> maxSpheroidInConvexPolyhedron(const VelPolyhedron& solid, FigureProperty prop)
{
    if (prop != Volume)
        return Def<Ellipsoid3>(Ellipsoid3(), DefNotOffered);
    if (solid.nFaces < 4)
        return Def<Ellipsoid3>();
    MaxSpheroid v(solid);
    searchRatios(v, -5, -0.1, 0.1, 5);
    if (v.best == 0)
        return Def<Ellipsoid3>();
    Def<Sphere3> sphere = maxSphereInConvexPolyhedron(solid);
    if (sphere && std::pow(sphere.value.r, 3) > v.best)
        return sphereAsSpheroid(sphere.value);
    return spheroidOf(v.bestFigure, v.bestRatio);
}

}  // namespace vel
