// Exchange steps over spheres given as (centre, radius), shared by the largest sphere
// inside faces and the smallest sphere around planes.
#pragma once

#include <cmath>

#include "FacetMath/Vector3.h"

namespace vel {

// Direction in (centre, radius) space.
struct V4 {
    Vector3 v;
    double w;
};

// After the step along edge F reached a new plane, whose value changes by V[k] along
// edge k: the other three edges lose their share along F, so that they keep the sphere
// on that plane, and are scaled back to unit length.
inline void pivotEdges(V4 (&Z)[4], const double (&V)[4], int F)
{
    for (int k = 0; k < 4; ++k) {
        if (k == F)
            continue;
        double f = V[k] / V[F];
        V4 z{Z[k].v - f * Z[F].v, Z[k].w - f * Z[F].w};
        double len = std::sqrt(z.v.qmod() + z.w * z.w);
        Z[k] = V4{z.v / len, z.w / len};
    }
}

}  // namespace vel
