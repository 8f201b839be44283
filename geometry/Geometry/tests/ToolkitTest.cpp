// The polyhedron toolkit and the face frames.
#include "FaceFrame.h"
#include "PolyhedrEx.h"
#include "TestSolids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <tuple>
#include <set>

namespace {

using geometrytest::Cube;
using geometrytest::MakeSolid;

// Taken from the corner order and not from the stored plane, so it stays a valid reference after a
// test has turned planes.
VECTOR Outward(const POLYHEDRON& p, int face) { return geometrytest::NewellNormal(p, face); }

// A tetrahedron with outward planes.
POLYHEDRON Tetrahedron()
{
    return MakeSolid({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}});
}

TEST(RebuildEdges, ClosedCubeSingleFaceAndThreeFacesOnOneEdge)
{
    POLYHEDRON cube = Cube();
    ASSERT_TRUE(rebuildEdges(cube));
    // Six squares have 24 sides, and each edge is shared by two of them.
    ASSERT_EQ(cube.edgeCount, 12);
    std::set<std::pair<int, int>> seen;
    for (int e = 0; e < cube.edgeCount; ++e) {
        const POLY_EDGE& edge = cube.edges[e];
        // With the lower vertex always first, an edge stored twice would give the same pair and
        // fail the insertion below.
        EXPECT_LT(edge.vertexA, edge.vertexB);
        EXPECT_NE(edge.faceA, edge.faceB);
        EXPECT_TRUE(seen.emplace(edge.vertexA, edge.vertexB).second);
    }

    // A lone face has no neighbour across its sides, so no edge is recorded, yet the call still
    // succeeds.
    POLYHEDRON square = MakeSolid({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
    ASSERT_TRUE(rebuildEdges(square));
    EXPECT_EQ(square.edgeCount, 0);

    // All three faces use the edge 0-1, the last one running from 1 to 0. The record holds one
    // entry for each pair of faces that meet there, so three faces give three entries.
    POLYHEDRON fan =
        MakeSolid({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}}, {{0, 1, 2}, {0, 1, 3}, {1, 0, 4}});
    ASSERT_TRUE(rebuildEdges(fan));
    std::set<std::pair<int, int>> pairs;
    for (int e = 0; e < fan.edgeCount; ++e)
        if (fan.edges[e].vertexA == 0 && fan.edges[e].vertexB == 1)
            pairs.emplace(fan.edges[e].faceA, fan.edges[e].faceB);
    EXPECT_EQ(pairs, (std::set<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 2}}));
}

TEST(OrientLoops, ReversesLoopOrTurnsPlane)
{
    POLYHEDRON face = MakeSolid({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 3, 2, 1}});
    face.faces[0].plane = PLANE(VECTOR(0, 0, 1), 0);  // the loop runs clockwise about it
    // Copied before the first call, so both modes start from the same mismatch.
    POLYHEDRON flipped(face);
    ASSERT_TRUE(orientLoopsToPlanes(face, false));
    // Five entries are four corners and the closing one: 0, 3, 2, 1, 0 read backwards.
    EXPECT_EQ(std::vector<int>(face.faces[0].loop, face.faces[0].loop + 5), (std::vector<int>{0, 1, 2, 3, 0}));
    ASSERT_TRUE(orientLoopsToPlanes(flipped, true));
    EXPECT_EQ(flipped.faces[0].plane.normal.z, -1);
    // The second entry is still 3, so only the plane was turned and the loop kept its order.
    EXPECT_EQ(flipped.faces[0].loop[1], 3);
}

