// Cuts exactly along a face plane of the solid: with the solid on the kept side the
// solid stays whole, with the solid on the other side nothing is left. The reference
// volumes are CGAL's clip of the same solid, triangulated.
#include "FacetMath/solids/PolyhedronCut.h"
#include "ReferenceMesh.h"
#include "SolidFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace vel;

namespace {

using cgalref::Mesh;
namespace PMP = cgalref;

double volume(const VelPolyhedron& p)
{
    double six = 0;
    for (unsigned f = 0; f < p.nFaces; ++f)
        for (unsigned k = 1; k + 1 < p.faces[f].count; ++k)
            six += p.vertexes[p.faces[f].index[0]] *
                   (p.vertexes[p.faces[f].index[k]] % p.vertexes[p.faces[f].index[k + 1]]);
    return six / 6;
}

double referenceVolume(const VelPolyhedron& p, const Plane3& plane)
{
    Mesh mesh = solidtest::referenceMesh(p);
    PMP::clip(mesh, {plane.norm.x, plane.norm.y, plane.norm.z, plane.dist});
    return mesh.number_of_faces() ? PMP::volume(mesh) : 0.0;
}

TEST(CutOnFaceTest, AlongEveryFacePlaneInBothDirections)
{
    struct Case {
        std::string name;
        VelPolyhedron solid;
    };
    const std::vector<Case> cases{
        {"unit cube", solidtest::unitCube()},
        {"tetrahedron", solidtest::makeSolid({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                             {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}})},
        {"hexagonal prism", solidtest::prism({{2, 0}, {1, 1.7}, {-1, 1.7}, {-2, 0}, {-1, -1.7}, {1, -1.7}}, 0.5)},
        {"tilted box",
         solidtest::makeSolid({{0.1, 0.2, 0.3},
                               {1.1, 0.5, 0.3},
                               {0.8, 1.5, 0.3},
                               {-0.2, 1.2, 0.3},
                               {0.1, 0.2, 2.3},
                               {1.1, 0.5, 2.3},
                               {0.8, 1.5, 2.3},
                               {-0.2, 1.2, 2.3}},
                              {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}})},
    };
    for (const Case& c : cases) {
        const double whole = volume(c.solid);
        ASSERT_GT(whole, 0) << c.name;
        for (unsigned f = 0; f < c.solid.nFaces; ++f) {
            for (bool outward : {true, false}) {
                SCOPED_TRACE(c.name + ", face " + std::to_string(f) + (outward ? ", solid kept" : ", solid cut away"));
                const Plane3& facePlane = c.solid.faces[f].plane;
                const Plane3 plane = outward ? facePlane : Plane3(-facePlane.norm, -facePlane.dist);
                VelPolyhedron cut;
                unsigned index = 0;
                ASSERT_TRUE(cutPolyhedron(c.solid, plane, cut, index, false));
                const double ref = referenceVolume(c.solid, plane);
                EXPECT_NEAR(volume(cut), ref, 1e-12 * whole);
                if (outward) {
                    // The face in the plane comes back as the cap.
                    EXPECT_EQ(cut.nFaces, c.solid.nFaces);
                    EXPECT_EQ(cut.nVertexes, c.solid.nVertexes);
                } else {
                    // No face is kept; the result's vertexes are those of the face
                    // that lie on the plane's kept side (as rounded).
                    EXPECT_EQ(index, cNoIndex);
                    EXPECT_EQ(cut.nFaces, 0u);
                    EXPECT_EQ(cut.nEdges, 0u);
                    const Face& face = c.solid.faces[f];
                    EXPECT_LE(cut.nVertexes, face.count);
                    for (unsigned v = 0; v < cut.nVertexes; ++v) {
                        bool ofTheFace = false;
                        for (unsigned k = 0; k < face.count; ++k)
                            ofTheFace = ofTheFace || cut.vertexes[v] == c.solid.vertexes[face[k]];
                        EXPECT_TRUE(ofTheFace) << v;
                    }
                }
            }
        }
    }
}

}  // namespace
