// Linear and affine maps of space and their images of planes, spheres and ellipsoids.
#include "FacetMath/Affin3.h"
#include "FacetMath/LinTran3.h"
#include "FacetMath/numeric/EigenSolvers.h"
#include "FacetMath/numeric/SLU.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

LinTran3 rotationOf(const Spin3& spin)
{
    Vector3 e1, e2, e3;
    spin.getReper(e1, e2, e3);
    return LinTran3(e1.x, e1.y, e1.z, e2.x, e2.y, e2.z, e3.x, e3.y, e3.z);
}

LinTran3 diagonal(double a, double b, double c) { return LinTran3(a, 0, 0, 0, b, 0, 0, 0, c); }

// The image of the unit sphere at the origin under m: the ellipsoid whose axes are
// the eigenvectors of m * m^T, in the order the eigen solver returns them.
Ellipsoid3 imageOfUnitSphere(const LinTran3& m, double r)
{
    // The image of the unit sphere under m has the square roots of the eigenvalues of m * m^T as
    // semi-axes: diagonal(2, 3, 1) gives 4, 9, 1 and so 2, 3, 1. The product is symmetric, so only
    // its upper triangle is computed and then mirrored.
    double s[3][3] = {{m.m11 * m.m11 + m.m12 * m.m12 + m.m13 * m.m13, m.m11 * m.m21 + m.m12 * m.m22 + m.m13 * m.m23,
                       m.m11 * m.m31 + m.m12 * m.m32 + m.m13 * m.m33},
                      {0, m.m21 * m.m21 + m.m22 * m.m22 + m.m23 * m.m23, m.m21 * m.m31 + m.m22 * m.m32 + m.m23 * m.m33},
                      {0, 0, m.m31 * m.m31 + m.m32 * m.m32 + m.m33 * m.m33}};
    s[1][0] = s[0][1];
    s[2][0] = s[0][2];
    s[2][1] = s[1][2];
    double v[3][3];
    double d[3];
    double* sRows[3] = {s[0], s[1], s[2]};
    double* vRows[3] = {v[0], v[1], v[2]};
    eigenSym(3, sRows, d, vRows);
    // m * m^T is positive semi-definite; a flattening map may leave an eigenvalue a
    // rounding error below 0, which is a zero semi-axis, not a NaN.
    Ellipsoid3 e;
    // The radius multiplies the semi-axes afterwards, so the eigenvalues are those of the map
    // alone.
    e.a = std::sqrt(std::max(0.0, d[0])) * r;
    e.b = std::sqrt(std::max(0.0, d[1])) * r;
    e.c = std::sqrt(std::max(0.0, d[2])) * r;
    // Eigenvector k is column k of v and belongs to d[k], so the axes must be passed in the order
    // of a, b, c.
    e.spin = Spin3(Vector3(v[0][0], v[1][0], v[2][0]), Vector3(v[0][1], v[1][1], v[2][1]),
                   Vector3(v[0][2], v[1][2], v[2][2]));
    // The centre is not set here; every caller assigns or computes e.o itself.
    return e;
}

}  // namespace

LinTran3::LinTran3()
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

LinTran3::LinTran3(double a11, double a12, double a13, double a21, double a22, double a23, double a31, double a32,
                   double a33)
    : m11(a11), m12(a12), m13(a13), m21(a21), m22(a22), m23(a23), m31(a31), m32(a32), m33(a33)
{
}

LinTran3 LinTran3::identity() { return diagonal(1, 1, 1); }

// The product applies b first and then a, so the order of the arguments matters.
LinTran3 LinTran3::multiply3x3(const LinTran3& a, const LinTran3& b)
{
    return LinTran3(a.m11 * b.m11 + a.m12 * b.m21 + a.m13 * b.m31, a.m11 * b.m12 + a.m12 * b.m22 + a.m13 * b.m32,
                    a.m11 * b.m13 + a.m12 * b.m23 + a.m13 * b.m33, a.m21 * b.m11 + a.m22 * b.m21 + a.m23 * b.m31,
                    a.m21 * b.m12 + a.m22 * b.m22 + a.m23 * b.m32, a.m21 * b.m13 + a.m22 * b.m23 + a.m23 * b.m33,
                    a.m31 * b.m11 + a.m32 * b.m21 + a.m33 * b.m31, a.m31 * b.m12 + a.m32 * b.m22 + a.m33 * b.m32,
                    a.m31 * b.m13 + a.m32 * b.m23 + a.m33 * b.m33);
}

