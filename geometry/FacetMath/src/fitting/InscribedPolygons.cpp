/*
 * Fits a rectangle, rhombus or parallelogram into a convex polygon by searching for the affine map
 * of a unit figure. The candidate maps form a polytope: an objective picks a point of it, the
 * figure corner farthest outside an edge line adds a cut, and both steps repeat until the corners
 * fit. The map is then taken back to the polygon's own scale and applied to the unit corners.
 * Triangles and quadrilaterals are instead chosen by trying the polygon's own vertices.
 */
#include "FacetMath/fitting/InscribedPolygons.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "FacetMath/planar/Extents.h"
#include "FacetMath/Conform2.h"
#include "FacetMath/Line2.h"
#include "FacetMath/VelPolygon.h"
#include "fitting/VertexPolytope.h"

namespace vel {

namespace {

using Polytope6 = VertexPolytope<6>;

// An objective: the best value over the polytope, its point (six map coordinates
// a, b, c, d, e, f) into best; false when no positive value was found.
using Objective = bool (*)(const Polytope6& P, double* best);

// Walks every edge once (from its lower id) with q the start and r the end.
template <class F>
void forEachEdge(const Polytope6& P, F f)
{
    for (int u : P.order()) {
        const auto& v = P.at(u);
        for (unsigned k = 0; k < 6; ++k)
            if (u < v.nb[k])
                f(v.coor, P.at(v.nb[k]).coor);
    }
}

void along(const double* q, const double* r, double s, double* out)
{
    for (int k = 0; k < 6; ++k)
        out[k] = q[k] + s * (r[k] - q[k]);
}

// Parallelogram: the area factor a e - d b.
bool maxDeterminantOnPolytope(const Polytope6& P, double* best)
{
    double top = 0;
    auto test = [&](const double* x) {
        double v = x[0] * x[4] - x[3] * x[1];
        if (v > top) {
            top = v;
            std::copy(x, x + 6, best);
        }
    };
    for (int u : P.order())
        test(P.at(u).coor);
    // Along an edge the determinant is quadratic in s with leading factor g; when g is 0 it is
    // linear and the ends, already tested, suffice. From (a, e) = (1, 0) to (0, 1) with b = d = 0,
    // g = -1 and s = 0.5 give 0.25, while both ends give 0.
    forEachEdge(P, [&](const double* q, const double* r) {
        double da = r[0] - q[0], db = r[1] - q[1], dd = r[3] - q[3], de = r[4] - q[4];
        double g = de * da - dd * db;
        if (g == 0)
            return;
        double s = (q[1] * dd + q[3] * db - q[4] * da - q[0] * de) / (2 * g);
        if (s < 0 || s > 1)
            return;
        double x[6];
        along(q, r, s, x);
        test(x);
    });
    return top > 0;
}

// Rectangle and rhombus: points where the columns (a, d) and (b, e) are orthogonal,
// rated by the product or the sum of their squared lengths.
template <bool BySum>
bool maxOrthogonalOnPolytope(const Polytope6& P, double* best)
{
    double top = 0;
    auto test = [&](const double* q, const double* r, double s) {
        if (s < 0 || s > 1)
            return;
        double x[6];
        along(q, r, s, x);
        double c1 = x[0] * x[0] + x[3] * x[3], c2 = x[1] * x[1] + x[4] * x[4];
        double v = BySum ? c1 + c2 : c1 * c2;
        if (v > top) {
            top = v;
            std::copy(x, x + 6, best);
        }
    };
    forEachEdge(P, [&](const double* q, const double* r) {
        double da = r[0] - q[0], db = r[1] - q[1], dd = r[3] - q[3], de = r[4] - q[4];
        double a = q[0], b = q[1], d = q[3], e = q[4];
        // Along the edge a b + d e equals m s^2 + o s + t, and its roots are the points with
        // orthogonal columns.
        double m = de * dd + db * da, o = b * da + a * db + d * de + e * dd, t = e * d + b * a;
        // With m this small against o the quotient o / m would be huge, so the equation is solved
        // as linear instead.
        if (std::fabs(m) > 1e-8 * std::fabs(o)) {
            double tp = t / m, op = o / m;
            if (tp != 0) {
                double h = -op / 2, disc = h * h - tp;
                if (disc < 0)
                    return;
                // Taking the root of larger size first keeps h and the square root from
                // cancelling; the other follows from the product of the roots. For op = -1 and tp
                // = 0.1875, h = 0.5 and disc = 0.0625 give 0.75, then 0.25. A nonzero tp keeps s1
                // from being 0.
                double s1 = h > 0 ? h + std::sqrt(disc) : h - std::sqrt(disc);
                test(q, r, s1);
                test(q, r, tp / s1);
            } else {
                test(q, r, -op);
                test(q, r, 0);
            }
        } else if (o != 0) {
            test(q, r, -t / o);
        }
    });
    return top > 0;
}

bool maxOrthogonalByProduct(const Polytope6& P, double* best) { return maxOrthogonalOnPolytope<false>(P, best); }

bool maxOrthogonalBySum(const Polytope6& P, double* best) { return maxOrthogonalOnPolytope<true>(P, best); }

// Cutting-plane search for the affine map that keeps the figure inside the polygon.
bool maxAffineFigureInConvexPolygon(const Vector2* figure, unsigned count, const PolygonRef& poly, Polytope6& P,
                                    double* map, Objective objective)
{
    Conform2 N;
    std::vector<Line2> lines(poly.count);
    if (!poly.unitBoxEdgeLines(N, lines.data()))
        return false;
    double m[6];
    for (unsigned cuts = 0;; ++cuts) {
        if (!objective(P, m))
            return false;
        if (count == 0)
            break;
        double worst = 0;
        const Line2* line = nullptr;
        Vector2 at;
        for (unsigned i = 0; i < count; ++i) {
            const Vector2& p = figure[i];
            Vector2 img(m[0] * p.x + m[1] * p.y + m[2], m[3] * p.x + m[4] * p.y + m[5]);
            for (const Line2& L : lines) {
                double v = L.value(img);
                if (v > worst) {
                    worst = v;
                    line = &L;
                    at = p;
                }
            }
        }
        // The lines are in unit-box scale, so this tolerance does not depend on the polygon's
        // size; a corner may end up outside by less than that.
        if (!line || worst < 1e-5)
            break;
        if (cuts == 1000)
            return false;
        // The line's value at the mapped corner, written as a linear form in the six coordinates.
        // Corner (0.5, 0.5), normal (1, 0) and dist -1 demand 0.5 a + 0.5 b + c <= 1.
        const double a = line->norm.x, b = line->norm.y;
        double row[6] = {at.x * a, at.y * a, a, at.x * b, at.y * b, b};
        P.cut(row, line->dist);
    }
    // Undoes the scale and shift of N and reorders: m runs a, b, c, d, e, f, while map holds the
    // four linear terms first and the two shifts last.
    const double s = N.scale;
    map[0] = m[0] / s;
    map[1] = m[1] / s;
    map[2] = m[3] / s;
    map[3] = m[4] / s;
    map[4] = (m[2] - N.shift.x) / s;
    map[5] = (m[5] - N.shift.y) / s;
    return true;
}

// out is input as well: it first holds the unit corners, then their images. After a failed search
// the unit corners are still in it, so only a true result makes it usable.
bool affineFigure(const PolygonRef& poly, Vector2* out, const Vector2* unit, bool orthogonalCut, Objective objective)
{
    for (int k = 0; k < 4; ++k)
        out[k] = unit[k];
    Polytope6 P;
    P.initSimplex(14);
    // One offset for all vertices merely moves the simplex, so its edges stay valid; it has to
    // happen before any cut is made.
    for (int id : P.order())
        for (int k = 2; k < 6; ++k)
            P.at(id).coor[k] -= 2;
    if (orthogonalCut) {
        const double row[6] = {1, 0, 0, 0, -1, 0};
        P.cut(row, 0);
    }
    double map[6];
    if (!maxAffineFigureInConvexPolygon(out, 4, poly, P, map, objective))
        return false;
    for (int k = 0; k < 4; ++k) {
        Vector2 p = out[k];
        out[k] = Vector2(map[0] * p.x + map[1] * p.y + map[4], map[2] * p.x + map[3] * p.y + map[5]);
    }
    return true;
}

// Corners lie half a unit from the axes, so the columns of the map are full side vectors and the
// product of their lengths is the rectangle's area.
const Vector2 cUnitRectangle[4] = {{0.5, 0.5}, {-0.5, 0.5}, {-0.5, -0.5}, {0.5, -0.5}};
const Vector2 cUnitRhombus[4] = {{0.5, 0}, {0, 0.5}, {-0.5, 0}, {0, -0.5}};
const Vector2 cUnitParallelogram[4] = {{0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}, {-0.5, -0.5}};

// The rhombus's columns are its diagonals: area |col1| |col2| / 2, perimeter
// 2 sqrt(|col1|^2 + |col2|^2).
bool maxRhombusByArea(const PolygonRef& poly, Vector2* out)
{
    return affineFigure(poly, out, cUnitRhombus, true, maxOrthogonalByProduct);
}

bool maxRhombusByPerimeter(const PolygonRef& poly, Vector2* out)
{
    return affineFigure(poly, out, cUnitRhombus, true, maxOrthogonalBySum);
}

}  // namespace

bool maxRectangleInConvexPolygon(const PolygonRef& poly, Vector2* out, FigureProperty prop)
{
    if (prop != Area)
        return false;
    return affineFigure(poly, out, cUnitRectangle, true, maxOrthogonalByProduct);
}

bool maxRhombusInConvexPolygon(const PolygonRef& poly, Vector2* out, FigureProperty prop)
{
    if (prop == Perimeter)
        return maxRhombusByPerimeter(poly, out);
    if (prop == Area)
        return maxRhombusByArea(poly, out);
    return false;
}

// Sides may meet at any angle, so no orthogonality is asked for; the determinant is the area
// itself because the unit square has area 1.
bool maxParallelogramInConvexPolygon(const PolygonRef& poly, Vector2* out, FigureProperty prop)
{
    if (prop != Area)
        return false;
    return affineFigure(poly, out, cUnitParallelogram, false, maxDeterminantOnPolytope);
}

bool maxTriangleInConvexPolygon(const PolygonRef& poly, Vector2* out, FigureProperty prop)
{
    const unsigned n = poly.count;
    if (prop != Area || n < 3)
        return false;
    // Area is linear in each corner while the others stay put, so a largest triangle exists among
    // the polygon's vertices and every triple is tried, with effort growing as n cubed. The value
    // is twice the signed area, so vertices must run counter-clockwise: (0, 0), (4, 0), (0, 3)
    // give 12.
    unsigned bi = 0, bj = 1, bk = 2;
    double best = cross(poly[1] - poly[0], poly[2] - poly[1]);
    for (unsigned i = 0; i < n; ++i)
        for (unsigned j = i + 1; j < n; ++j)
            for (unsigned k = j + 1; k < n; ++k) {
                double v = cross(poly[j] - poly[i], poly[k] - poly[j]);
                if (v > best)
                    best = v, bi = i, bj = j, bk = k;
            }
    out[0] = poly[bi];
    out[1] = poly[bj];
    out[2] = poly[bk];
    return true;
}

bool maxQuadInConvexPolygon(const PolygonRef& poly, Vector2* out, FigureProperty prop)
{
    const unsigned n = poly.count;
    if (prop != Area || n < 4)
        return false;
    // Twice the signed area, as triangles i j k and i k l; a counter-clockwise unit square gives 1
    // + 1 = 2.
    auto area2 = [&](unsigned i, unsigned j, unsigned k, unsigned l) {
        return cross(poly[j] - poly[i], poly[k] - poly[j]) + cross(poly[k] - poly[i], poly[l] - poly[k]);
    };
    unsigned b[4] = {0, 1, 2, 3};
    double best = area2(0, 1, 2, 3);
    for (unsigned i = 0; i < n; ++i)
        for (unsigned j = i + 1; j < n; ++j)
            for (unsigned k = j + 1; k < n; ++k)
                for (unsigned l = k + 1; l < n; ++l) {
                    double v = area2(i, j, k, l);
                    if (v > best)
                        best = v, b[0] = i, b[1] = j, b[2] = k, b[3] = l;
                }
    for (int m = 0; m < 4; ++m)
        out[m] = poly[b[m]];
    return true;
}

}  // namespace vel
