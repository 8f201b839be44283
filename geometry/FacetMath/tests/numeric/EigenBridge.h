// Moves matrices between the library's row tables and Eigen, the reference the
// numeric tests compare against.
#pragma once

#include "FacetMath/numeric/HMatrix.h"

#include <Eigen/Dense>

#include <random>

namespace numeric_test {

inline void fill(const vel::IMatrix<double>& to, const Eigen::MatrixXd& from)
{
    for (unsigned r = 0; r < to.nRow(); ++r)
        for (unsigned c = 0; c < to.nCol(); ++c)
            to[r][c] = from(r, c);
}

inline HMatrix<double> toHMatrix(const Eigen::MatrixXd& m)
{
    HMatrix<double> h(unsigned(m.rows()), unsigned(m.cols()));
    fill(h, m);
    return h;
}

inline Eigen::MatrixXd toEigen(const vel::IMatrix<double>& a)
{
    Eigen::MatrixXd m(a.nRow(), a.nCol());
    for (unsigned r = 0; r < a.nRow(); ++r)
        for (unsigned c = 0; c < a.nCol(); ++c)
            m(r, c) = a[r][c];
    return m;
}

// Uniform entries in [-1, 1] from a seeded generator, so failures are reproducible.
inline Eigen::MatrixXd randomMatrix(std::mt19937& gen, int rows, int cols)
{
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    Eigen::MatrixXd m(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m(r, c) = dist(gen);
    return m;
}

}  // namespace numeric_test
