// Norms, determinant, inverse, transpose, product and SVD against Eigen.
#include "EigenBridge.h"
#include "numeric/MatrixMultiply.h"

#include "FacetMath/numeric/MatrixOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using numeric_test::randomMatrix;
using numeric_test::toEigen;
using numeric_test::toHMatrix;

namespace {

double relativeError(double got, double ref) { return std::fabs(got - ref) / std::max(std::fabs(ref), 1e-300); }

}  // namespace

TEST(Matrix, NormsMatchEigen)
{
    std::mt19937 gen(21);
    for (auto shape : {std::pair<int, int>{1, 1}, {3, 3}, {5, 2}, {2, 7}}) {
        const Eigen::MatrixXd a = randomMatrix(gen, shape.first, shape.second);
        HMatrix<double> h = toHMatrix(a);
        const auto inf = vel::norm(h, vel::NormInf);
        const auto one = vel::norm(h, vel::Norm1);
        const auto two = vel::norm(h, vel::Norm2);
        const auto fro = vel::norm(h, vel::NormFrobenius);
        ASSERT_TRUE(inf && one && two && fro);
        EXPECT_NEAR(inf.value, a.cwiseAbs().rowwise().sum().maxCoeff(), 1e-14);
        EXPECT_NEAR(one.value, a.cwiseAbs().colwise().sum().maxCoeff(), 1e-14);
        EXPECT_NEAR(two.value, a.jacobiSvd().singularValues()(0), 1e-12);
        EXPECT_NEAR(fro.value, a.norm(), 1e-14);
    }
    // The spectral norm of a rotation is 1; a selector that is no matrix norm is refused.
    Eigen::MatrixXd rot(2, 2);
    rot << std::cos(0.3), -std::sin(0.3), std::sin(0.3), std::cos(0.3);
    HMatrix<double> r = toHMatrix(rot);
    EXPECT_NEAR(vel::norm(r, vel::Norm2).value, 1, 1e-15);
    EXPECT_EQ(vel::norm(r, vel::NormType(3)).status, -2);
    EXPECT_EQ(vel::norm(r, vel::NormType(-1)).status, -2);
    HMatrix<double> empty(2, 0);
    EXPECT_EQ(vel::norm(empty, vel::Norm2).value, 0);
}

TEST(Matrix, DeterminantMatchesEigenLu)
{
    std::mt19937 gen(22);
    for (int n = 1; n <= 12; ++n) {
        const Eigen::MatrixXd a = randomMatrix(gen, n, n);
        HMatrix<double> h = toHMatrix(a);
        double det = 0;
        ASSERT_TRUE(vel::determinant(h, det));
        EXPECT_LT(relativeError(det, a.partialPivLu().determinant()), 1e-11) << "n = " << n;
        // Swapping two rows negates it.
        if (n >= 2) {
            std::vector<double*> rows(h.rows(), h.rows() + n);
            std::swap(rows[0], rows[1]);
            double swapped = 0;
            ASSERT_TRUE(vel::determinant(vel::IMatrix<double>(rows.data(), n, n), swapped));
            EXPECT_EQ(swapped, -det);
        }
    }
}

// The matrix is factored as given: one whose rows differ by many orders of
// magnitude has a condition estimate of 2^53 or more and is singular, with
// determinant 0 and no inverse, although it is regular; scaled alike, the
// same rows are regular.
TEST(Matrix, BadlyScaledMatricesAreJudgedByTheirConditionAsGiven)
{
    Eigen::Matrix2d bad, evenly;
    bad << 1e-17, 2e-17, 3, 4;
    evenly << 1, 2, 3, 4;
    double det = 42;
    HMatrix<double> h = toHMatrix(bad);
    ASSERT_TRUE(vel::determinant(h, det));
    EXPECT_EQ(det, 0);
    HMatrix<double> inv = toHMatrix(Eigen::MatrixXd::Constant(2, 2, 7));
    EXPECT_FALSE(vel::inverse(h, inv));
    EXPECT_EQ(inv[0][0], 7);  // untouched
    HMatrix<double> even = toHMatrix(evenly);
    ASSERT_TRUE(vel::determinant(even, det));
    EXPECT_NEAR(det, -2, 1e-15);
    EXPECT_TRUE(vel::inverse(even, inv));
}

