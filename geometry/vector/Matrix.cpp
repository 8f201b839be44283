/*
 * Builds 3x3 matrices and computes their products, cofactors and determinant, mostly by operating
 * on whole rows. A vector is multiplied as a column on the right, so in a product the right-hand
 * matrix acts first.
 */
#include "Matrix.h"

#include "Spin.h"

MATRIX::MATRIX() {}

MATRIX::MATRIX(const MATRIX& m) : row{m.row[0], m.row[1], m.row[2]} {}

MATRIX::MATRIX(const VECTOR& r0, const VECTOR& r1, const VECTOR& r2) : row{r0, r1, r2} {}

MATRIX::MATRIX(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21,
               double m22)
    : row{VECTOR(m00, m01, m02), VECTOR(m10, m11, m12), VECTOR(m20, m21, m22)}
{
}

// Gives a pure rotation only for a unit quaternion; any other length scales the matrix by its
// square. With s = z = 0.7071 and x = y = 0 the rows are (0, -1, 0), (1, 0, 0), (0, 0, 1), a
// quarter turn from the x axis to the y axis.
MATRIX::MATRIX(const SPIN& q)
{
    const double s = q.s, x = q.x, y = q.y, z = q.z;
    row[0] = VECTOR(s * s + x * x - y * y - z * z, 2 * (x * y - s * z), 2 * (x * z + s * y));
    row[1] = VECTOR(2 * (x * y + s * z), s * s - x * x + y * y - z * z, 2 * (y * z - s * x));
    row[2] = VECTOR(2 * (x * z - s * y), 2 * (y * z + s * x), s * s - x * x - y * y + z * z);
}

// Each row is the cross product of the other two, taken in cyclic order to get the signs right.
// The transpose of the result divided by a non-zero determinant is the inverse.
MATRIX MATRIX::comp() const { return MATRIX(row[1] & row[2], row[2] & row[0], row[0] & row[1]); }

MATRIX operator*(double k, const MATRIX& m) { return MATRIX(m.row[0] * k, m.row[1] * k, m.row[2] * k); }

double det(const MATRIX& m)
{
    const VECTOR& a = m.row[0];
    const VECTOR& b = m.row[1];
    const VECTOR& c = m.row[2];
    return a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
}

VECTOR operator|(const MATRIX& m, const VECTOR& v) { return VECTOR(m.row[0] | v, m.row[1] | v, m.row[2] | v); }

MATRIX operator|(const MATRIX& a, const MATRIX& b)
{
    MATRIX r;
    // Row i of the product is the sum of b's rows weighted by the entries of a's row i.
    for (int i = 0; i < 3; ++i)
        r.row[i] = b.row[0] * a.row[i].x + b.row[1] * a.row[i].y + b.row[2] * a.row[i].z;
    return r;
}

const MATRIX& getZeroMatrix()
{
    // Built on the first call, so it can be used while objects in other sources are still being
    // initialised.
    static const MATRIX zero(0, 0, 0, 0, 0, 0, 0, 0, 0);
    return zero;
}
