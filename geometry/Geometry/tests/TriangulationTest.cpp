// Both triangulation roads, through the exported triangulator: the welded
// triangulation (Triangulate, the one the ray tracer panel calls) and the plain face
// split (TriangulateFaces).
#include "PolyhedrEx.h"
#include "TestSolids.h"
#include "Triangulator3D.h"
#include "impl/TriangulationImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using geometrytest::Cube;
using geometrytest::MakeSolid;

// The exported object, held for one test.
class Triangulator : public ::testing::Test {
protected:
    Triangulator() : m_object(new Geometry::CTriangulatiorImpl()) { m_object->AddRef(); }
    ~Triangulator() override { m_object->Release(); }

    // The result's record, or null; the holder is released with the fixture.
    const POLYHEDRON* Run(bool welded, const POLYHEDRON* input, std::int32_t& error)
    {
        IPolyhedronPtr* result =
            welded ? m_object->Triangulate(input, &error) : m_object->TriangulateFaces(input, &error);
        if (result == nullptr)
            return nullptr;
        m_results.emplace_back(result);
        return result->GetPolyhedron();
    }

    struct Releaser {
        void operator()(IPolyhedronPtr* p) const { p->Release(); }
    };
    Geometry::ITriangulation3D* m_object;
    std::vector<std::unique_ptr<IPolyhedronPtr, Releaser>> m_results;
};

VECTOR TriangleNormal(const POLYHEDRON& p, int face)
{
    const std::uint16_t* loop = p.faces[face].loop;
    const VECTOR n = (p.vertices[loop[1]] - p.vertices[loop[0]]) & (p.vertices[loop[2]] - p.vertices[loop[0]]);
    return n / n.abs();
}

double TotalArea(const POLYHEDRON& p)
{
    double area = 0;
    for (int f = 0; f < p.faceCount; ++f) {
        const std::uint16_t* loop = p.faces[f].loop;
        area += ((p.vertices[loop[1]] - p.vertices[loop[0]]) & (p.vertices[loop[2]] - p.vertices[loop[0]])).abs() / 2;
    }
    return area;
}

// Every triangle turns about its plane's normal, and that normal is the outward
// normal of the source face it lies in.
void ExpectOutwardTriangles(const POLYHEDRON& p)
{
    for (int f = 0; f < p.faceCount; ++f) {
        ASSERT_EQ(p.LoopLength(f), 4);
        EXPECT_GT(TriangleNormal(p, f) | p.faces[f].plane.normal, 1 - 1e-12) << f;
    }
}

TEST_F(Triangulator, CubeGivesTwelveTrianglesOnBothRoads)
{
    const POLYHEDRON cube = Cube();
    for (const bool welded : {true, false}) {
        std::int32_t error = -1;
        const POLYHEDRON* p = Run(welded, &cube, error);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(p->faceCount, 12);
        EXPECT_EQ(p->vertexCount, 8);
        EXPECT_EQ(p->edgeCount, 18);
        ExpectOutwardTriangles(*p);
        EXPECT_NEAR(TotalArea(*p), 6, 1e-14);
    }
}

TEST_F(Triangulator, ConcaveFacesAreSplitWithoutCoveringTheirNotches)
{
    const POLYHEDRON prism = geometrytest::LPrism();
    for (const bool welded : {true, false}) {
        std::int32_t error = -1;
        const POLYHEDRON* p = Run(welded, &prism, error);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->faceCount, 2 * 4 + 6 * 2);  // an L of six corners gives four triangles
        ExpectOutwardTriangles(*p);
        EXPECT_NEAR(TotalArea(*p), 2 * 3 + 8, 1e-13);
    }
    // An arrow head of five corners: three triangles, none in the notch.
    POLYHEDRON arrow = MakeSolid({{0, 0, 0}, {2, 1, 0}, {0, 2, 0}, {0.5, 1, 0}, {-1, 1, 0}}, {{0, 1, 2, 3, 4}});
    std::vector<double> coordinates;
    std::vector<int> triangles;
    ASSERT_TRUE(splitPolyhedronFaces(arrow, coordinates, triangles, nullptr));
    EXPECT_EQ(triangles.size(), 9u);
}

TEST_F(Triangulator, TrianglesPassThroughAndCopiesAreWelded)
{
    POLYHEDRON tetra =
        MakeSolid({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}});
    std::int32_t error = -1;
    const POLYHEDRON* faces = Run(false, &tetra, error);
    ASSERT_NE(faces, nullptr);
    ASSERT_EQ(faces->faceCount, 4);
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(faces->faces[f].plane.d, tetra.faces[f].plane.d);
        EXPECT_EQ(std::vector<int>(faces->faces[f].loop, faces->faces[f].loop + 4),
                  std::vector<int>(tetra.faces[f].loop, tetra.faces[f].loop + 4));
    }

    // A ninth vertex that copies vertex 6 and is used by one face.
    const POLYHEDRON cube = Cube();
    std::vector<VECTOR> vertices(cube.vertices, cube.vertices + 8);
    vertices.push_back(vertices[6]);
    POLYHEDRON doubled =
        MakeSolid(vertices, {{0, 3, 2, 1}, {4, 5, 8, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}});
    const POLYHEDRON* welded = Run(true, &doubled, error);
    ASSERT_NE(welded, nullptr);
    EXPECT_EQ(welded->vertexCount, 8);
    EXPECT_EQ(welded->edgeCount, 18);
}

