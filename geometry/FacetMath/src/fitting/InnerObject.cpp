#include "FacetMath/fitting/InnerObject.h"

#include <cmath>
#include <vector>

#include "FacetMath/Conform2.h"
#include "FacetMath/Line2.h"
#include "FacetMath/VelPolygon.h"
#include "FacetMath/planar/Extents.h"
#include "fitting/VertexPolytope.h"

namespace vel {

// The unknown is T(p) = (u x - v y + sx, v x + u y + sy), a point (u, v, sx, sy) of a
// polytope; each cut keeps the shape's support point inside the most violated edge.
bool InnerObject::maxInConvexPolygon(const PolygonRef& polygon, Conform2& out) const
{
    Conform2 N;
    std::vector<Line2> lines(polygon.count);
    if (!polygon.unitBoxEdgeLines(N, lines.data()))
        return false;
    VertexPolytope<4> P;
    P.initSimplex(10);
    const bool symmetric = symmetryOrder() >= 2;
    for (int id : P.order()) {
        double* x = P.at(id).coor;
        if (!symmetric)
            x[0] -= 2;
        x[1] -= 2;
        x[2] -= 2;
        x[3] -= 2;
    }
    for (unsigned cuts = 0;; ++cuts) {
        const int best = P.largestLeading(2);
        if (best < 0)
            return false;
        const double u = P.at(best).coor[0], v = P.at(best).coor[1];
        const double sx = P.at(best).coor[2], sy = P.at(best).coor[3];
        if (u == 0 && v == 0)
            return false;  // no direction to ask the shape for
        double worst = 0;
        const Line2* line = nullptr;
        Vector2 q;
        for (const Line2& L : lines) {
            const double a = L.norm.x, b = L.norm.y;
            Vector2 d(a * u + b * v, b * u - a * v), s;
            supportPoint(s, d);
            double value = a * sx + b * sy + L.dist + s * d;
            if (value > worst) {
                worst = value;
                line = &L;
                q = s;
            }
        }
        if (!line || worst < 1e-7) {
            double scale = std::sqrt(u * u + v * v);
            Spin2 spin(std::atan2(v, u), false);
            double len2 = spin.c * spin.c + spin.s * spin.s;
            if (std::fabs(len2 - 1) > 1e-14)
                spin = Spin2::fromCosSin(spin.c / std::sqrt(len2), spin.s / std::sqrt(len2));
            out = Conform2(scale / N.scale, spin, (Vector2(sx, sy) - N.shift) / N.scale);
            return true;
        }
        if (cuts == 1000)
            return false;
        const double a = line->norm.x, b = line->norm.y;
        const double row[4] = {a * q.x + b * q.y, b * q.x - a * q.y, a, b};
        P.cut(row, line->dist);
    }
}

}  // namespace vel