// The product of the pivots is formed without leaving the range of doubles on the
// way: a regular, well-conditioned diagonal whose first half multiplies up to 1e350
// (or down to 1e-350) before the second half brings it back has determinant 1, not an
// infinite one (or 0). Only a determinant that itself leaves the range does.
TEST(Matrix, DeterminantWhosePartialProductsLeaveTheRangeOfDoubles)
{
    const int n = 100;
    for (const double first : {1e7, 1e-7}) {
        Eigen::MatrixXd a = Eigen::MatrixXd::Zero(n, n);
        for (int i = 0; i < n; ++i)
            a(i, i) = i < n / 2 ? first : 1 / first;
        HMatrix<double> h = toHMatrix(a);
        double det = 0;
        ASSERT_TRUE(vel::determinant(h, det));
        EXPECT_NEAR(det, 1, 1e-12) << first;
    }
    HMatrix<double> huge = toHMatrix(Eigen::Vector2d(1e200, 1e200).asDiagonal().toDenseMatrix());
    double det = 0;
    ASSERT_TRUE(vel::determinant(huge, det));
    EXPECT_EQ(det, INFINITY);
}

TEST(Matrix, SingularMatricesHaveDeterminantZeroAndNoInverse)
{
    double det = 42;
    HMatrix<double> zero1 = toHMatrix(Eigen::MatrixXd::Zero(1, 1));
    ASSERT_TRUE(vel::determinant(zero1, det));
    EXPECT_EQ(det, 0);
    HMatrix<double> five = toHMatrix(Eigen::MatrixXd::Constant(1, 1, 5));
    ASSERT_TRUE(vel::determinant(five, det));
    EXPECT_EQ(det, 5);

    Eigen::Matrix3d rank2;
    rank2 << 1, 2, 3, 4, 5, 6, 7, 8, 9;
    // Numerically singular although no pivot need be exactly zero: the condition
    // estimate reaches 2^53, scaled or not.
    Eigen::Matrix2d nearly;
    nearly << 1, 1, 1, 1 + std::ldexp(1.0, -52);
    for (const Eigen::MatrixXd& a : {Eigen::MatrixXd(rank2), Eigen::MatrixXd(nearly)}) {
        HMatrix<double> h = toHMatrix(a);
        ASSERT_TRUE(vel::determinant(h, det));
        EXPECT_EQ(det, 0);
        HMatrix<double> inv = toHMatrix(Eigen::MatrixXd::Constant(a.rows(), a.cols(), 7));
        EXPECT_FALSE(vel::inverse(h, inv));
        EXPECT_EQ(inv[0][0], 7);  // untouched
    }
    HMatrix<double> rect(2, 3);
    EXPECT_FALSE(vel::determinant(rect, det));
}

TEST(Matrix, InverseTransposeAndProductMatchEigen)
{
    std::mt19937 gen(24);
    for (int n : {1, 2, 3, 7, 20}) {
        const Eigen::MatrixXd a = randomMatrix(gen, n, n) + 3 * Eigen::MatrixXd::Identity(n, n);
        HMatrix<double> h = toHMatrix(a);
        HMatrix<double> inv(n, n);
        ASSERT_TRUE(vel::inverse(h, inv));
        EXPECT_LE((toEigen(inv) - a.inverse()).norm(), 1e-12 * n);
    }
    HMatrix<double> id = toHMatrix(Eigen::MatrixXd::Identity(4, 4));
    HMatrix<double> idInv(4, 4);
    ASSERT_TRUE(vel::inverse(id, idInv));
    EXPECT_EQ(toEigen(idInv), Eigen::MatrixXd::Identity(4, 4));
    HMatrix<double> wrong(3, 4);
    EXPECT_FALSE(vel::inverse(id, wrong));

    const Eigen::MatrixXd a = randomMatrix(gen, 3, 5), b = randomMatrix(gen, 5, 4);
    HMatrix<double> ha = toHMatrix(a), hb = toHMatrix(b), hc(3, 4), ht(5, 3);
    ASSERT_TRUE(vel::multiply(ha, hb, hc));
    EXPECT_LE((toEigen(hc) - a * b).norm(), 1e-14);
    EXPECT_FALSE(vel::multiply(hb, hb, hc));
    ASSERT_TRUE(vel::transpose(ha, ht));
    EXPECT_EQ(toEigen(ht), a.transpose());
    EXPECT_FALSE(vel::transpose(ha, hc));

    // In place: a square matrix transposed onto itself, a product written over a factor.
    const Eigen::MatrixXd s = randomMatrix(gen, 4, 4);
    HMatrix<double> hs = toHMatrix(s);
    ASSERT_TRUE(vel::transpose(hs, hs));
    EXPECT_EQ(toEigen(hs), s.transpose());
    HMatrix<double> hs2 = toHMatrix(s);
    ASSERT_TRUE(vel::multiply(hs2, hs2, hs2));
    EXPECT_LE((toEigen(hs2) - s * s).norm(), 1e-14);
}

