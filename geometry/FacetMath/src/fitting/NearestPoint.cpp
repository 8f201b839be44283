/*
 * Finds the point with the least total deviation from a set of lines, points or planes, under the
 * norm the caller picks. The nearestPoint overloads at the end choose the method: the largest
 * distance goes to the enclosing circle or sphere fits, squares go to a linear system or the
 * centre of mass, and absolute values go to the nearestPointNorm1 searches. The plane search calls
 * the line search in each round, on the planes cut by one of them. Failure is reported through an
 * undefined Def, and output indices are meaningful only when the result is defined.
 */
#include "FacetMath/fitting/NearestPoint.h"

#include <algorithm>
#include <cmath>

#include "FacetMath/CmbArray.h"
#include "FacetMath/VelArray.h"
#include "FacetMath/fitting/EnclosingCircles.h"
#include "FacetMath/fitting/EnclosingSpheres.h"
#include "FacetMath/fitting/Moments.h"
#include "FacetMath/numeric/HMatrix.h"
#include "FacetMath/numeric/LeastSquares.h"
#include "FacetMath/numeric/OrderStatistics.h"
#include "FacetMath/solids/Intersect3.h"
#include "fitting/NotOffered.h"
#include "numeric/HouseholderLeastSquares.h"

namespace vel {

namespace {

// Adds |norm.p + dist| over the lines. This equals the sum of distances only for normals of length
// 1; a longer normal makes its line count for more.
double sumOfValues(const Line2* lines, unsigned n, const Vector2& p)
{
    double s = 0;
    for (unsigned i = 0; i < n; ++i)
        s += std::fabs(lines[i].value(p));
    return s;
}

bool crossing(const Line2& a, const Line2& b, Vector2& p)
{
    // Cramer's rule on the two line equations. The test for 0 is exact, so nearly parallel lines
    // still give a far away crossing, while a line paired with itself gives none; the search in
    // nearestPointNorm1 relies on that to pass over its own line.
    double det = a.norm.x * b.norm.y - a.norm.y * b.norm.x;
    if (det == 0)
        return false;
    p = Vector2((-a.dist * b.norm.y + b.dist * a.norm.y) / det, (-a.norm.x * b.dist + b.norm.x * a.dist) / det);
    return true;
}

Def<Vector2> nearestPointNorm2(const Line2* lines, unsigned n)
{
    // Two unknowns need at least two equations. Parallel lines pass this test and are left for the
    // solver to reject.
    if (n < 2)
        return Def<Vector2>();
    HMatrix<double> a(n, 2);
    CmbArray<double, 80> b(n);
    for (unsigned i = 0; i < n; ++i) {
        a[i][0] = lines[i].norm.x;
        a[i][1] = lines[i].norm.y;
        // Each row states norm.p = -dist. The line x = 3 with normal (1, 0) and dist -3 gives the
        // row (1, 0) with right side 3.
        b[i] = -lines[i].dist;
    }
    double x[2];
    if (!leastSquaresOrtho(a, b.data(), n, x))
        return Def<Vector2>();
    return Def<Vector2>(Vector2(x[0], x[1]));
}

Def<Vector3> nearestPointNorm2(const Plane3* planes, unsigned n)
{
    // One plane fixes one coordinate at most, so three are needed for a point.
    if (n < 3)
        return Def<Vector3>();
    HMatrix<double> a(n, 3);
    CmbArray<double, 80> b(n);
    for (unsigned i = 0; i < n; ++i) {
        a[i][0] = planes[i].norm.x;
        a[i][1] = planes[i].norm.y;
        a[i][2] = planes[i].norm.z;
        b[i] = -planes[i].dist;
    }
    double x[3];
    if (!leastSquaresOrtho(a, b.data(), n, x))
        return Def<Vector3>();
    return Def<Vector3>(Vector3(x[0], x[1], x[2]));
}

Def<Vector3> nearestPointNorm2(const Line3* lines, unsigned n)
{
    if (n < 2)
        return Def<Vector3>();
    // A point p lies on a line when dir x (p - origin) = 0, and each line contributes the three
    // components of that product. Their squares add up to the squared distance times |dir|^2. For
    // dir (0, 0, 1) and origin (2, 3, 0) the rows read 0 = 0, x = 2 and y = 3, so one row may be
    // empty and the system must be solved as a whole.
    HMatrix<double> a(3 * n, 3);
    CmbArray<double, 80> b(3 * n);
    for (unsigned i = 0; i < n; ++i) {
        const Vector3 &u = lines[i].dir, &o = lines[i].origin;
        double* r0 = a[3 * i];
        double* r1 = a[3 * i + 1];
        double* r2 = a[3 * i + 2];
        r0[0] = u.y, r0[1] = -u.x, r0[2] = 0;
        b[3 * i] = u.y * o.x - u.x * o.y;
        r1[0] = u.z, r1[1] = 0, r1[2] = -u.x;
        b[3 * i + 1] = u.z * o.x - u.x * o.z;
        r2[0] = 0, r2[1] = u.z, r2[2] = -u.y;
        b[3 * i + 2] = u.z * o.y - u.y * o.z;
    }
    double x[3];
    if (!leastSquaresHouseholder(a, b.data(), x))
        return Def<Vector3>();
    return Def<Vector3>(Vector3(x[0], x[1], x[2]));
}

}  // namespace

// The L1 optimum of lines lies on a crossing of two lines; the descent moves from
// line to line along which the sum is least.
Def<Vector2> nearestPointNorm1(const Line2* lines, unsigned n, unsigned& first, unsigned& second)
{
    if (n < 2)
        return Def<Vector2>();
    // The walk starts on the line with the largest normal component. Lines with a zero normal can
    // never be the start, and if all are zero there is no result; the plane version depends on
    // this for its placeholder line.
    unsigned c = 0;
    double big = 0;
    for (unsigned i = 0; i < n; ++i) {
        double m = std::max(std::fabs(lines[i].norm.x), std::fabs(lines[i].norm.y));
        if (m > big) {
            big = m;
            c = i;
        }
    }
    if (big == 0)
        return Def<Vector2>();
    CmbArray<bool, 80> visited(n);
    std::fill(visited.data(), visited.data() + n, false);
    Def<Vector2> result;
    // Both branches look for the best crossing on the current line. With few lines every crossing
    // is tried at a cost of n * n per pass; with more, an order statistic finds it without
    // evaluating the sums.
    if (n >= 19) {
        // Crossing parameters, then weights.
        CmbArray<double, 80> tw(2 * n);
        double *t = tw.data(), *w = t + n;
        // A round that goes on moves to a line not yet visited, so after at most n rounds the
        // chosen line must be a visited one and the walk returns.
        for (unsigned step = 0; step <= n; ++step) {
            visited[c] = true;
            const Line2& L = lines[c];
            // The line is parametrised by x or by y so that the division is by the larger
            // component of its normal.
            bool byX = std::fabs(L.norm.x) <= std::fabs(L.norm.y);
            for (unsigned j = 0; j < n; ++j) {
                const Line2& M = lines[j];
                double s, r;
                if (byX) {
                    // Putting y from L into the equation of M leaves s * x + r, which is zero at x
                    // = -r / s and grows with slope |s| on either side.
                    s = M.norm.x - (L.norm.x / L.norm.y) * M.norm.y;
                    r = M.dist - (L.dist / L.norm.y) * M.norm.y;
                } else {
                    s = M.norm.y - (L.norm.y / L.norm.x) * M.norm.x;
                    r = M.dist - (L.dist / L.norm.x) * M.norm.x;
                }
                // Rounding could leave a tiny s for the line against itself; forcing 0 takes away
                // its weight, as for parallel lines, whose value is constant along L.
                if (j == c)
                    s = 0;
                w[j] = std::fabs(s);
                t[j] = s != 0 ? -r / s : 0;
            }
            // A sum of |s| * |x - t| is least at the weighted median of t. For t = 0, 1, 5 with
            // weights 1, 1, 3 that is 5, since it holds more than half of the weight.
            Def<unsigned> k = orderStatistic(t, w, n, 0.5);
            if (!k)
                return Def<Vector2>();
            if (visited[k.value]) {
                double tk = t[k.value];
                // The parameter gives one coordinate and the equation of L gives the other.
                Vector2 p = byX ? Vector2(tk, -(L.norm.x * tk + L.dist) / L.norm.y)
                                : Vector2(-(L.norm.y * tk + L.dist) / L.norm.x, tk);
                first = c;
                second = k.value;
                return Def<Vector2>(p);
            }
            c = k.value;
        }
        return Def<Vector2>();
    }
    // The best value is kept across passes, so a later line replaces the result only with a
    // strictly smaller sum.
    double best = cUnset;
    for (unsigned pass = 0; pass <= n; ++pass) {
        visited[c] = true;
        unsigned choice = n;
        for (unsigned j = 0; j < n; ++j) {
            Vector2 p;
            if (!crossing(lines[c], lines[j], p))
                continue;
            double value = sumOfValues(lines, n, p);
            if (value < best) {
                best = value;
                result = Def<Vector2>(p);
                first = c;
                second = j;
                choice = j;
            }
        }
        // A choice still equal to n means that no crossing on this line improved the sum; the
        // result of an earlier pass then stands, or stays undefined when nothing crossed.
        if (choice == n || visited[choice])
            break;
        c = choice;
    }
    return result;
}

Def<Vector2> nearestPointNorm1(const Vector2* p, unsigned n, double eps)
{
    if (n == 0)
        return Def<Vector2>();
    if (n == 1)
        return Def<Vector2>(p[0]);
    // Every point of the segment between two points has the same sum of distances, so the middle
    // is taken.
    if (n == 2)
        return Def<Vector2>((p[0] + p[1]) / 2);
    Vector2 m = centerOfMass(p, n).value;
    double S = 0;
    for (unsigned i = 0; i < n; ++i)
        S += (p[i] - m).qmod();
    // A coordinate that is not finite, or a spread that overflows, gives a step
    // and a tolerance that are not finite either: no halving would end the descent.
    if (!std::isfinite(S))
        return Def<Vector2>();
    // With no spread all points coincide with their mean, and a step length of 0 could not search
    // anything.
    if (S == 0)
        return Def<Vector2>(m);
    // The first step is a sixteenth of the root mean square distance from the mean. With eps 0 the
    // tolerance is 1e-9 of it, which takes 30 halvings to pass.
    double h = std::sqrt(S / n) * 0.0625;
    const double tol = std::max(h * 1e-9, eps);
    // A is the best point so far, P the trial point, s the step from A to P, and Gprev the unit
    // direction used at the last accepted point.
    Vector2 P = m, A = m, Gprev(0, 0), s(0, 0);
    double B = cUnset;
    // Every accepted point lowers the sum strictly and every halving shortens the step,
    // so the descent ends once the step is below the tolerance.
    for (;;) {
        double D = 0;
        Vector2 G(0, 0);
        // The unit vectors towards the points add up to the direction of steepest descent of the
        // sum. A point equal to P has no direction and adds no distance, so it is passed over.
        for (unsigned i = 0; i < n; ++i) {
            Vector2 d = p[i] - P;
            double len = d.length();
            if (len == 0)
                continue;
            D += len;
            G += d / len;
        }
        double gl = G.length();
        if (gl > 0)
            G /= gl;
        if (D < B) {
            A = P;
            B = D;
            // Mixing in the previous direction damps zigzagging; the sum is then scaled to length
            // h. If the two cancel, s is 0, the next trial repeats A, and the halving branch takes
            // over.
            s = 2 * G + Gprev;
            double sl = s.length();
            if (sl > 0)
                s *= h / sl;
            Gprev = G;
            P = A + s;
        } else {
            if (h < tol)
                break;
            // The step and h shrink together, so the retry goes the same way from A at half the
            // distance.
            s /= 2;
            h /= 2;
            P = A + s;
        }
    }
    return Def<Vector2>(A);
}

Def<Vector3> nearestPointNorm1(const Plane3* planes, unsigned n, unsigned& oi, unsigned& oj, unsigned& ok)
{
    if (n <= 2)
        return Def<Vector3>();
    unsigned a = 0;
    double big = 0;
    for (unsigned i = 0; i < n; ++i) {
        const Vector3& v = planes[i].norm;
        double m = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
        if (m > big) {
            big = m;
            a = i;
        }
    }
    if (big == 0)
        return Def<Vector3>();
    CmbArray<bool, 80> visited(n);
    std::fill(visited.data(), visited.data() + n, false);
    // Line j always stands for plane j, so the indices that come back from the line search can be
    // used on the planes directly.
    CmbArray<Line2, 40> lines(n);
    // Parameters along the line of two planes, then weights.
    CmbArray<double, 80> tw(2 * n);
    double *t = tw.data(), *w = t + n;
    for (unsigned step = 0; step <= n; ++step) {
        visited[a] = true;
        const Vector3& na = planes[a].norm;
        // The coordinate with the largest component in the normal of plane a is eliminated, which
        // keeps the divisor comp(na) away from 0.
        int axis = (std::fabs(na.x) >= std::fabs(na.y) && std::fabs(na.x) >= std::fabs(na.z))
                       ? 0
                       : (std::fabs(na.y) >= std::fabs(na.z) ? 1 : 2);
        auto comp = [axis](const Vector3& v) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); };
        for (unsigned j = 0; j < n; ++j) {
            if (j == a) {
                // Plane a has value 0 everywhere on itself; a zero normal keeps its slot without
                // ever crossing another line.
                lines[j] = Line2(Vector2(0, 0), 0);
                continue;
            }
            // Subtracting C times plane a removes the chosen coordinate without changing the value
            // on plane a. With a = (0, 0, 2), dist -2 and j = (1, 0, 4), dist 0, C is 2 and the
            // line is x + 4, which is the value of j at z = 1.
            double C = comp(planes[j].norm) / comp(na);
            Vector3 r = planes[j].norm - C * na;
            Vector2 keep = axis == 0 ? Vector2(r.y, r.z) : (axis == 1 ? Vector2(r.x, r.z) : Vector2(r.x, r.y));
            lines[j] = Line2(keep, planes[j].dist - C * planes[a].dist);
        }
        unsigned B = 0, W = 0;
        if (!nearestPointNorm1(lines.data(), n, B, W))
            return Def<Vector3>();
        Def<Line3> axisLine = intersectPlanes(planes[B], planes[W]);
        if (!axisLine)
            return Def<Vector3>();
        const Vector3 &u = axisLine.value.dir, &o = axisLine.value.origin;
        for (unsigned j = 0; j < n; ++j) {
            double s = planes[j].norm * u;
            w[j] = std::fabs(s);
            // The value of plane j along the line is s * t plus a constant, zero at minus this
            // quotient. All parameters are mirrored alike and only the index of the median is
            // used, so the sign is left out.
            t[j] = s != 0 ? (planes[j].norm * o + planes[j].dist) / s : 0;
        }
        Def<unsigned> k = orderStatistic(t, w, n, 0.5);
        if (!k)
            return Def<Vector3>();
        // Coming back to a visited plane ends the search, at the latest after n rounds. The answer
        // is the corner of the current three planes, not of plane k.
        if (visited[k.value]) {
            Def<Vector3> p = intersectPlanes(planes[a], planes[B], planes[W]);
            if (p) {
                oi = a;
                oj = B;
                ok = W;
            }
            return p;
        }
        a = k.value;
    }
    return Def<Vector3>();
}

