// Circles and spheres by least squares, the L1 circle, and round figures of areas
// and solids.
#include <cmath>

#include "FacetMath/CmbArray.h"
#include "FacetMath/VelArray.h"
#include "FacetMath/fitting/Fitting.h"
#include "FacetMath/fitting/Moments.h"
#include "FacetMath/numeric/HMatrix.h"
#include "FacetMath/numeric/LeastSquares.h"
#include "FacetMath/numeric/Polynomials.h"
#include "FacetMath/planar/Constructions.h"
#include "fitting/MomentFigures.h"
#include "fitting/NotOffered.h"

namespace vel {

namespace {

// Any index other than 0 gives the last coordinate, so callers must keep i below the dimension;
// these overloads let one template serve circles and spheres.
inline double& at(Vector2& v, unsigned i) { return i == 0 ? v.x : v.y; }
inline double at(const Vector2& v, unsigned i) { return i == 0 ? v.x : v.y; }
inline double& at(Vector3& v, unsigned i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
inline double at(const Vector3& v, unsigned i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

template <class V>
constexpr unsigned dimensionOf()
{
    // Holds only while the vector types consist of nothing but double coordinates: 16 bytes give 2
    // and 24 give 3.
    return sizeof(V) / sizeof(double);
}

template <class V>
V zeroVector()
{
    V v;
    for (unsigned i = 0; i < dimensionOf<V>(); ++i)
        at(v, i) = 0;
    return v;
}

// Centre and radius of a circle or sphere; ok false when the solver fails.
template <class V>
struct Round {
    V o;
    double r = cUnset;
    bool ok = false;
};

// Algebraic fit: |p|^2 = 2 c.p + const, solved about the means.
template <class V>
Round<V> algebraicFit(const V* p, unsigned n)
{
    constexpr unsigned D = dimensionOf<V>();
    Round<V> out;
    // The centre has D coordinates and the radius is one more unknown, so a circle needs 3 points
    // and a sphere 4.
    if (n <= D)
        return out;
    V mean = zeroVector<V>();
    double s = 0;
    for (unsigned i = 0; i < n; ++i) {
        mean += p[i];
        s += p[i].qmod();
    }
    mean /= double(n);
    s /= n;
    HMatrix<double> a(n, D);
    CmbArray<double, 80> b(n);
    for (unsigned i = 0; i < n; ++i) {
        // Taking the coordinates and the squares relative to their means removes the constant
        // term, leaving D unknowns that equal twice the centre.
        for (unsigned k = 0; k < D; ++k)
            a[i][k] = at(p[i], k) - at(mean, k);
        b[i] = p[i].qmod() - s;
    }
    double x[3];
    VelArray<double> work;
    work.reserve(80, false);
    if (!leastSquaresOrtho(a, b.data(), n, x, work))
        return out;
    for (unsigned k = 0; k < D; ++k)
        at(out.o, k) = x[k] / 2;
    // This is the root of the mean squared distance from the centre to the points. For (1, 0),
    // (-1, 0) and (0, 1) the mean is (0, 1/3), s is 1 and the centre comes out as (0, 0), so r =
    // sqrt(0 + 1 - 0) = 1.
    out.r = std::sqrt(out.o.qmod() + s - 2 * (mean * out.o));
    out.ok = true;
    return out;
}

// Gauss-Newton on the distances from the algebraic start.
template <class V>
Round<V> geometricFit(const V* p, unsigned n)
{
    constexpr unsigned D = dimensionOf<V>();
    Round<V> cur = algebraicFit(p, n);
    // A failed start is returned as it is, with ok still false.
    if (!cur.ok || cur.r == 0)
        return cur;
    HMatrix<double> a(n, D + 1);
    CmbArray<double, 80> b(n);
    VelArray<double> work;
    work.reserve(80, false);
    for (unsigned step = 0; step < 15; ++step) {
        for (unsigned i = 0; i < n; ++i) {
            // The distance to p[i] is linearised along the unit vector u from the point to the
            // current centre, giving the row u.c - r = u.p for the new centre and radius
            // themselves, not for corrections. With the centre at (0, 0) and p = (2, 0) the row is
            // (-1, 0, -1) with right side -2, which r = 2 meets.
            V u = cur.o - p[i];
            double len = u.length();
            // A point exactly at the centre keeps u = 0, which avoids dividing by 0.
            if (len > 0)
                u /= len;
            for (unsigned k = 0; k < D; ++k)
                a[i][k] = at(u, k);
            a[i][D] = -1;
            b[i] = u * p[i];
        }
        double x[4];
        // A failure here discards the algebraic start too, so the caller gets no circle at all.
        if (!leastSquaresOrtho(a, b.data(), n, x, work))
            return Round<V>();
        Round<V> next;
        for (unsigned k = 0; k < D; ++k)
            at(next.o, k) = x[k];
        next.r = x[D];
        next.ok = true;
        // Stops once the centre moves by less than 1e-8 of the radius; both sides are squared.
        // After 15 steps the last estimate is returned even if this was never met.
        bool converged = next.r * next.r * 1e-16 > (next.o - cur.o).qmod();
        cur = next;
        if (converged)
            break;
    }
    return cur;
}

}  // namespace

Def<Circle2> approximateCircleNorm2Fast(const Vector2* points, unsigned n)
{
    Round<Vector2> c = algebraicFit(points, n);
    if (!c.ok)
        return Def<Circle2>();
    return Def<Circle2>(Circle2(c.o, c.r));
}

Def<Circle2> approximateCircleNorm1(const Vector2* p, unsigned n, unsigned& i, unsigned& j, unsigned& k)
{
    Def<Circle2> result;
    if (n <= 2)
        return result;
    // Only circles through three of the points are candidates, and each is measured against all
    // points, so the cost grows as n^4: 10 points mean 120 circles with 10 distances each. Triples
    // without a circle are passed over, ties keep the earlier triple, and i, j, k are written only
    // together with a result.
    double best = cUnset;
    for (unsigned a = 0; a < n; ++a)
        for (unsigned b = a + 1; b < n; ++b)
            for (unsigned c = b + 1; c < n; ++c) {
                Def<Circle2> circle = circleBy3Points(p[a], p[b], p[c]);
                if (!circle)
                    continue;
                double value = 0;
                for (unsigned m = 0; m < n; ++m)
                    value += std::fabs((p[m] - circle.value.o).length() - circle.value.r);
                if (value < best) {
                    best = value;
                    result = circle;
                    i = a;
                    j = b;
                    k = c;
                }
            }
    return result;
}

Def<Circle2> approximateCircle(const Vector2* points, unsigned n, NormType t)
{
    if (t == Norm1) {
        unsigned i, j, k;
        return approximateCircleNorm1(points, n, i, j, k);
    }
    if (t == Norm2) {
        Round<Vector2> c = geometricFit(points, n);
        if (!c.ok)
            return Def<Circle2>();
        return Def<Circle2>(Circle2(c.o, c.r));
    }
    return notOffered<Circle2>();
}

Def<Circle2> approximateCircle(const PolygonRef& polygon)
{
    Def<Vector2> c = centerOfMass(polygon);
    if (!c)
        return Def<Circle2>();
    // The circle has the area of the polygon and its centre of mass. The absolute value makes the
    // orientation of the outline irrelevant; a square of side 2 gives sqrt(4 / pi), about 1.128.
    double area = doubleSignedArea(polygon.points, polygon.count) / 2;
    return Def<Circle2>(Circle2(c.value, std::sqrt(std::fabs(area) / M_PI)));
}

Def<Ellipse2> approximateEllipse(const PolygonRef& polygon)
{
    // The figure is built from the second moments about the centre, so without a moment there is
    // none; the rectangle below works the same way.
    Def<Moment2> m = momentAboutCenter2(polygon);
    if (!m)
        return Def<Ellipse2>();
    return Def<Ellipse2>(makeEllipseByMoment(m.value));
}

Def<Rectangle2> approximateRectangle(const PolygonRef& polygon)
{
    Def<Moment2> m = momentAboutCenter2(polygon);
    if (!m)
        return Def<Rectangle2>();
    return Def<Rectangle2>(makeRectangleByMoment(m.value));
}

Def<Sphere3> approximateSphere(const Vector3* points, unsigned n, NormType t)
{
    // Only least squares is available for spheres, so every other norm is answered before the
    // points are looked at.
    if (t != Norm2)
        return notOffered<Sphere3>();
    Round<Vector3> s = geometricFit(points, n);
    if (!s.ok)
        return Def<Sphere3>();
    return Def<Sphere3>(Sphere3(s.o, s.r));
}

Def<Sphere3> approximateSphere(const VelPolyhedron& polyhedron)
{
    Def<Vector3> c = polyhedron.centerOfMass();
    if (!c)
        return Def<Sphere3>();
    // Solves volume = 4/3 pi r^3 for r^3; a volume of 36 pi gives 27 and so r = 3. The root is
    // taken of a positive number and the sign of the volume is carried over to r.
    double a = polyhedron.volume() * 0.75 / M_PI;
    double r = a > 0 ? root3(a) : (a < 0 ? -root3(-a) : 0.0);
    return Def<Sphere3>(Sphere3(c.value, r));
}

Def<Ellipsoid3> approximateEllipsoid(const VelPolyhedron& polyhedron)
{
    Def<Moment3> m = momentAboutCenter2(polyhedron);
    if (!m)
        return Def<Ellipsoid3>();
    // The builder's result is returned directly, as for the parallelepiped below, whereas the
    // plane figures are wrapped in a Def here.
    return makeEllipsoidByMoment(m.value);
}

Def<Parallelepiped3> approximateParallelepiped(const VelPolyhedron& polyhedron)
{
    Def<Moment3> m = momentAboutCenter2(polyhedron);
    if (!m)
        return Def<Parallelepiped3>();
    return makeParallelepipedByMoment(m.value);
}

}  // namespace vel
