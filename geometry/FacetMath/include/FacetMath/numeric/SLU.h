// Fixed-size linear systems of 2, 3 and 4 unknowns stored as their augmented
// matrix, row after row: the coefficients of x1 ... xn, then the right-hand side.
// Callers fill the block directly and call a const solver; a false result means an
// exactly zero pivot, and the outputs are then left untouched.
#pragma once

#include "FacetMath/Export.h"

namespace vel {

struct FACETMATH_API SLU2S {
    double a11, a12, b1;
    double a21, a22, b2;

    bool gauss(double& x1, double& x2) const;
    // Takes the block as symmetric: a21 is not read, a12 stands for it.
    bool sym(double& x1, double& x2) const;
};

struct FACETMATH_API SLU3S {
    double a11, a12, a13, b1;
    double a21, a22, a23, b2;
    double a31, a32, a33, b3;

    bool gauss(double& x1, double& x2, double& x3) const;
    // Reads only the upper triangle and the right-hand side.
    bool sym(double& x1, double& x2, double& x3) const;
};

struct FACETMATH_API SLU4S {
    double a11, a12, a13, a14, b1;
    double a21, a22, a23, a24, b2;
    double a31, a32, a33, a34, b3;
    double a41, a42, a43, a44, b4;

    bool gauss(double& x1, double& x2, double& x3, double& x4) const;
};

}  // namespace vel
