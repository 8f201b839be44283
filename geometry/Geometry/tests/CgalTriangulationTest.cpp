// The triangulation against CGAL's Polygon_mesh_processing::triangulate_faces: on
// each face plane of the source the triangles of both cover the same area and turn
// the same way.
#include "CgalReference.h"
#include "TestSolids.h"
#include "impl/TriangulationImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

namespace {

namespace PMP = cgalref;

// The POLYHEDRON's faces as a polygon soup.
cgalref::Mesh ToCgalMesh(const POLYHEDRON& p)
{
    std::vector<cgalref::Point3> points;
    for (int i = 0; i < p.vertexCount; ++i)
        points.emplace_back(p.vertices[i].x, p.vertices[i].y, p.vertices[i].z);
    std::vector<std::vector<std::size_t>> polygons;
    // The loop's closing repeat of its first corner is left out, since a soup polygon closes
    // itself.
    for (int f = 0; f < p.faceCount; ++f)
        polygons.emplace_back(p.faces[f].loop, p.faces[f].loop + p.LoopLength(f) - 1);
    return PMP::polygon_soup_to_polygon_mesh(points, polygons);
}

struct PlaneSum {
    double area = 0;
    // Half cross products add up to the same vector whichever diagonals split the face, so two
    // different triangulations can be compared.
    VECTOR normal{0, 0, 0};  // area-weighted
};

using PlaneKey = std::tuple<long long, long long, long long, long long>;

// Which source plane a triangle lies in: the face planes of the test solids are all
// distinct, so the rounded plane names the face.
PlaneKey KeyOf(const VECTOR& a, const VECTOR& b, const VECTOR& c)
{
    // Here & is the cross product and | the dot product. The triangle must have area, because n is
    // divided by its length. A triangle turned the other way negates both normal and offset, so it
    // lands under another key.
    VECTOR n = (b - a) & (c - a);
    n = n / n.abs();
    // Steps of 1e-6 absorb rounding noise between triangles of one face: the plane z = 0.5 facing
    // up gives (0, 0, 1000000, -500000).
    auto round = [](double v) { return static_cast<long long>(std::llround(v * 1e6)); };
    return PlaneKey(round(n.x), round(n.y), round(n.z), round(-(n | a)));
}

void Add(std::map<PlaneKey, PlaneSum>& sums, const VECTOR& a, const VECTOR& b, const VECTOR& c)
{
    const VECTOR cross = (b - a) & (c - a);
    PlaneSum& sum = sums[KeyOf(a, b, c)];
    sum.area += cross.abs() / 2;
    sum.normal += cross / 2;
}

std::map<PlaneKey, PlaneSum> CgalSums(const POLYHEDRON& p)
{
    cgalref::Mesh mesh = ToCgalMesh(p);
    EXPECT_TRUE(PMP::triangulate_faces(mesh));
    std::map<PlaneKey, PlaneSum> sums;
    for (const std::vector<cgalref::Point3>& face : mesh.face_points()) {
        std::vector<VECTOR> corners;
        for (const cgalref::Point3& q : face)
            corners.emplace_back(q.x(), q.y(), q.z());
        // EXPECT rather than ASSERT, because ASSERT may only be used in a function returning void.
        EXPECT_EQ(corners.size(), 3u);
        Add(sums, corners[0], corners[1], corners[2]);
    }
    return sums;
}

std::map<PlaneKey, PlaneSum> OurSums(const POLYHEDRON& p)
{
    std::map<PlaneKey, PlaneSum> sums;
    for (int f = 0; f < p.faceCount; ++f) {
        const std::uint16_t* loop = p.faces[f].loop;
        Add(sums, p.vertices[loop[0]], p.vertices[loop[1]], p.vertices[loop[2]]);
    }
    return sums;
}

TEST(TriangulationAgainstCgal, FaceAreasAndNormalsAgree)
{
    auto* triangulator = new Geometry::CTriangulatiorImpl();
    triangulator->AddRef();
    const POLYHEDRON solids[] = {geometrytest::Cube(), geometrytest::LPrism(), geometrytest::RoundStone(9, 14),
                                 geometrytest::RoundStone(3, 40)};
    for (const POLYHEDRON& solid : solids) {
        const std::map<PlaneKey, PlaneSum> reference = CgalSums(solid);
        // Two faces in one plane would merge under one key, so this count confirms that each key
        // stands for one face.
        ASSERT_EQ(static_cast<int>(reference.size()), solid.faceCount);
        for (const bool welded : {true, false}) {
            // Starts at a value other than 0, so the check below shows that the call wrote it.
            std::int32_t error = -1;
            IPolyhedronPtr* result =
                welded ? triangulator->Triangulate(&solid, &error) : triangulator->TriangulateFaces(&solid, &error);
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(error, 0);
            const std::map<PlaneKey, PlaneSum> ours = OurSums(*result->GetPolyhedron());
            ASSERT_EQ(ours.size(), reference.size());
            // With the sizes equal, finding every reference key proves that both sides cover the
            // same planes.
            for (const auto& [key, expected] : reference) {
                const auto found = ours.find(key);
                ASSERT_NE(found, ours.end());
                // The tolerance is relative for large areas and absolute for small ones: 2e-12 at
                // area 1.
                EXPECT_NEAR(found->second.area, expected.area, 1e-12 * (1 + expected.area));
                const VECTOR a = found->second.normal, b = expected.normal;
                // The cosine of the angle between both normals, so their lengths play no part.
                EXPECT_GT((a | b) / (a.abs() * b.abs()), 1 - 1e-12);
            }
            // The holder deletes itself and its polyhedron here; the sums in ours are values and
            // don't point into it.
            result->Release();
        }
    }
    triangulator->Release();
}

}  // namespace