TEST(OrientPlanes, ConsistentOrientationTurnsFacesOutward)
{
    POLYHEDRON cube = Cube();
    ASSERT_TRUE(rebuildEdges(cube));
    // All planes start inward and agree with each other, so agreement between neighbours is not
    // enough to pass: without a seed (-1) the outside has to be found as well.
    for (int f = 0; f < cube.faceCount; ++f)
        cube.faces[f].plane = -cube.faces[f].plane;
    ASSERT_TRUE(orientPlanesConsistently(cube, -1, nullptr));
    for (int f = 0; f < cube.faceCount; ++f)
        EXPECT_GT(cube.faces[f].plane.normal | Outward(cube, f), 0.99) << f;

    // A seed turned inward takes the others with it.
    POLYHEDRON seeded = Cube();
    ASSERT_TRUE(rebuildEdges(seeded));
    seeded.faces[2].plane = -seeded.faces[2].plane;
    ASSERT_TRUE(orientPlanesConsistently(seeded, 2, nullptr));
    for (int f = 0; f < seeded.faceCount; ++f)
        EXPECT_LT(seeded.faces[f].plane.normal | Outward(seeded, f), -0.99) << f;

    POLYHEDRON tetra = Tetrahedron();
    ASSERT_TRUE(rebuildEdges(tetra));
    // One plane out of four disagrees with its neighbours, again without a seed.
    tetra.faces[1].plane = -tetra.faces[1].plane;
    ASSERT_TRUE(orientPlanesConsistently(tetra, -1, nullptr));
    for (int f = 0; f < tetra.faceCount; ++f)
        EXPECT_GT(tetra.faces[f].plane.normal | Outward(tetra, f), 0.99) << f;

    // Two solids in one record: the second is out of reach of one seed.
    POLYHEDRON two = Cube();
    POLYHEDRON shifted = Cube();
    // The second cube spans x = 5 to 6 and shares no vertex or edge with the first, so a walk from
    // face 0 cannot reach it and the call must report failure.
    for (int i = 0; i < shifted.vertexCount; ++i)
        shifted.vertices[i] += VECTOR(5, 0, 0);
    ASSERT_TRUE(appendPolyhedron(shifted, two));
    EXPECT_FALSE(orientPlanesConsistently(two, 0, nullptr));

    POLYHEDRON outward = Cube();
    // Half of the planes are turned, so neither direction has a majority to follow. Unlike the
    // cases above, completePolyhedron is called without rebuildEdges before it.
    for (int f = 0; f < 3; ++f)
        outward.faces[f].plane = -outward.faces[f].plane;
    ASSERT_TRUE(completePolyhedron(outward, true));
    for (int f = 0; f < outward.faceCount; ++f)
        EXPECT_GT(outward.faces[f].plane.normal | Outward(outward, f), 0.99) << f;
}

TEST(WeldVertices, MergesCopiesAndDropsCollapsedFaces)
{
    // The cube as six separate squares with their own corners.
    const POLYHEDRON cube = Cube();
    std::vector<VECTOR> vertices;
    std::vector<geometrytest::Loop> loops;
    for (int f = 0; f < cube.faceCount; ++f) {
        geometrytest::Loop loop;
        for (int k = 0; k < 4; ++k) {
            loop.push_back(static_cast<int>(vertices.size()));
            // Copies of a corner may differ by up to 3e-12 in x, depending on its place in each
            // loop, so comparing coordinates for equality would not merge them all.
            vertices.push_back(cube.vertices[cube.faces[f].loop[k]] + VECTOR(1e-12 * k, 0, 0));
        }
        loops.push_back(loop);
    }
    POLYHEDRON soup = MakeSolid(vertices, loops);
    ASSERT_EQ(soup.vertexCount, 24);
    ASSERT_TRUE(weldVertices(soup));
    EXPECT_EQ(soup.vertexCount, 8);
    EXPECT_EQ(soup.faceCount, 6);
    // No call to rebuildEdges comes before this: weldVertices itself leaves the edges ready, and
    // 12 shows that the squares now share their corners.
    EXPECT_EQ(soup.edgeCount, 12);

    // Vertices 1 and 2 are 1e-11 apart and become one. Face {0, 1, 2} is left with two corners and
    // goes, while {0, 1, 3} stays, with three vertices in use.
    POLYHEDRON sliver = MakeSolid({{0, 0, 0}, {1, 0, 0}, {1, 1e-11, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 3}});
    ASSERT_TRUE(weldVertices(sliver));
    EXPECT_EQ(sliver.vertexCount, 3);
    EXPECT_EQ(sliver.faceCount, 1);
    POLYHEDRON empty;
    EXPECT_FALSE(weldVertices(empty));
}

