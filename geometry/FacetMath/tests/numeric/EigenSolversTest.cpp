// The Jacobi and Hessenberg-QR eigen solvers against Eigen's self-adjoint and general
// eigen solvers.
#include "EigenBridge.h"

#include "FacetMath/numeric/EigenSolvers.h"

#include <Eigen/Eigenvalues>
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <vector>

using numeric_test::randomMatrix;
using numeric_test::toEigen;
using numeric_test::toHMatrix;

namespace {

// Matches every reference eigenvalue with a distinct computed one.
void expectSameSpectrum(std::vector<std::complex<double>> got, std::vector<std::complex<double>> ref, double tol)
{
    ASSERT_EQ(got.size(), ref.size());
    for (const auto& r : ref) {
        auto best =
            std::min_element(got.begin(), got.end(), [&](auto a, auto b) { return std::abs(a - r) < std::abs(b - r); });
        ASSERT_NE(best, got.end());
        EXPECT_LE(std::abs(*best - r), tol) << "reference " << r;
        // Removing the match makes a double eigenvalue need two computed ones: {2, 3} against {2,
        // 2} passes once, then fails with a distance of 1.
        got.erase(best);
    }
}

}  // namespace

TEST(EigenSym, MatchesSelfAdjointEigenSolver)
{
    std::mt19937 gen(31);
    for (int n : {1, 2, 3, 4, 8, 20}) {
        for (int trial = 0; trial < 5; ++trial) {
            Eigen::MatrixXd m = randomMatrix(gen, n, n);
            // Adding the transpose makes the matrix symmetric, which both solvers require.
            Eigen::MatrixXd a = m + m.transpose();
            if (trial == 1 && n > 1)
                a.row(0) = a.col(0) = Eigen::VectorXd::Zero(n);  // a zero eigenvalue
            HMatrix<double> h = toHMatrix(a), v(n, n);
            // Garbage below the diagonal must neither be read nor changed.
            for (int r = 1; r < n; ++r)
                for (int c = 0; c < r; ++c)
                    h[r][c] = 1e9 + r;
            Eigen::VectorXd d(n);
            vel::eigenSym(n, h.rows(), d.data(), v.rows());
            for (int r = 0; r < n; ++r) {
                // The diagonal must survive along with the entries below it. Nothing is asserted
                // about the entries above it.
                EXPECT_EQ(h[r][r], a(r, r));
                for (int c = 0; c < r; ++c)
                    EXPECT_EQ(h[r][c], 1e9 + r);
            }
            const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> ref(a);
            // Eigen returns eigenvalues in increasing order, and eigenSym promises no order, so a
            // copy is sorted. The array d keeps its own order because d[k] belongs to column k of
            // the vectors, which the product check below relies on.
            Eigen::VectorXd sortedD = d;
            std::sort(sortedD.data(), sortedD.data() + n);
            EXPECT_LE((sortedD - ref.eigenvalues()).norm(), 1e-12 * (1 + a.norm()));
            const Eigen::MatrixXd V = toEigen(v);
            EXPECT_LE((a * V - V * d.asDiagonal()).norm(), 1e-11 * (1 + a.norm()));
            EXPECT_LE((V.transpose() * V - Eigen::MatrixXd::Identity(n, n)).norm(), 1e-12);
        }
    }
}

