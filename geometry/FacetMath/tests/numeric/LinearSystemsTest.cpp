// Small linear systems, Gauss-Jordan blocks and least squares against Eigen's LU and
// QR solvers.
#include "EigenBridge.h"
#include "numeric/HouseholderLeastSquares.h"

#include "FacetMath/numeric/GaussJordan.h"
#include "FacetMath/numeric/LeastSquares.h"
#include "FacetMath/numeric/SLU.h"

#include <gtest/gtest.h>

#include <vector>

using numeric_test::randomMatrix;
using numeric_test::toHMatrix;

namespace {

// Reference solution by LU with full pivoting. It does not check for singularity, so callers must
// pass a regular square matrix.
Eigen::VectorXd eigenSolve(const Eigen::MatrixXd& a, const Eigen::VectorXd& b) { return a.fullPivLu().solve(b); }

// Relative agreement scaled by the reference's size.
void expectClose(const Eigen::VectorXd& got, const Eigen::VectorXd& ref, double tol)
{
    // ASSERT leaves only this helper, not the calling test, but it does so before the subtraction
    // below, which needs equal sizes.
    ASSERT_EQ(got.size(), ref.size());
    // The 1 keeps the limit meaningful for solutions near zero. With tol 1e-9, a reference of norm
    // 99 allows an error of 1e-7.
    EXPECT_LE((got - ref).norm(), tol * (1 + ref.norm())) << "got " << got.transpose() << "\nref " << ref.transpose();
}

}  // namespace

TEST(SmallSystems, FixedSizeSolversMatchEigenLu)
{
    std::mt19937 gen(11);
    for (int trial = 0; trial < 200; ++trial) {
        // One 4x5 matrix serves all three sizes: the leading 2x2, 3x3 and 4x4 blocks are the
        // coefficients and column 4 is the right-hand side.
        Eigen::MatrixXd a = randomMatrix(gen, 4, 5);
        // Every few trials a zero in the pivot column exercises the other pivot rows.
        if (trial % 4 == 1)
            a(3, 3) = a(2, 3) = 0;
        // The 2x2 determinant then reduces to -a(0,1) * a(1,0), so the system stays solvable
        // although its diagonal has a zero.
        if (trial % 4 == 2)
            a(1, 1) = 0;
        const Eigen::VectorXd x2 = eigenSolve(a.block(0, 0, 2, 2), a.block(0, 4, 2, 1));
        const Eigen::VectorXd x3 = eigenSolve(a.block(0, 0, 3, 3), a.block(0, 4, 3, 1));
        const Eigen::VectorXd x4 = eigenSolve(a.block(0, 0, 4, 4), a.col(4));
        // The initialisers run row by row, each row's coefficients followed by its right-hand
        // side, which is why column 4 comes after column 1 here.
        vel::SLU2S s2{a(0, 0), a(0, 1), a(0, 4), a(1, 0), a(1, 1), a(1, 4)};
        vel::SLU3S s3{a(0, 0), a(0, 1), a(0, 2), a(0, 4), a(1, 0), a(1, 1),
                      a(1, 2), a(1, 4), a(2, 0), a(2, 1), a(2, 2), a(2, 4)};
        vel::SLU4S s4{a(0, 0), a(0, 1), a(0, 2), a(0, 3), a(0, 4), a(1, 0), a(1, 1), a(1, 2), a(1, 3), a(1, 4),
                      a(2, 0), a(2, 1), a(2, 2), a(2, 3), a(2, 4), a(3, 0), a(3, 1), a(3, 2), a(3, 3), a(3, 4)};
        Eigen::VectorXd y2(2), y3(3), y4(4);
        ASSERT_TRUE(s2.gauss(y2[0], y2[1]));
        ASSERT_TRUE(s3.gauss(y3[0], y3[1], y3[2]));
        ASSERT_TRUE(s4.gauss(y4[0], y4[1], y4[2], y4[3]));
        expectClose(y2, x2, 1e-9);
        expectClose(y3, x3, 1e-9);
        expectClose(y4, x4, 1e-9);
    }
}