TEST_F(Triangulator, BadInputGivesNullAndErrorOne)
{
    POLYHEDRON empty;
    POLYHEDRON noFaces = Cube();
    POLY_FACE* faces = noFaces.faces;
    noFaces.faces = nullptr;
    for (const bool welded : {true, false})
        for (const POLYHEDRON* input : {static_cast<const POLYHEDRON*>(nullptr), static_cast<const POLYHEDRON*>(&empty),
                                        static_cast<const POLYHEDRON*>(&noFaces)}) {
            std::int32_t error = 0;
            EXPECT_EQ(Run(welded, input, error), nullptr);
            EXPECT_EQ(error, 1);
        }
    noFaces.faces = faces;
    POLYHEDRON stays;
    EXPECT_FALSE(triangulatePolyhedron(stays));
    EXPECT_TRUE(stays.IsEmpty());
}

// A caller's loop that never closes is refused without reading past what a loop of
// the record's vertices can hold. The loop of a tetrahedron's face ends in front of a
// page that cannot be read, after the entries that it names: {0, 2, 1} and two more
// vertices (the five entries that a loop of four vertices can hold), or {0, 2, 1} and
// an entry that is no vertex. Reading on to the closing entry that never comes stops
// the program at the page.
TEST_F(Triangulator, ALoopThatNeverClosesIsRefusedWithoutReadingPastIt)
{
    for (const std::vector<std::uint16_t>& entries :
         {std::vector<std::uint16_t>{0, 2, 1, 3, 1}, std::vector<std::uint16_t>{0, 2, 1, 0xFFFF}}) {
        const geometrytest::GuardedLoop loop(entries);
        const geometrytest::TetrahedronWithLoop tetra(loop.Entries());
        for (const bool welded : {true, false}) {
            std::int32_t error = -1;
            EXPECT_EQ(Run(welded, tetra.Get(), error), nullptr) << entries.size();
            EXPECT_EQ(error, 1);
        }
        EXPECT_FALSE(tetra.Get()->IsConsistent());
    }
}

// A face that cannot be split yields no triangle: the plain split leaves it out and
// hands back the rest, whose edges are rebuilt as they stand; the welded road fails
// with error 1. Neither writes a line.
TEST_F(Triangulator, AFaceThatCannotBeSplitIsLeftOut)
{
    POLYHEDRON bowTie = Cube();
    std::swap(bowTie.faces[4].loop[1], bowTie.faces[4].loop[2]);  // crosses itself
    bowTie.faces[4].loop[4] = bowTie.faces[4].loop[0];
    // A face without a usable plane cannot be laid flat.
    POLYHEDRON unset = Cube();
    unset.faces[4].plane = PLANE(VECTOR(0, 0, 0), 0);
    // A loop of nine entries around a pentagon's five vertices: longer than the
    // vertex count plus one.
    POLYHEDRON looped = MakeSolid({{0, 0, 0}, {2, 0, 0}, {3, 2, 0}, {1, 3, 0}, {-1, 2, 0}}, {{0, 1, 2, 3, 4}});
    const std::uint16_t long_loop[9] = {0, 1, 2, 3, 4, 1, 2, 3, 0};
    delete[] looped.faces[0].loop;
    looped.faces[0].loop = NewFaceLoop(long_loop, 9);
    struct Case {
        const POLYHEDRON* input;
        int triangles;  // what the plain split hands back
    } cases[] = {{&bowTie, 10}, {&unset, 10}};
    for (const Case& c : cases) {
        std::int32_t error = -1;
        testing::internal::CaptureStdout();
        const POLYHEDRON* split = Run(false, c.input, error);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_NE(split, nullptr);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(split->faceCount, c.triangles);
        // None of them carries the plane of the face left out.
        for (int f = 0; f < split->faceCount; ++f)
            EXPECT_GT((split->faces[f].plane.normal - c.input->faces[4].plane.normal).abs(), 0.5) << f;
        testing::internal::CaptureStdout();
        EXPECT_EQ(Run(true, c.input, error), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(error, 1);
    }

    for (const POLYHEDRON* input : {static_cast<const POLYHEDRON*>(&bowTie), static_cast<const POLYHEDRON*>(&looped)}) {
        CTriangulator3D engine(*input);
        std::vector<VECTOR> points;
        std::vector<TriangleIndices> triangles;
        ASSERT_TRUE(engine.SplitFaces(points, triangles));
        std::vector<int> sources;
        engine.GetTriangleFaces(sources);
        EXPECT_EQ(sources.size(), triangles.size());
        EXPECT_EQ(std::count(sources.begin(), sources.end(), input == &bowTie ? 4 : 0), 0);
        EXPECT_EQ(points.size(), static_cast<size_t>(input->vertexCount));
    }
}

TEST_F(Triangulator, MoreTrianglesThanTheRecordHoldsAreRefused)
{
    // A flat sheet of 182 x 181 squares splits into 65,884 triangles.
    const int columns = 182, rows = 181;
    std::vector<VECTOR> vertices;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
            vertices.emplace_back(c, r, 0);
    POLYHEDRON sheet;
    sheet.SetVertices(vertices);
    std::vector<std::uint16_t> entries;
    std::vector<int> starts{0};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int a = r * (columns + 1) + c;
            for (const int corner : {a, a + 1, a + columns + 2, a + columns + 1, a})
                entries.push_back(static_cast<std::uint16_t>(corner));
            starts.push_back(static_cast<int>(entries.size()));
        }
    POLY_FACE* faces = newFaceArray(entries, starts);
    for (int f = 0; f < rows * columns; ++f)
        faces[f].plane = PLANE(VECTOR(0, 0, 1), 0);
    sheet.SetFaces(faces, rows * columns);
    std::int32_t error = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Run(false, &sheet, error), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: FILE - Triangulator3D.cpp, LINE - 202\n");
    EXPECT_EQ(error, 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Run(true, &sheet, error), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(error, 1);
}

}  // namespace
