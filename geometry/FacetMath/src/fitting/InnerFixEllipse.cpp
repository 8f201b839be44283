/*
 * Support point of an origin-centred ellipse; a zero direction yields the origin instead of a
 * division by zero.
 */
#include "FacetMath/fitting/InnerFixEllipse.h"

#include <cmath>

namespace vel {

Vector2& InnerFixEllipse::supportPoint(Vector2& out, const Vector2& d) const
{
    double len = std::sqrt((a * d.x) * (a * d.x) + (b * d.y) * (b * d.y));
    out = len > 0 ? Vector2(a * a * d.x, b * b * d.y) / len : Vector2(0, 0);
    return out;
}

}  // namespace vel