TEST(SmallSystems, SymmetricFormsReadOnlyTheUpperTriangle)
{
    std::mt19937 gen(12);
    for (int trial = 0; trial < 50; ++trial) {
        Eigen::MatrixXd m = randomMatrix(gen, 3, 3);
        const Eigen::MatrixXd a = m + m.transpose();
        const Eigen::VectorXd b = randomMatrix(gen, 3, 1);
        const double junk = 1e6;  // stored below the diagonal, must not be read
        // Each junk stands where the mirrored upper entry would be. If sym read one, 1e6 would
        // throw the solution far outside the tolerance.
        vel::SLU3S s3{a(0, 0), a(0, 1), a(0, 2), b[0], junk, a(1, 1), a(1, 2), b[1], junk, junk, a(2, 2), b[2]};
        Eigen::VectorXd y(3);
        ASSERT_TRUE(s3.sym(y[0], y[1], y[2]));
        expectClose(y, eigenSolve(a, b), 1e-9);
        vel::SLU2S s2{a(0, 0), a(0, 1), b[0], junk, a(1, 1), b[1]};
        Eigen::VectorXd y2(2);
        ASSERT_TRUE(s2.sym(y2[0], y2[1]));
        expectClose(y2, eigenSolve(a.block(0, 0, 2, 2), b.head(2)), 1e-9);
    }
}

TEST(SmallSystems, ThreePlanesAndSingularBlocks)
{
    // Planes x = 1, y = 2, x + y + z = 6 meet in (1, 2, 3).
    vel::SLU3S planes{1, 0, 0, 1, 0, 1, 0, 2, 1, 1, 1, 6};
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(planes.gauss(x, y, z));
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 2);
    EXPECT_DOUBLE_EQ(z, 3);
    // Two parallel planes: no common point, outputs untouched.
    x = y = z = 42;
    vel::SLU3S parallel{0, 0, 1, 1, 0, 0, 1, 2, 1, 1, 1, 6};
    EXPECT_FALSE(parallel.gauss(x, y, z));
    EXPECT_EQ(x, 42);
    EXPECT_EQ(z, 42);
    // Both rows say y = 1, so the equations agree with each other, but x is undetermined. A system
    // without a unique solution is refused even when it is consistent.
    vel::SLU2S zeroCol{0, 1, 1, 0, 2, 2};
    EXPECT_FALSE(zeroCol.gauss(x, y));
    // Column 3 is zero and the last row reads 0 = 1. Passing z twice does no harm, because a
    // refused system must not write its outputs.
    vel::SLU4S zeroLast{1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_FALSE(zeroLast.gauss(x, y, z, z));
    EXPECT_EQ(x, 42);
}

TEST(GaussJordan, PartialPivotingSolvesSeveralRightHandSides)
{
    std::mt19937 gen(13);
    for (int n : {1, 2, 5, 9}) {
        const Eigen::MatrixXd a = randomMatrix(gen, n, n + 3);
        // The solver takes a flat row-by-row block, while Eigen stores a MatrixXd by columns, so
        // the entries are copied one at a time instead of taking a.data().
        std::vector<double> block(a.size());
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n + 3; ++c)
                block[r * (n + 3) + c] = a(r, c);
        // Solves in place: afterwards the last three columns hold the solutions, one per
        // right-hand side, with unknown r in row r whatever rows were exchanged.
        ASSERT_TRUE(vel::slu_gauss(block.data(), n, n + 3));
        const Eigen::MatrixXd ref = a.leftCols(n).fullPivLu().solve(a.rightCols(3));
        for (int c = 0; c < 3; ++c) {
            Eigen::VectorXd got(n);
            // For n = 2, the second unknown of the second right-hand side is at 1 * 5 + 2 + 1 = 8.
            for (int r = 0; r < n; ++r)
                got[r] = block[r * (n + 3) + n + c];
            expectClose(got, ref.col(c), 1e-9);
        }
        // The one-column form.
        for (int r = 0; r < n; ++r)
            for (int c = 0; c <= n; ++c)
                block[r * (n + 1) + c] = a(r, c);
        std::vector<double> x(n);
        // The block was refilled from a because the first solve overwrote it. The row stride is
        // now n + 1, so the vector sized for n + 3 columns is large enough.
        ASSERT_TRUE(vel::slu_gauss(block.data(), x.data(), n, n + 1));
        expectClose(Eigen::Map<Eigen::VectorXd>(x.data(), n), a.leftCols(n).fullPivLu().solve(a.col(n)), 1e-9);
    }
}