TEST(EigenSym, DiagonalAndTwoByTwo)
{
    Eigen::MatrixXd diag = Eigen::MatrixXd::Zero(3, 3);
    diag.diagonal() << 3, -1, 2;
    HMatrix<double> h = toHMatrix(diag), v(3, 3);
    double d[3];
    vel::eigenSym(3, h.rows(), d, v.rows());
    // A diagonal matrix comes back in its own order, 3, -1, 2, unsorted and with unit vectors as
    // they were.
    EXPECT_EQ(d[0], 3);
    EXPECT_EQ(d[1], -1);
    EXPECT_EQ(d[2], 2);
    EXPECT_EQ(toEigen(v), Eigen::MatrixXd::Identity(3, 3));

    Eigen::MatrixXd two(2, 2);
    two << 2, 1, 1, 2;
    HMatrix<double> h2 = toHMatrix(two), v2(2, 2);
    vel::eigenSym(2, h2.rows(), d, v2.rows());
    // The eigenvalues of this matrix are 2 - 1 and 2 + 1. The vectors are the columns (r, -r) and
    // (r, r); since a negated vector would be equally valid, the checks also pin the sign.
    EXPECT_DOUBLE_EQ(d[0], 1);
    EXPECT_DOUBLE_EQ(d[1], 3);
    const double r = std::sqrt(0.5);
    EXPECT_NEAR(v2[0][0], r, 1e-15);
    EXPECT_NEAR(v2[1][0], -r, 1e-15);
    EXPECT_NEAR(v2[0][1], r, 1e-15);
    EXPECT_NEAR(v2[1][1], r, 1e-15);
}

TEST(EigenValueHQR, MatchesEigenSolverOnHessenbergMatrices)
{
    std::mt19937 gen(32);
    for (int n : {1, 2, 3, 5, 10, 25}) {
        for (int trial = 0; trial < 4; ++trial) {
            Eigen::MatrixXd a = randomMatrix(gen, n, n);
            // Row r keeps its entries from column r - 1 onwards, so row 4 loses columns 0 to 2.
            // This leaves the Hessenberg form, with one diagonal below the main one, that the
            // solver is tested on.
            for (int r = 2; r < n; ++r)
                a.row(r).head(r - 1).setZero();
            // The second argument tells Eigen to skip the eigenvectors, as only the values are
            // compared.
            const Eigen::EigenSolver<Eigen::MatrixXd> ref(a, false);
            std::vector<std::complex<double>> want(ref.eigenvalues().data(), ref.eigenvalues().data() + n);
            HMatrix<double> h = toHMatrix(a);
            std::vector<double> wr(n), wi(n);
            ASSERT_TRUE(vel::eigenValueHQR(n, h.rows(), wr.data(), wi.data()));
            std::vector<std::complex<double>> got;
            for (int i = 0; i < n; ++i)
                got.emplace_back(wr[i], wi[i]);
            expectSameSpectrum(got, want, 1e-10);
            // Complex pairs sit next to each other, positive imaginary part first.
            for (int i = 0; i < n; ++i)
                if (wi[i] > 0) {
                    // This has to stop the test before the partner is read, or a pair starting at
                    // the last position would index past the arrays.
                    ASSERT_LT(i + 1, n);
                    EXPECT_EQ(wr[i + 1], wr[i]);
                    EXPECT_EQ(wi[i + 1], -wi[i]);
                    ++i;
                } else {
                    // The second member of a pair never gets here, because the extra increment
                    // above steps over it; its negative imaginary part would fail this check.
                    EXPECT_EQ(wi[i], 0);
                }
        }
    }
}

TEST(EigenValueHQR, RotationAndSingleElement)
{
    Eigen::MatrixXd rot(2, 2);
    // A quarter turn has the characteristic equation x * x + 1 = 0, so the eigenvalues are i and
    // -i with real parts of exactly 0.
    rot << 0, -1, 1, 0;
    HMatrix<double> h = toHMatrix(rot);
    double wr[2], wi[2];
    ASSERT_TRUE(vel::eigenValueHQR(2, h.rows(), wr, wi));
    EXPECT_EQ(wr[0], 0);
    EXPECT_EQ(wr[1], 0);
    EXPECT_EQ(wi[0], 1);
    EXPECT_EQ(wi[1], -1);
    HMatrix<double> one = toHMatrix(Eigen::MatrixXd::Constant(1, 1, -4.5));
    ASSERT_TRUE(vel::eigenValueHQR(1, one.rows(), wr, wi));
    EXPECT_EQ(wr[0], -4.5);
    EXPECT_EQ(wi[0], 0);
    // Size 0 counts as success, and the row table may then be null.
    EXPECT_TRUE(vel::eigenValueHQR(0, nullptr, wr, wi));
}