// Copies that straddle the walls of the welding grid are found as well as copies
// inside one cell: every cluster of copies closer than 1e-10 becomes one vertex.
TEST(WeldVertices, CopiesAcrossGridWallsAreMerged)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> cell(-300, 300);
    // Two copies differ by at most 4e-11 on an axis, hence by less than 7e-11 in space, which
    // stays under the 1e-10 limit.
    std::uniform_real_distribution<double> jitter(-2e-11, 2e-11);
    std::vector<VECTOR> vertices;
    std::vector<geometrytest::Loop> loops;
    const int clusters = 3000;
    for (int c = 0; c < clusters; ++c) {
        // On or next to a wall of 1e-8 cells, at scales from the grid's to a stone's.
        const double scale = c % 3 == 0 ? 1e-8 : (c % 3 == 1 ? 1e-3 : 0.37);
        // Every scale is a multiple of 1e-8, so two different centres are about 1e-8 or more
        // apart, far too much to be merged with each other.
        const VECTOR centre(cell(random) * scale, cell(random) * scale, cell(random) * scale);
        geometrytest::Loop loop;
        for (int copy = 0; copy < 3; ++copy) {
            loop.push_back(static_cast<int>(vertices.size()));
            vertices.push_back(centre + VECTOR(jitter(random), jitter(random), jitter(random)));
        }
        loops.push_back(loop);
    }
    POLYHEDRON p;
    p.SetVertices(vertices);
    for (const geometrytest::Loop& loop : loops)
        p.AddFace({loop[0], loop[1], loop[2]}, nullptr);
    ASSERT_TRUE(mergeCloseVertices(p));
    // Each cluster collapses, so every face loses all but one corner and is dropped.
    std::set<std::tuple<double, double, double>> centres;
    // The test's own list still holds the unmerged points, where entry 3 * c is the first copy of
    // cluster c.
    for (int c = 0; c < clusters; ++c)
        centres.emplace(vertices[3 * c].x, vertices[3 * c].y, vertices[3 * c].z);
    EXPECT_EQ(p.vertexCount, static_cast<int>(centres.size()));
    EXPECT_EQ(p.faceCount, 0);
}

