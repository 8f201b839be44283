// Matrix product used inside the library (norms, fits).
#pragma once

#include "FacetMath/numeric/IMatrix.h"

namespace vel {

// c = a * b; false unless b has as many rows as a has columns, c has a's rows and b's
// columns and a has at least one row. c may share storage with a or b.
bool multiply(const IMatrix<double>& a, const IMatrix<double>& b, IMatrix<double>& c);

}  // namespace vel