TEST(Matrix, SvdMatchesEigenAndReconstructs)
{
    std::mt19937 gen(25);
    std::vector<Eigen::MatrixXd> inputs;
    for (auto shape : {std::pair<int, int>{1, 1}, {1, 4}, {4, 1}, {3, 3}, {6, 4}, {2, 3}, {4, 9}, {30, 30}})
        inputs.push_back(randomMatrix(gen, shape.first, shape.second));
    Eigen::MatrixXd rankDeficient = randomMatrix(gen, 6, 2) * randomMatrix(gen, 2, 5);
    inputs.push_back(rankDeficient);
    Eigen::MatrixXd diag = Eigen::MatrixXd::Zero(3, 3);
    diag.diagonal() << 2, -5, 0.5;
    inputs.push_back(diag);
    inputs.push_back(Eigen::MatrixXd::Zero(3, 2));
    for (const auto& a : inputs) {
        SCOPED_TRACE(testing::Message() << a.rows() << "x" << a.cols());
        const int m = int(a.rows()), n = int(a.cols());
        HMatrix<double> h = toHMatrix(a), u(m, m), s(m, n), vt(n, n);
        ASSERT_TRUE(vel::svd(h, u, s, vt));
        const Eigen::MatrixXd U = toEigen(u), S = toEigen(s), Vt = toEigen(vt);
        EXPECT_LE((U * S * Vt - a).norm(), 1e-12 * (1 + a.norm()));
        EXPECT_LE((U.transpose() * U - Eigen::MatrixXd::Identity(m, m)).norm(), 1e-12);
        EXPECT_LE((Vt * Vt.transpose() - Eigen::MatrixXd::Identity(n, n)).norm(), 1e-12);
        std::vector<double> sv;
        for (int i = 0; i < std::min(m, n); ++i) {
            EXPECT_GE(S(i, i), 0);
            sv.push_back(S(i, i));
        }
        for (int r = 0; r < m; ++r)
            for (int c = 0; c < n; ++c)
                EXPECT_TRUE(r == c || S(r, c) == 0) << "off the diagonal of s at " << r << ", " << c;
        std::sort(sv.rbegin(), sv.rend());
        const Eigen::VectorXd ref = a.jacobiSvd().singularValues();
        for (size_t i = 0; i < sv.size(); ++i)
            EXPECT_NEAR(sv[i], ref[i], 1e-12 * (1 + ref[0]));
    }
}

TEST(Matrix, SvdOfNegativeDiagonalFlipsARowOfVt)
{
    Eigen::MatrixXd d = Eigen::MatrixXd::Zero(2, 2);
    d.diagonal() << 3, -2;
    HMatrix<double> h = toHMatrix(d), u(2, 2), s(2, 2), vt(2, 2);
    ASSERT_TRUE(vel::svd(h, u, s, vt));
    EXPECT_EQ(s[0][0], 3);
    EXPECT_EQ(s[1][1], 2);
    // The negative entry's sign goes to its row of vt; the first reflection may flip
    // the first column of u together with the first row of vt.
    EXPECT_EQ(u[1][1], 1);
    EXPECT_EQ(vt[1][1], -1);
    EXPECT_EQ(u[0][0] * vt[0][0], 1);
    HMatrix<double> badU(3, 3);
    EXPECT_FALSE(vel::svd(h, badU, s, vt));
    HMatrix<double> empty(0, 0);
    EXPECT_FALSE(vel::svd(empty, u, s, vt));
}
