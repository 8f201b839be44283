// Inverse of a space similarity, kept with the numeric kernel because the extremal
// figures in space map their results back through it.
#include "FacetMath/Conform3.h"

namespace vel {

Def<Conform3> Conform3::inverse() const
{
    Def<Conform3> res;
    if (scale == 0)
        return res;
    // (-w, x, y, z) is the negated conjugate: the same inverse rotation.
    Spin3 inv;
    inv.w = -spin.w;
    inv.x = spin.x;
    inv.y = spin.y;
    inv.z = spin.z;
    const double k = 1 / scale;
    Vector3 u, v, t;
    inv.getReper(u, v, t);
    res.value.spin = inv;
    res.value.scale = k;
    res.value.shift = Vector3(-k * (u * shift), -k * (v * shift), -k * (t * shift));
    res.status = DefOk;
    return res;
}

}  // namespace vel
