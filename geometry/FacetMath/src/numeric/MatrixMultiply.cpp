#include "MatrixMultiply.h"

#include "FacetMath/numeric/HMatrix.h"

namespace vel {

namespace {

void multiplyInto(const IMatrix<double>& a, const IMatrix<double>& b, const IMatrix<double>& c)
{
    const unsigned inner = a.nCol();
    for (unsigned i = 0; i < c.nRow(); ++i)
        for (unsigned j = 0; j < c.nCol(); ++j) {
            double s = 0;
            for (unsigned k = inner; k-- > 0;)
                s += a[i][k] * b[k][j];
            c[i][j] = s;
        }
}

}  // namespace

bool multiply(const IMatrix<double>& a, const IMatrix<double>& b, IMatrix<double>& c)
{
    if (a.nRow() == 0 || b.nRow() != a.nCol() || c.nRow() != a.nRow() || c.nCol() != b.nCol())
        return false;
    const double* first = c.firstElement();
    if (first && (first == a.firstElement() || first == b.firstElement())) {
        HMatrix<double> t(c.nRow(), c.nCol());
        multiplyInto(a, b, t);
        for (unsigned i = 0; i < c.nRow(); ++i)
            for (unsigned j = 0; j < c.nCol(); ++j)
                c[i][j] = t[i][j];
    } else {
        multiplyInto(a, b, c);
    }
    return true;
}

}  // namespace vel