Def<LinTran3> LinTran3::operator~() const
{
    Def<LinTran3> r;
    // Entry j lists the elements of column j of the inverse, top to bottom.
    double* columns[3][3] = {{&r.value.m11, &r.value.m21, &r.value.m31},
                             {&r.value.m12, &r.value.m22, &r.value.m32},
                             {&r.value.m13, &r.value.m23, &r.value.m33}};
    for (int j = 0; j < 3; ++j) {
        // Each pass solves m * x = e, where e is unit vector j; the solution is column j of the
        // inverse. Every row holds three coefficients and its right-hand side.
        SLU3S s{m11, m12, m13, j == 0 ? 1.0 : 0.0, m21, m22, m23, j == 1 ? 1.0 : 0.0,
                m31, m32, m33, j == 2 ? 1.0 : 0.0};
        // A failed elimination returns before the status becomes DefOk. Columns solved earlier may
        // already be in value, so the status must be checked before value is used.
        if (!s.gauss(*columns[j][0], *columns[j][1], *columns[j][2]))
            return r;
    }
    r.status = DefOk;
    return r;
}

Vector3 LinTran3::operator()(const Vector3& p) const
{
    return Vector3(m11 * p.x + m12 * p.y + m13 * p.z, m21 * p.x + m22 * p.y + m23 * p.z,
                   m31 * p.x + m32 * p.y + m33 * p.z);
}

Plane3 LinTran3::operator()(const Plane3& p) const
{
    const LinTran3& m = *this;
    // u and v span the plane, and u % v points along its normal. Mapping these two directions and
    // taking their cross product gives the image's normal without inverting the map.
    Vector3 u = p.norm.perpendicular();
    Vector3 v = p.norm % u;
    Vector3 n = m(u) % m(v);
    // A map that flattens the plane to a line or point gives a zero vector, which cannot be
    // normalized.
    if (n.x != 0 || n.y != 0 || n.z != 0)
        n.normalize(1.0);
    // For a unit normal, -norm * dist lies on the plane, and its image must lie on the new one,
    // which gives this dist. Doubling space takes norm (1, 0, 0), dist -3 to dist -6, so x = 3
    // becomes x = 6.
    return Plane3(n, n * m(p.norm * p.dist));
}

Ellipsoid3 LinTran3::operator()(const Sphere3& s) const
{
    Ellipsoid3 e = imageOfUnitSphere(*this, s.r);
    e.o = (*this)(s.o);
    return e;
}

Ellipsoid3 LinTran3::operator()(const Ellipsoid3& src) const
{
    // Read from right to left: the unit sphere is stretched to the semi-axes, rotated, then
    // mapped, so one matrix describes the whole image.
    LinTran3 l = multiply3x3(*this, multiply3x3(rotationOf(src.spin), diagonal(src.a, src.b, src.c)));
    Ellipsoid3 e = imageOfUnitSphere(l, 1.0);
    e.o = (*this)(src.o);
    return e;
}

Vector3 Affin3::operator()(const Vector3& p) const { return lin(p) + shift; }

Plane3 Affin3::operator()(const Plane3& p) const
{
    Plane3 r = lin(p);
    // Moving the plane x = 6, with dist -6, by 1 along x gives dist -7. The normal is unaffected
    // by a shift.
    r.dist -= r.norm * shift;
    return r;
}

Ellipsoid3 Affin3::operator()(const Sphere3& s) const
{
    Ellipsoid3 e = lin(s);
    e.o += shift;
    return e;
}

Ellipsoid3 Affin3::operator()(const Ellipsoid3& src) const
{
    // This map takes the unit sphere to src, so composing it with the outer map gives the shape in
    // lin and the image of the centre in shift.
    Affin3 own(LinTran3::multiply3x3(rotationOf(src.spin), diagonal(src.a, src.b, src.c)), src.o);
    Affin3 composed = *this * own;
    Ellipsoid3 e = imageOfUnitSphere(composed.lin, 1.0);
    e.o = composed.shift;
    return e;
}

Affin3 Affin3::operator~() const
{
    Def<LinTran3> inv = ~lin;
    // A singular linear part yields a default Affin3, with no status to tell the caller.
    if (inv.status != DefOk)
        return Affin3();
    // Solving q = lin(p) + shift for p gives inv(q) - inv(shift), so the shift itself must go
    // through the inverse.
    return Affin3(inv.value, -inv.value(shift));
}

Affin3 operator*(const Affin3& a, const Affin3& b)
{
    // Applies b first: a.lin(b.lin(p) + b.shift) + a.shift, which is why b's shift passes through
    // a.lin and a's does not.
    return Affin3(LinTran3::multiply3x3(a.lin, b.lin), a.lin(b.shift) + a.shift);
}

}  // namespace vel