TEST(FaceMeasures, AreaCentreApexAndDistance)
{
    POLYHEDRON cube = Cube();
    EXPECT_NEAR(faceArea(cube, 0), 1, 1e-14);
    VECTOR c(0, 0, 0);
    EXPECT_LT((faceCenter(cube, c, 1) - VECTOR(0.5, 0.5, 1)).abs(), 1e-14);
    testing::internal::CaptureStdout();
    // Valid faces are 0 to 5. An index past them gives area 0 and a message on standard output,
    // which is compared whole, number included, so a change to that text must be made here too.
    EXPECT_EQ(faceArea(cube, 6), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: FILE - PolyhedrEx.cpp, LINE - 1982\n");

    EXPECT_NEAR(pointToFaceDistance(cube, VECTOR(0.5, 0.5, 3), 1, cube.vertices), 2, 1e-14);
    // This point lies in the plane of the top face but beside the square. The expected value is
    // the distance to the corner (1,0,1), the root of 4.25 or about 2.06, and not the 2 to the
    // side x = 1.
    EXPECT_NEAR(pointToFaceDistance(cube, VECTOR(3, 0.5, 1), 1, cube.vertices),
                (VECTOR(3, 0.5, 1) - VECTOR(1, 0, 1)).abs(), 1e-14);

    POLYHEDRON square = MakeSolid({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
    int apex = -1;
    ASSERT_TRUE(findFaceApex(square, 0, 0, 1, apex));
    // Corners 2 and 3 are equally far from the edge 0-1, so this pins which of them is chosen.
    EXPECT_EQ(apex, 3);
    POLYHEDRON tetra = Tetrahedron();
    ASSERT_TRUE(findFaceApex(tetra, 0, 0, 2, apex));
    EXPECT_EQ(apex, 1);

    // Half the space diagonal of the unit cube: the root of 3 * 0.25.
    EXPECT_NEAR(polyhedronRadius(cube), std::sqrt(0.75), 1e-15);
    EXPECT_LT((polyhedronCentroid(cube) - VECTOR(0.5, 0.5, 0.5)).abs(), 1e-15);
}

TEST(FaceFrames, FrameOfASquareAndPatchesOfACube)
{
    FaceFrame frame;
    makeFaceFrame(frame, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, nullptr);
    EXPECT_LT((frame.origin - VECTOR(0.5, 0.5, 0)).abs(), 1e-15);
    EXPECT_NEAR(frame.maxU - frame.minU, 1, 1e-15);
    // The extents are measured from the origin at the square's centre, so a side of 1 reaches 0.5
    // each way.
    EXPECT_NEAR(frame.maxV, 0.5, 1e-15);
    // Only the size is checked, which leaves the side the normal points to open.
    EXPECT_NEAR(std::fabs(frame.plane.normal.z), 1, 1e-15);
    EXPECT_NEAR(frame.plane.d, 0, 1e-15);
    EXPECT_NEAR(frame.uAxis.z, 0, 1e-15);

    makeFaceFrame(frame, {{0, 0, 0}, {1, 0, 0}}, nullptr);  // too few points for a plane
    // The frame still held the square's axes, so zero here shows that a failed call clears them.
    // The extents become huge instead of empty.
    EXPECT_EQ(frame.uAxis.abs(), 0);
    EXPECT_GT(frame.maxU, 1e300);
    // The plane comes from the first three points alone: on one line, they give none,
    // whatever the others are.
    makeFaceFrame(frame, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}}, nullptr);
    EXPECT_EQ(frame.origin.abs(), 0);
    EXPECT_EQ(frame.uAxis.abs() + frame.vAxis.abs(), 0);
    EXPECT_GT(frame.maxU, 1e300);
    EXPECT_LT(frame.minV, -1e300);

    const PLANE tilted(VECTOR(0, 0.6, 0.8), -1);
    // Both points satisfy 0.8 * 1.25 - 1 = 0. Two are enough here because the plane is given.
    makeFaceFrame(frame, {{0, 0, 1.25}, {1, 0, 1.25}}, &tilted);
    VECTOR2 flat(0, 0);
    CContour2d contour(std::vector<VECTOR2>{toFaceFrame(frame, flat, VECTOR(0.3, 1, 2))});
    std::vector<VECTOR> back;
    fromFaceFrame(frame, contour, back);
    const VECTOR p(0.3, 1, 2);
    // The point is 0.6 + 1.6 - 1 = 1.2 off the plane, and the trip through the frame loses that
    // height: it comes back as (0.3, 0.28, 1.04).
    const VECTOR onPlane = p - tilted.normal * ((tilted.normal | p) + tilted.d);
    EXPECT_LT((back[0] - onPlane).abs(), 1e-14);

    std::vector<FacePatch> patches;
    buildFacePatches(patches, Cube());
    ASSERT_EQ(patches.size(), 6u);
    for (const FacePatch& patch : patches) {
        // Four corners and the closing one, as in the face loops.
        EXPECT_EQ(patch.contour.GetCount(), 5);
        double farthest = 0;
        for (const VECTOR2& q : patch.contour.Points())
            farthest = std::max(farthest, (q - patch.centre).abs());
        // Compared without a tolerance, so the radius must come from the same distances to the
        // centre, rounded the same way.
        EXPECT_EQ(patch.radius, farthest);
    }
}

}  // namespace