TEST(GaussJordan, RefusesBadShapesAndZeroColumns)
{
    double block[6] = {1, 2, 3, 4, 5, 6};
    double x[2];
    // Two columns for two rows leave no room for a right-hand side.
    EXPECT_FALSE(vel::slu_gauss(block, 2, 2));
    EXPECT_FALSE(vel::slu_gauss(block, 0, 2));
    // This form takes exactly one right-hand column, so n = 2 needs 3 columns. The refusal must
    // come before any access, as 2 rows of 4 would run past the 6 entries.
    EXPECT_FALSE(vel::slu_gauss(block, x, 2, 4));
    double zeroCol[6] = {0, 1, 5, 0, 2, 6};
    EXPECT_FALSE(vel::slu_gauss(zeroCol, 2, 3));
    unsigned perm[3];
    EXPECT_FALSE(vel::slu_gauss(block, 2, 3, 1, perm, 3));  // fewer pivot columns than rows
    EXPECT_FALSE(vel::slu_gauss(block, 2, 3, 2, perm, 2));  // permutation too short
}

TEST(GaussJordan, CompletePivotingExpressesBasicVariablesThroughFreeOnes)
{
    std::mt19937 gen(14);
    // Three equations, five unknowns (two free), one right-hand side.
    const int n = 3, k = 5, m = 6;
    const Eigen::MatrixXd a = randomMatrix(gen, n, m);
    std::vector<double> block(a.size());
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < m; ++c)
            block[r * m + c] = a(r, c);
    unsigned perm[m];
    // Pivots are sought in the first k = 5 columns. Afterwards perm[0] to perm[2] name the basic
    // columns in row order, and perm[3] and perm[4] the free ones.
    ASSERT_TRUE(vel::slu_gauss(block.data(), n, m, k, perm, m));
    EXPECT_EQ(perm[5], 5u);  // right-hand columns are never permuted
    // Pick values for the free variables, take the basic ones from the reduced rows and
    // check the original equations.
    Eigen::VectorXd x = Eigen::VectorXd::Zero(k);
    x[perm[3]] = 0.7;
    x[perm[4]] = -1.3;
    // Reduced row r reads x[perm[r]] + (free coefficients) * (free values) = right-hand side. The
    // columns stay at their original places in the block, so the coefficients are looked up
    // through perm.
    for (int r = 0; r < n; ++r)
        x[perm[r]] = block[r * m + 5] - block[r * m + perm[3]] * x[perm[3]] - block[r * m + perm[4]] * x[perm[4]];
    // The residual uses a, since block now holds the reduced rows.
    EXPECT_LE((a.leftCols(k) * x - a.col(5)).norm(), 1e-12);

    // With k = n it is a square solver with column pivoting.
    const Eigen::MatrixXd sq = randomMatrix(gen, 4, 5);
    std::vector<double> b2(sq.size());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            b2[r * 5 + c] = sq(r, c);
    unsigned perm2[5];
    ASSERT_TRUE(vel::slu_gauss(b2.data(), 4, 5, 4, perm2, 5));
    Eigen::VectorXd got(4);
    // Row r yields unknown perm2[r], not unknown r; copying the column straight across would give
    // the solution in pivot order.
    for (int r = 0; r < 4; ++r)
        got[perm2[r]] = b2[r * 5 + 4];
    expectClose(got, sq.leftCols(4).fullPivLu().solve(sq.col(4)), 1e-10);
}

