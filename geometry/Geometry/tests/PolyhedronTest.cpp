// The polyhedron record's own operations, the plane fit and the dense solvers.
#include "DenseSolvers.h"
#include "PlaneFit.h"
#include "Polyhedron.h"
#include "TestSolids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using geometrytest::Cube;

// Copies the face's indices out together with the closing entry, which LoopLength counts: a
// triangle stored as 0, 1, 2, 0 gives four elements. A length of 0 gives an empty vector, so two
// faces without a loop compare equal.
std::vector<int> Loop(const POLYHEDRON& p, int face)
{
    return std::vector<int>(p.faces[face].loop, p.faces[face].loop + p.LoopLength(face));
}

// The counts are asserted first because they bound the loops below, which index both records.
// Values are compared exactly, since a copy does no arithmetic that could round. A failed
// assertion leaves this helper but not the test that called it.
void ExpectSame(const POLYHEDRON& a, const POLYHEDRON& b)
{
    ASSERT_EQ(a.vertexCount, b.vertexCount);
    ASSERT_EQ(a.faceCount, b.faceCount);
    ASSERT_EQ(a.edgeCount, b.edgeCount);
    EXPECT_EQ(a.flags, b.flags);
    for (int i = 0; i < a.vertexCount; ++i)
        EXPECT_EQ((a.vertices[i] - b.vertices[i]).abs(), 0);
    for (int f = 0; f < a.faceCount; ++f) {
        EXPECT_EQ(Loop(a, f), Loop(b, f));
        EXPECT_EQ(a.faces[f].plane.d, b.faces[f].plane.d);
    }
}

TEST(PolyhedronRecord, PointerConstructorRefusesRecordsThatDisagreeWithTheirCounts)
{
    EXPECT_TRUE(POLYHEDRON(static_cast<const POLYHEDRON*>(nullptr)).IsEmpty());
    EXPECT_EQ(POLYHEDRON(static_cast<const POLYHEDRON*>(nullptr)).flags, 1);

    POLYHEDRON noFaces = Cube();
    // Keeps hold of the array while the record's own pointer is null, so that it can be put back
    // before the record is destroyed.
    POLY_FACE* faces = noFaces.faces;
    noFaces.faces = nullptr;  // count 6 without an array
    EXPECT_TRUE(POLYHEDRON(&noFaces).IsEmpty());
    noFaces.faces = faces;

    POLYHEDRON noEdges = Cube();
    noEdges.edgeCount = 3;
    EXPECT_TRUE(POLYHEDRON(&noEdges).IsEmpty());
    // Makes the count agree with the record again before its lifetime ends.
    noEdges.edgeCount = 0;

    POLYHEDRON farIndex = Cube();
    // A cube has vertices 0 to 7, so 8 is the smallest index out of range and would slip through a
    // bound that is off by one.
    farIndex.faces[2].loop[1] = 8;  // no such vertex
    EXPECT_TRUE(POLYHEDRON(&farIndex).IsEmpty());

    const POLYHEDRON cube = Cube();
    ExpectSame(POLYHEDRON(&cube), cube);
}

