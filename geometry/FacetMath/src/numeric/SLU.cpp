/*
 * Solves linear systems of two, three and four unknowns by elimination with row pivoting. The
 * four-unknown solver removes its last unknown and passes three rows to solve3, which does the
 * same and passes two to solve2; the removed unknowns are then recovered on the way back. A pivot
 * or reduced determinant of exactly zero gives false, and the outputs are then left unwritten.
 */
#include "FacetMath/numeric/SLU.h"

#include <cmath>

namespace vel {

namespace {

// The 2x2 elimination shared by gauss and sym; a21 is passed separately so that the
// symmetric form can hand in a12 for it.
bool solve2(double a11, double a12, double b1, double a21, double a22, double b2, double& x1, double& x2)
{
    double e, d, c, f;
    // Dividing by the larger first coefficient keeps the multiplier at most 1 in magnitude. For x1
    // + x2 = 3 and 2 x1 + x2 = 5 the second row leads: e = 0.5, d = 0.5, c = 2.5, f = 0.5, so x2 =
    // 1 and x1 = 2.
    if (std::fabs(a11) >= std::fabs(a21)) {
        if (a11 == 0)
            return false;
        e = a12 / a11;
        d = a22 - a21 * e;
        if (d == 0)
            return false;
        c = b1 / a11;
        f = b2 - a21 * c;
    } else {
        e = a22 / a21;
        d = a12 - a11 * e;
        if (d == 0)
            return false;
        c = b2 / a21;
        f = b1 - a11 * c;
    }
    x2 = f / d;
    x1 = c - x2 * e;
    return true;
}

// Eliminates the last unknown of a 3x3 system with the row of the largest coefficient
// of it (ties to the higher row), then solves the reduced 2x2 system.
bool solve3(const double r[3][4], double& x1, double& x2, double& x3)
{
    const double c1 = std::fabs(r[0][2]), c2 = std::fabs(r[1][2]), c3 = std::fabs(r[2][2]);
    unsigned p;
    if (c3 >= c2 && c3 >= c1) {
        // Only this branch needs the zero test: in the other one some coefficient is larger than
        // c3 in magnitude, so the chosen pivot cannot be zero.
        if (r[2][2] == 0)
            return false;
        p = 2;
    } else {
        p = c2 >= c1 ? 1 : 0;
    }
    const double u1 = r[p][0] / r[p][2], u2 = r[p][1] / r[p][2], u3 = r[p][3] / r[p][2];
    double s[2][3];
    for (unsigned i = 0, k = 0; i < 3; ++i) {
        if (i == p)
            continue;
        // Subtracts the scaled pivot row, which cancels the third coefficient, so only two
        // coefficients and the right side are kept.
        s[k][0] = r[i][0] - r[i][2] * u1;
        s[k][1] = r[i][1] - r[i][2] * u2;
        s[k][2] = r[i][3] - r[i][2] * u3;
        ++k;
    }
    double y1, y2;
    if (!solve2(s[0][0], s[0][1], s[0][2], s[1][0], s[1][1], s[1][2], y1, y2))
        return false;
    x1 = y1;
    x2 = y2;
    x3 = u3 - u1 * y1 - u2 * y2;
    return true;
}

}  // namespace

bool SLU2S::gauss(double& x1, double& x2) const { return solve2(a11, a12, b1, a21, a22, b2, x1, x2); }

bool SLU2S::sym(double& x1, double& x2) const { return solve2(a11, a12, b1, a12, a22, b2, x1, x2); }

bool SLU3S::gauss(double& x1, double& x2, double& x3) const
{
    const double r[3][4] = {{a11, a12, a13, b1}, {a21, a22, a23, b2}, {a31, a32, a33, b3}};
    return solve3(r, x1, x2, x3);
}

bool SLU3S::sym(double& x1, double& x2, double& x3) const
{
    // Only the upper triangle is read; a21, a31 and a32 may hold anything.
    const double r[3][4] = {{a11, a12, a13, b1}, {a12, a22, a23, b2}, {a13, a23, a33, b3}};
    return solve3(r, x1, x2, x3);
}

bool SLU4S::gauss(double& x1, double& x2, double& x3, double& x4) const
{
    const double r[4][5] = {
        {a11, a12, a13, a14, b1}, {a21, a22, a23, a24, b2}, {a31, a32, a33, a34, b3}, {a41, a42, a43, a44, b4}};
    const double c1 = std::fabs(a14), c2 = std::fabs(a24), c3 = std::fabs(a34), c4 = std::fabs(a44);
    unsigned p;
    if (c4 >= c3 && c4 >= c2 && c4 >= c1) {
        if (a44 == 0)
            return false;
        p = 3;
    } else if (c3 >= c2 && c3 >= c1) {
        p = 2;
    } else {
        p = c2 >= c1 ? 1 : 0;
    }
    const double u1 = r[p][0] / r[p][3], u2 = r[p][1] / r[p][3], u3 = r[p][2] / r[p][3], u4 = r[p][4] / r[p][3];
    double s[3][4];
    for (unsigned i = 0, k = 0; i < 4; ++i) {
        if (i == p)
            continue;
        s[k][0] = r[i][0] - r[i][3] * u1;
        s[k][1] = r[i][1] - r[i][3] * u2;
        s[k][2] = r[i][2] - r[i][3] * u3;
        s[k][3] = r[i][4] - r[i][3] * u4;
        ++k;
    }
    double y1, y2, y3;
    if (!solve3(s, y1, y2, y3))
        return false;
    x1 = y1;
    x2 = y2;
    x3 = y3;
    // Back substitution into the normalised pivot row, whose own coefficient for x4 is 1.
    x4 = u4 - u1 * y1 - u2 * y2 - u3 * y3;
    return true;
}

}  // namespace vel