TEST(LeastSquares, GramSchmidtAndHouseholderMatchEigenQr)
{
    std::mt19937 gen(15);
    // Each shape has at least as many rows as columns, as the solvers require. In the square ones
    // the least-squares solution solves the system exactly.
    for (auto shape : {std::pair<int, int>{1, 1}, {4, 4}, {10, 3}, {50, 6}, {200, 12}}) {
        const Eigen::MatrixXd a = randomMatrix(gen, shape.first, shape.second);
        const Eigen::VectorXd b = randomMatrix(gen, shape.first, 1);
        const Eigen::VectorXd ref = a.colPivHouseholderQr().solve(b);
        Eigen::VectorXd x(shape.second);

        // Each solver gets its own copy of a, so nothing one call does to its matrix can reach the
        // next.
        HMatrix<double> h1 = toHMatrix(a);
        ASSERT_TRUE(vel::leastSquaresOrtho(h1, b.data(), unsigned(b.size()), x.data()));
        expectClose(x, ref, 1e-9);

        vel::VelArray<double> work;
        HMatrix<double> h2 = toHMatrix(a);
        ASSERT_TRUE(vel::leastSquaresOrtho(h2, b.data(), unsigned(b.size()), x.data(), work));
        expectClose(x, ref, 1e-9);
        // The work array holds one entry per row plus a packed triangle over the columns: a 10x3
        // system needs 10 + 3 * 4 / 2 = 16.
        EXPECT_EQ(work.count, unsigned(shape.first + shape.second * (shape.second + 1) / 2));

        HMatrix<double> h3 = toHMatrix(a);
        // Clears the previous solver's solution, which would otherwise pass the check even if this
        // call wrote nothing.
        x.setZero();
        ASSERT_TRUE(vel::leastSquaresHouseholder(h3, b.data(), x.data()));
        expectClose(x, ref, 1e-9);
    }
}

TEST(LeastSquares, HouseholderReturnsTheCallersColumnOrder)
{
    // Columns of very different size force the pivoting to reorder them.
    Eigen::MatrixXd a(5, 3);
    // The column norms are about 0.0056, 22.9 and 4, so pivoting by size takes the columns in the
    // order 1, 2, 0.
    a << 1e-3, 10, 1, 2e-3, -20, 3, 0, 5, -1, 1e-3, 1, 2, 5e-3, 0, 1;
    const Eigen::VectorXd xTrue = Eigen::Vector3d(100, 0.5, -2);
    // Building b from xTrue makes the residual zero, so the least-squares solution is xTrue itself
    // up to rounding.
    const Eigen::VectorXd b = a * xTrue;
    HMatrix<double> h = toHMatrix(a);
    Eigen::VectorXd x(3);
    ASSERT_TRUE(vel::leastSquaresHouseholder(h, b.data(), x.data()));
    // A result left in pivot order would read (0.5, -2, 100) and fail here.
    expectClose(x, xTrue, 1e-9);
}

TEST(LeastSquares, DependentColumnsAndBadShapesFail)
{
    Eigen::MatrixXd a(4, 2);
    // The two columns are equal, and b equals them too, so every x with x[0] + x[1] = 1 fits
    // exactly. The solvers must still refuse, because the solution is not unique.
    a << 1, 1, 2, 2, 3, 3, 4, 4;
    const Eigen::VectorXd b = Eigen::Vector4d(1, 2, 3, 4);
    double x[2];
    HMatrix<double> h = toHMatrix(a);
    EXPECT_FALSE(vel::leastSquaresOrtho(h, b.data(), 4, x));
    HMatrix<double> h2 = toHMatrix(a);
    EXPECT_FALSE(vel::leastSquaresHouseholder(h2, b.data(), x));
    HMatrix<double> h3 = toHMatrix(a);
    EXPECT_FALSE(vel::leastSquaresOrtho(h3, b.data(), 3, x));  // b too short
    // With fewer rows than columns the columns cannot be independent.
    HMatrix<double> wide(2, 3);
    EXPECT_FALSE(vel::leastSquaresOrtho(wide, b.data(), 4, x));
    EXPECT_FALSE(vel::leastSquaresHouseholder(wide, b.data(), x));
    // These columns are independent and the shape is valid, which leaves the null right-hand side
    // as the only reason to fail.
    HMatrix<double> h4 = toHMatrix(Eigen::MatrixXd::Identity(4, 2));
    EXPECT_FALSE(vel::leastSquaresHouseholder(h4, nullptr, x));
}