TEST(PolyhedronRecord, AddFaceClosesLoopsAndKeepsOrder)
{
    POLYHEDRON p;
    p.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    p.AddFace({0, 1, 2}, nullptr);
    p.AddFace({0, 1, 2, 0}, nullptr);
    p.AddFace({}, nullptr);
    // Three calls leave two faces: the open loop gained its closing 0, the closed one was not
    // closed twice, and the empty one added nothing.
    ASSERT_EQ(p.faceCount, 2);
    EXPECT_EQ(Loop(p, 0), (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(Loop(p, 1), (std::vector<int>{0, 1, 2, 0}));
    p.SetVertices({});
    EXPECT_EQ(p.vertexCount, 0);
    EXPECT_EQ(p.vertices, nullptr);
}

TEST(PolyhedronRecord, AssignCopyAndContentsCopyAreDeep)
{
    POLYHEDRON two;
    two.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    const PLANE floor(VECTOR(0, 0, -1), 0), wall(VECTOR(0, -1, 0), 0);
    two.AddFace({0, 1, 2}, &floor);
    two.AddFace({0, 1, 3}, &wall);
    POLYHEDRON target = geometrytest::LPrism();  // eight faces to be freed
    target.Assign(two);
    ExpectSame(target, two);
    // Self-assignment must not free the arrays before they are read. The separate record still
    // holds the expected contents to compare with.
    target.Assign(target);
    ExpectSame(target, two);

    const POLYHEDRON cube = Cube();
    // Gives the target arrays of the source's sizes first; filling its vertices with 9 then proves
    // that the later values come from CopyContentsTo.
    POLYHEDRON sized(cube);
    for (int i = 0; i < sized.vertexCount; ++i)
        sized.vertices[i] = VECTOR(9, 9, 9);
    cube.CopyContentsTo(sized);
    ExpectSame(sized, cube);
    // Writing through the copy shows whether the loop arrays are separate: a shared one would turn
    // the cube's first index from 0 into 7.
    sized.faces[0].loop[0] = 7;
    EXPECT_EQ(cube.faces[0].loop[0], 0);

    sized.Clear();
    // The second call meets a record that is already empty and must leave it so.
    sized.Clear();
    EXPECT_TRUE(sized.IsEmpty());
}

// A loop that never closes is read no further than a loop of the record's vertices
// reaches, by every copy and by the loop's length and centre: the tetrahedron's loop
// ends in front of a page that cannot be read, after {0, 2, 1} and two more vertices
// (the five entries that a loop of four vertices can hold), or after {0, 2, 1} and an
// entry that is no vertex. Copies keep the rest of the record and give that face no
// loop; the pointer constructor refuses the record, which is inconsistent.
TEST(PolyhedronRecord, ALoopThatNeverClosesIsNotReadPastNorCopied)
{
    const POLYHEDRON whole = geometrytest::MakeSolid({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                                     {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}});
    for (const std::vector<std::uint16_t>& entries :
         {std::vector<std::uint16_t>{0, 2, 1, 3, 1}, std::vector<std::uint16_t>{0, 2, 1, 0xFFFF}}) {
        SCOPED_TRACE(entries.size());
        const geometrytest::GuardedLoop loop(entries);
        // Declared after the guarded loop whose entries it is given, so it is destroyed before
        // them.
        const geometrytest::TetrahedronWithLoop tetra(loop.Entries());
        const POLYHEDRON& record = *tetra.Get();
        EXPECT_EQ(record.LoopLength(0), 0);
        EXPECT_EQ(record.LoopLength(1), 4);
        EXPECT_EQ(record.GetFaceCenter(record.faces[0]).abs(), 0);
        // Checks what every copying route must keep: all counts, and the loops of faces 1 to 3 as
        // in the well-formed tetrahedron. Face 0 alone loses its loop.
        const auto expectCopy = [&](const POLYHEDRON& copy) {
            ASSERT_EQ(copy.vertexCount, 4);
            ASSERT_EQ(copy.faceCount, 4);
            EXPECT_EQ(copy.faces[0].loop, nullptr);
            for (int f = 1; f < 4; ++f)
                EXPECT_EQ(Loop(copy, f), Loop(whole, f)) << f;
        };
        expectCopy(POLYHEDRON(record));
        // Starting from a cube, with more vertices and faces than the tetrahedron, makes leftovers
        // of the old contents show up as wrong counts.
        POLYHEDRON assigned = Cube();
        assigned.Assign(record);
        expectCopy(assigned);
        POLYHEDRON into = Cube();
        record.CopyInto(into);
        expectCopy(into);
        // Passing the address selects the checking constructor, unlike the copy by reference
        // above, which accepts the same record.
        EXPECT_TRUE(POLYHEDRON(&record).IsEmpty());
    }
}

TEST(PolyhedronRecord, MeasuresAndBoundingBox)
{
    POLYHEDRON p;
    VECTOR lo(0, 0, 0), hi(0, 0, 0);
    EXPECT_FALSE(p.GetBoundingBox(lo, hi));
    p.SetVertices({{1, 2, 3}});
    // One vertex without faces is enough for a record not to be empty, and its box shrinks to that
    // point.
    EXPECT_FALSE(p.IsEmpty());
    ASSERT_TRUE(p.GetBoundingBox(lo, hi));
    EXPECT_EQ((lo - VECTOR(1, 2, 3)).abs(), 0);
    EXPECT_EQ((hi - VECTOR(1, 2, 3)).abs(), 0);

    const POLYHEDRON cube = Cube();
    // Counting the closing index as a fifth corner would pull the centre towards the first corner
    // and fail here.
    EXPECT_LT((cube.GetFaceCenter(cube.faces[1]) - VECTOR(0.5, 0.5, 1)).abs(), 1e-15);
    POLY_FACE none{nullptr, PLANE(VECTOR(0, 0, 1), 0)};
    EXPECT_EQ(cube.GetFaceCenter(none).abs(), 0);
}

TEST(PlaneFit, SquareGivesItsCentreAndAxisNormal)
{
    const VECTOR square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    VECTOR normal(0, 0, 0), centre(0, 0, 0);
    ASSERT_TRUE(FitPlane(4, square, normal, centre));
    EXPECT_LT((centre - VECTOR(0.5, 0.5, 0)).abs(), 1e-15);
    // The absolute value accepts a normal pointing either way along z.
    EXPECT_NEAR(std::fabs(normal.z), 1, 1e-12);
    EXPECT_FALSE(FitPlane(2, square, normal, centre));

    // A tilted noisy plane: the residual sum is the smallest eigenvalue.
    std::vector<VECTOR> points;
    // The vector (1, 2, 2) has length 3, so n is a unit normal.
    const VECTOR n = VECTOR(1, 2, 2) / 3;
    for (int i = 0; i < 40; ++i) {
        const VECTOR p(std::cos(i * 1.3) * 5, std::sin(i * 0.7) * 4, 0);
        // Drops the point into the plane through the origin, moves it a thousandth off along n, up
        // for odd i and down for even, then shifts it. With 20 points on either side the offsets
        // cancel in the mean.
        points.push_back(p - n * (n | p) + n * (i % 2 ? 1e-3 : -1e-3) + VECTOR(3, -1, 2));
    }
    ASSERT_TRUE(FitPlane(static_cast<int>(points.size()), points.data(), normal, centre));
    // The cosine falls off with half the squared angle, so 1e-9 allows a tilt of about 4.5e-5
    // radians.
    EXPECT_NEAR(std::fabs(normal | n), 1, 1e-9);
}

TEST(DenseSolvers, LeastSquaresSolvesAndRefusesRankDeficientSystems)
{
    DenseMatrix square(2, 2);
    square[0][0] = 1, square[0][1] = 1, square[1][0] = 1, square[1][1] = -1;
    const double b[2] = {3, 1};
    double x[2] = {0, 0};
    ASSERT_TRUE(SolveLeastSquares(square, b, x));
    EXPECT_NEAR(x[0], 2, 1e-14);
    EXPECT_NEAR(x[1], 1, 1e-14);

    // Overdetermined: the normal equations' solution.
    DenseMatrix tall(3, 2);
    const double rows[3][2] = {{1, 0}, {1, 1}, {1, 2}};
    for (int r = 0; r < 3; ++r)
        tall[r][0] = rows[r][0], tall[r][1] = rows[r][1];
    const double y[3] = {1, 2, 4};
    ASSERT_TRUE(SolveLeastSquares(tall, y, x));
    // Here A^T A is {{3, 3}, {3, 5}} and A^T y is (7, 10); the determinant is 6, giving (35 - 30)
    // / 6 and (30 - 21) / 6.
    EXPECT_NEAR(x[0], 5.0 / 6, 1e-13);  // (A^T A)^-1 A^T y = (5/6, 3/2)
    EXPECT_NEAR(x[1], 1.5, 1e-13);

    DenseMatrix zeroColumn(2, 2);
    zeroColumn[0][0] = 1, zeroColumn[1][0] = 2, zeroColumn[0][1] = zeroColumn[1][1] = 0;
    // A marker value: a refused system must leave the caller's answer as it was.
    x[0] = x[1] = 7;
    EXPECT_FALSE(SolveLeastSquares(zeroColumn, b, x));
    EXPECT_EQ(x[0], 7);
    DenseMatrix wide(1, 2);
    wide[0][0] = wide[0][1] = 1;
    // One equation cannot fix two unknowns, so fewer rows than columns is refused.
    EXPECT_FALSE(SolveLeastSquares(wide, b, x));
    EXPECT_FALSE(SolveLeastSquares(square, nullptr, x));
    // Without rows the matrix reports no columns either, although three were asked for.
    EXPECT_EQ(DenseMatrix(0, 3).Columns(), 0);
}

// The factorisation is kept in the caller's matrix and serves several right-hand
// sides; pivoting puts the longer column first and the answer comes back in the
// caller's column order.
TEST(DenseSolvers, OneFactorisationSolvesSeveralRightHandSides)
{
    // The squared column lengths are 2 and 525, so pivoting has to swap the columns and Solve has
    // to undo the swap.
    DenseMatrix a(3, 2);
    const double rows[3][2] = {{1, 10}, {0, 20}, {1, 5}};
    for (int r = 0; r < 3; ++r)
        a[r][0] = rows[r][0], a[r][1] = rows[r][1];
    // Taken before Factor overwrites the matrix, because the right-hand sides below need the
    // unfactored entries.
    const DenseMatrix original(a);
    QrDecomposition qr;
    double x[2] = {7, 7};
    EXPECT_FALSE(qr.Solve(nullptr, x));
    qr.Factor(a);
    ASSERT_TRUE(qr.IsValid());
    EXPECT_NE(a[0][0], 1);  // factored in place
    const double truths[2][2] = {{2, -1}, {0.5, 0.25}};
    for (const auto& truth : truths) {
        double b[3];
        for (int r = 0; r < 3; ++r)
            b[r] = original[r][0] * truth[0] + original[r][1] * truth[1];
        ASSERT_TRUE(qr.Solve(b, x));
        EXPECT_NEAR(x[0], truth[0], 1e-12);
        EXPECT_NEAR(x[1], truth[1], 1e-12);
    }
    EXPECT_FALSE(qr.Solve(nullptr, x));

    DenseMatrix wide(1, 2);
    // A failed Factor must replace the earlier valid state, or Solve would go on answering for the
    // old matrix.
    qr.Factor(wide);
    EXPECT_FALSE(qr.IsValid());
    x[0] = 7;
    const double b[1] = {1};
    EXPECT_FALSE(qr.Solve(b, x));
    EXPECT_EQ(x[0], 7);
}

TEST(DenseSolvers, JacobiEigenOfSmallSymmetricMatrices)
{
    double a[2][2] = {{2, 1}, {1, 2}}, v[2][2];
    double* rows[2] = {a[0], a[1]};
    double* vectors[2] = {v[0], v[1]};
    double values[2];
    // The return value counts rotations; a single one clears the only off-diagonal pair of a 2 by
    // 2 matrix.
    EXPECT_EQ(JacobiEigen(2, rows, values, vectors), 1);
    // The order of the eigenvalues is not assumed, so the index of the smaller one is looked up.
    const int small = values[0] < values[1] ? 0 : 1;
    EXPECT_NEAR(values[small], 1, 1e-14);
    EXPECT_NEAR(values[1 - small], 3, 1e-14);
    // Eigenvectors are the columns of v, in the order of the values. The sum vanishes for (1, -1)
    // whatever its sign or length, as the difference below does for (1, 1).
    EXPECT_NEAR(std::fabs(v[0][small] + v[1][small]), 0, 1e-14);  // along (1, -1)
    EXPECT_NEAR(std::fabs(v[0][1 - small] - v[1][1 - small]), 0, 1e-14);

    double d[3][3] = {{4, 0, 0}, {0, -1, 0}, {0, 0, 2}}, w[3][3];
    double* drows[3] = {d[0], d[1], d[2]};
    double* wv[3] = {w[0], w[1], w[2]};
    double dv[3];
    EXPECT_EQ(JacobiEigen(3, drows, dv, wv), 0);  // already diagonal: no rotation
    // The values stay in diagonal order, 4, -1, 2, unsorted, and with no rotation they and the
    // identity vectors are exact.
    EXPECT_EQ(dv[0], 4);
    EXPECT_EQ(dv[1], -1);
    EXPECT_EQ(dv[2], 2);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(w[r][c], r == c ? 1 : 0);
}

}  // namespace
