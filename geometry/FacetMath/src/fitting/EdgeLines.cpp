// Edge lines of a polygon, and the normalisation into the unit box that the cutting-plane
// searches in the plane share.
#include <algorithm>
#include <cmath>
#include <vector>

#include "FacetMath/Conform2.h"
#include "FacetMath/Line2.h"
#include "FacetMath/VelPolygon.h"
#include "FacetMath/planar/Extents.h"

namespace vel {

bool PolygonRef::edgeLines(Line2* out) const
{
    const unsigned n = count;
    for (unsigned i = 0; i < n; ++i) {
        const Vector2& p = points[i];
        const Vector2& q = points[i + 1 == n ? 0 : i + 1];
        Vector2 d = q - p;
        double len2 = d.qmod();
        if (len2 == 0)
            return false;
        Vector2 nrm = Vector2(d.y, -d.x) / std::sqrt(len2);
        // Rounding can make the two products differ in their last bits, so the larger one sets the
        // offset and neither end of the edge comes out positive. For the edge (0,0)-(2,0) the
        // normal is (0,-1) and the offset 0.
        out[i] = Line2(nrm, -std::max(nrm * p, nrm * q));
    }
    return true;
}

bool PolygonRef::unitBoxEdgeLines(Conform2& N, Line2* lines) const
{
    Def<Segment2> dim = dimensions(points, count);
    if (!dim)
        return false;
    double w = dim.value.b.x - dim.value.a.x, hgt = dim.value.b.y - dim.value.a.y;
    double area = doubleSignedArea(points, count) / 2;
    if (w * 1e-9 * hgt > area)
        return false;  // thin or clockwise
    double e = std::max(w, hgt);
    if (e == 0)
        return false;
    // A box from (0,0) to (4,2) has e = 4, so the shift is (-0.5,-0.25) and the image spans
    // [-0.5,0.5] x [-0.25,0.25]. N is already set when a zero-length edge then makes the call
    // fail.
    N = Conform2(1 / e, Spin2::fromCosSin(1, 0),
                 Vector2(-(dim.value.a.x + dim.value.b.x) / (2 * e), -(dim.value.a.y + dim.value.b.y) / (2 * e)));
    std::vector<Vector2> image(count);
    for (unsigned i = 0; i < count; ++i)
        image[i] = N(points[i]);
    return PolygonRef(image.data(), count).edgeLines(lines);
}

}  // namespace vel
