// Rotation matrices.
#include "FacetMath/Ortho3.h"

#include <cmath>

namespace vel {

// Every element stays at cUnset, so the matrix is no rotation until all nine are assigned, as
// identity() and operator~ do.
Ortho3::Ortho3()
    : m11(cUnset),
      m12(cUnset),
      m13(cUnset),
      m21(cUnset),
      m22(cUnset),
      m23(cUnset),
      m31(cUnset),
      m32(cUnset),
      m33(cUnset)
{
}

Ortho3 Ortho3::identity()
{
    Ortho3 r;
    r.m11 = r.m22 = r.m33 = 1;
    r.m12 = r.m13 = r.m21 = r.m23 = r.m31 = r.m32 = 0;
    return r;
}

// Starts from the identity so that the early return below leaves a complete matrix.
Ortho3::Ortho3(Vector3 axis, double angle) : Ortho3(identity())
{
    double c = std::cos(angle), s = std::sin(angle);
    if ((axis.x == 0 && axis.y == 0 && axis.z == 0) || 1 - c <= 0)
        return;
    axis.normalize(1.0);
    double t = 1 - c, x = axis.x, y = axis.y, z = axis.z;
    // c*I + (1 - c)*a*a^T + s*[a]x (Rodrigues).
    m11 = c + t * x * x;
    // For a quarter turn about z, m12 = -1 and m21 = 1, so (1,0,0) goes to (0,1,0): positive
    // angles turn counterclockwise seen from the tip of the axis.
    m12 = t * x * y - s * z;
    m13 = t * x * z + s * y;
    m21 = t * x * y + s * z;
    m22 = c + t * y * y;
    m23 = t * y * z - s * x;
    m31 = t * x * z - s * y;
    m32 = t * y * z + s * x;
    m33 = c + t * z * z;
}

Ortho3::Ortho3(const Spin3& spin)
{
    Vector3 e1, e2, e3;
    spin.getReper(e1, e2, e3);
    // The three vectors go in as rows, matching Spin3::operator(), which takes their dot products
    // with the point.
    m11 = e1.x, m12 = e1.y, m13 = e1.z;
    m21 = e2.x, m22 = e2.y, m23 = e2.z;
    m31 = e3.x, m32 = e3.y, m33 = e3.z;
}

Ortho3 Ortho3::operator~() const
{
    Ortho3 r;
    // The transpose, which is the inverse only while the rows are orthonormal.
    r.m11 = m11, r.m12 = m21, r.m13 = m31;
    r.m21 = m12, r.m22 = m22, r.m23 = m32;
    r.m31 = m13, r.m32 = m23, r.m33 = m33;
    return r;
}

Vector3 Ortho3::operator()(const Vector3& p) const
{
    return Vector3(m11 * p.x + m12 * p.y + m13 * p.z, m21 * p.x + m22 * p.y + m23 * p.z,
                   m31 * p.x + m32 * p.y + m33 * p.z);
}

// A rotation about the origin keeps the plane's distance from it, so only the normal turns.
Plane3 Ortho3::operator()(const Plane3& p) const { return Plane3((*this)(p.norm), p.dist); }

}  // namespace vel