// The status of a failed circle fit is handed on, so the caller sees its reason and not just an
// undefined point.
Def<Vector2> nearestPoint(const Line2* lines, unsigned n, NormType t)
{
    if (t == NormInf) {
        Def<Circle2> c = minCircleAroundLines(lines, n);
        return c ? Def<Vector2>(c.value.o) : Def<Vector2>(Vector2(), c.status);
    }
    if (t == Norm1) {
        unsigned i, j;
        return nearestPointNorm1(lines, n, i, j);
    }
    if (t == Norm2)
        return nearestPointNorm2(lines, n);
    return notOffered<Vector2>();
}

Def<Vector2> nearestPoint(const Vector2* points, unsigned n, NormType t)
{
    if (t == NormInf) {
        Def<Circle2> c = minCircleAroundPoints(points, n);
        return c ? Def<Vector2>(c.value.o) : Def<Vector2>(Vector2(), c.status);
    }
    // With eps 0 the stopping tolerance depends on the spread of the points alone.
    if (t == Norm1)
        return nearestPointNorm1(points, n, 0.0);
    if (t == Norm2)
        return centerOfMass(points, n);
    return notOffered<Vector2>();
}

Def<Vector3> nearestPoint(const Plane3* planes, unsigned n, NormType t)
{
    if (t == NormInf) {
        Def<Sphere3> s = minSphereAroundPlanes(planes, n);
        return s ? Def<Vector3>(s.value.o) : Def<Vector3>(Vector3(), s.status);
    }
    if (t == Norm1) {
        unsigned i, j, k;
        return nearestPointNorm1(planes, n, i, j, k);
    }
    if (t == Norm2)
        return nearestPointNorm2(planes, n);
    return notOffered<Vector3>();
}

Def<Vector3> nearestPoint(const Line3* lines, unsigned n, NormType t)
{
    if (t == NormInf) {
        Def<Sphere3> s = minSphereAroundLines(lines, n);
        return s ? Def<Vector3>(s.value.o) : Def<Vector3>(Vector3(), s.status);
    }
    // Lines in space have no Norm1 method here, so that norm ends in notOffered.
    if (t == Norm2)
        return nearestPointNorm2(lines, n);
    return notOffered<Vector3>();
}

}  // namespace vel
