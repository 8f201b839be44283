// Finding the stone and its inclusions in a scene graph and turning their
// geometries into faces, polyhedron records and triangles.
#include "FacetMesh.h"
#include "OSGDiamondNodeExtractor.h"
#include "TracerRig.h"

#include <Polyhedron.h>

#include <osg/Switch>

#include <gtest/gtest.h>

#include <functional>

using namespace tracertest;
using tracerpanel::FacetMesh;

namespace {

// One graph and what both visitors must report for it. The finder flag is true exactly in the rows
// that expect a stone; inclusions alone leave it false.
struct GraphCase {
    const char* name;
    std::function<osg::ref_ptr<osg::Node>()> build;
    size_t stones;
    size_t inclusions;
    bool finderFinds;
};

TEST(DiamondNodes, StoneAndInclusionGeodesAreCollectedByTheirOwnExactValue)
{
    // Makes a builder for a single tagged box. The inner lambda copies the pointer, which stays
    // valid because the tags passed in are string literals.
    const auto one = [](const char* type) {
        return [type] { return osg::ref_ptr<osg::Node>(Tagged(Box({0, 0, 0}, {1, 1, 1}), type)); };
    };
    const GraphCase cases[] = {
        {"Diamond", one("Diamond"), 1, 0, true},
        {"Rough", one("Rough"), 1, 0, true},
        {"lower case", one("diamond"), 0, 0, false},
        {"upper case", one("DIAMOND"), 0, 0, false},
        {"trailing blank", one("Diamond "), 0, 0, false},
        {"Inclusion", one("Inclusion"), 0, 1, false},
        {"plural", one("Inclusions"), 0, 0, false},
        {"group tagged above a plain geode",
         [] {
             osg::ref_ptr<osg::Group> group = new osg::Group;
             // The tag sits on the group and not on the geode below it: a geode does not inherit
             // the value, so nothing is collected.
             group->setUserValue("ModelType", std::string("Diamond"));
             osg::ref_ptr<osg::Geode> geode = new osg::Geode;
             geode->addDrawable(Box({0, 0, 0}, {1, 1, 1}));
             group->addChild(geode);
             return osg::ref_ptr<osg::Node>(group);
         },
         0, 0, false},
        {"hidden by a node mask of 0",
         [] {
             osg::ref_ptr<osg::Group> group = new osg::Group;
             osg::ref_ptr<osg::Geode> geode = Tagged(Box({0, 0, 0}, {1, 1, 1}), "Diamond");
             // An OSG visitor with default masks skips a node whose mask is 0. The stone expected
             // here therefore requires both visitors to look past the node mask.
             geode->setNodeMask(0);
             group->addChild(geode);
             return osg::ref_ptr<osg::Node>(group);
         },
         1, 0, true},
        {"switched off",
         [] {
             osg::ref_ptr<osg::Switch> group = new osg::Switch;
             // Adding the child with false switches it off, which hides it from a visitor that
             // walks active children only. Both visitors have to walk all children to find this
             // stone.
             group->addChild(Tagged(Box({0, 0, 0}, {1, 1, 1}), "Diamond"), false);
             return osg::ref_ptr<osg::Node>(group);
         },
         1, 0, true},
        {"one geode under two parents",
         [] {
             // The shared geode is reached once through each parent, so it counts as two
             // inclusions. Merging them by node would be wrong, since every path to the root can
             // carry its own transform.
             osg::ref_ptr<osg::Group> root = new osg::Group;
             osg::ref_ptr<osg::Geode> shared = Tagged(Box({0, 0, 0}, {1, 1, 1}), "Inclusion");
             for (int i = 0; i < 2; ++i) {
                 osg::ref_ptr<osg::Group> parent = new osg::Group;
                 parent->addChild(shared);
                 root->addChild(parent);
             }
             return osg::ref_ptr<osg::Node>(root);
         },
         0, 2, false},
        {"stone with two inclusions", [] { return osg::ref_ptr<osg::Node>(Stone(2)); }, 1, 2, true},
    };
    for (const GraphCase& c : cases) {
        osg::ref_ptr<osg::Node> root = c.build();
        // Both visitors are made anew for each row, so that results gathered from one graph cannot
        // be counted in the next.
        OSGDiamondNodeExtractor extractor;
        root->accept(extractor);
        EXPECT_EQ(c.stones, extractor.stoneGeometries.size()) << c.name;
        EXPECT_EQ(c.inclusions, extractor.inclusionGeometries.size()) << c.name;
        OSGDiamondNodeFinder finder;
        root->accept(finder);
        EXPECT_EQ(c.finderFinds, finder.found) << c.name;
    }
}

// A transform above the stone moves it where it is drawn.
TEST(DiamondNodes, TransformsAboveAGeodeApplyToItsVertices)
{
    osg::ref_ptr<osg::MatrixTransform> moved = new osg::MatrixTransform(osg::Matrixd::translate(10, 0, 0));
    osg::ref_ptr<osg::MatrixTransform> scaled = new osg::MatrixTransform(osg::Matrixd::scale(2, 2, 2));
    moved->addChild(scaled);
    scaled->addChild(Tagged(Box({0, 0, 0}, {1, 1, 1}), "Diamond"));
    OSGDiamondNodeExtractor extractor;
    // The visit starts at the outer transform itself, so its translation has to be part of the
    // collected matrix too.
    moved->accept(extractor);
    ASSERT_EQ(1u, extractor.stoneGeometries.size());
    FacetMesh mesh;
    ASSERT_EQ(0, tracerpanel::ConvertGeometry(*extractor.stoneGeometries[0].geometry,
                                              extractor.stoneGeometries[0].toRoot, mesh));
    ASSERT_EQ(8u, mesh.vertices.size());
    EXPECT_EQ(osg::Vec3d(10, 0, 0), mesh.vertices[0]);
    // The inner transform applies first: corner (1, 1, 1) is scaled to (2, 2, 2) and then moved to
    // (12, 2, 2). Matrices multiplied in the wrong order would give (22, 2, 2).
    EXPECT_EQ(osg::Vec3d(12, 2, 2), mesh.vertices[7]);
}

// One primitive set over six points with the faces it must give. The corner count is per face, not
// a total, and goes unread in the row for lines, which has no faces.
struct SetCase {
    const char* name;
    std::function<osg::ref_ptr<osg::PrimitiveSet>()> set;
    size_t faces;
    size_t corners;
};

// Every set mode gives the faces it draws: a polygon is one facet, a list of
// triangles is one face per triangle, strips and fans per triangle.
TEST(FacetMeshes, PrimitiveSetsBecomeTheFacesTheyDraw)
{
    // With six points a triangle list gives 6 / 3 = 2 faces, while a strip and a fan each give 6 -
    // 2 = 4. The polygon must stay one face of six corners instead of being split. Lines enclose
    // no area: they convert without an error and add no face.
    const SetCase cases[] = {
        {"polygon", [] { return osg::ref_ptr<osg::PrimitiveSet>(new osg::DrawArrays(GL_POLYGON, 0, 6)); }, 1, 6},
        {"triangles", [] { return osg::ref_ptr<osg::PrimitiveSet>(new osg::DrawArrays(GL_TRIANGLES, 0, 6)); }, 2, 3},
        {"quads", [] { return osg::ref_ptr<osg::PrimitiveSet>(new osg::DrawArrays(GL_QUADS, 0, 4)); }, 1, 4},
        {"triangle strip", [] { return osg::ref_ptr<osg::PrimitiveSet>(new osg::DrawArrays(GL_TRIANGLE_STRIP, 0, 6)); },
         4, 3},
        {"triangle fan", [] { return osg::ref_ptr<osg::PrimitiveSet>(new osg::DrawArrays(GL_TRIANGLE_FAN, 0, 6)); }, 4,
         3},
        {"lines", [] { return osg::ref_ptr<osg::PrimitiveSet>(new osg::DrawArrays(GL_LINES, 0, 6)); }, 0, 0},
        {"indexed triangles",
         [] {
             // Nine indices make three triangles although there are six points, so faces must be
             // counted from the indices and not from the vertex array.
             osg::ref_ptr<osg::DrawElementsUShort> set = new osg::DrawElementsUShort(GL_TRIANGLES);
             for (unsigned short i : {0, 1, 2, 2, 3, 4, 4, 5, 0})
                 set->push_back(i);
             return osg::ref_ptr<osg::PrimitiveSet>(set);
         },
         3, 3},
    };
    for (const SetCase& c : cases) {
        osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
        osg::ref_ptr<osg::Vec3Array> points = new osg::Vec3Array;
        // Steps of 1.047 radians, about 60 degrees, put the points on a regular hexagon: no two
        // coincide and the polygon is convex.
        for (int i = 0; i < 6; ++i)
            points->push_back(osg::Vec3(std::cos(i * 1.047f), std::sin(i * 1.047f), 0.0f));
        geometry->setVertexArray(points);
        geometry->addPrimitiveSet(c.set());
        FacetMesh mesh;
        ASSERT_EQ(0, tracerpanel::ConvertGeometry(*geometry, osg::Matrixd(), mesh)) << c.name;
        ASSERT_EQ(c.faces, mesh.faces.size()) << c.name;
        for (const auto& face : mesh.faces)
            EXPECT_EQ(c.corners, face.size()) << c.name;
    }
}

// Only arrays of three-component points are vertices; a face naming a
// vertex that does not exist makes no mesh.
TEST(FacetMeshes, ForeignVertexArraysAndStrayIndicesAreRefused)
{
    const std::pair<const char*, std::function<osg::ref_ptr<osg::Geometry>()>> cases[] = {
        {"four components",
         [] {
             osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
             g->setVertexArray(new osg::Vec4Array(3));
             g->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
             return g;
         }},
        {"two components",
         [] {
             osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
             g->setVertexArray(new osg::Vec2Array(3));
             g->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
             return g;
         }},
        {"no vertex array", [] { return osg::ref_ptr<osg::Geometry>(new osg::Geometry); }},
        {"index past the vertices",
         [] {
             osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
             g->setVertexArray(new osg::Vec3Array(3));
             // Starting at 1 with a count of 3 names vertices 1, 2 and 3, but the array ends at 2.
             g->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 1, 3));
             return g;
         }},
    };
    for (const auto& c : cases) {
        FacetMesh mesh;
        // The single vertex is a marker. A refused geometry must leave the caller's mesh as it
        // was, so its size is still 1 afterwards, neither cleared nor partly filled.
        mesh.vertices.resize(1);
        EXPECT_EQ(-1, tracerpanel::ConvertGeometry(*c.second(), osg::Matrixd(), mesh)) << c.first;
        EXPECT_EQ(1u, mesh.vertices.size()) << c.first;
    }
    // Double precision points are accepted like single precision ones: the number of components
    // decides, not their type.
    osg::ref_ptr<osg::Geometry> doubles = new osg::Geometry;
    doubles->setVertexArray(new osg::Vec3dArray(3));
    doubles->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
    FacetMesh mesh;
    EXPECT_EQ(0, tracerpanel::ConvertGeometry(*doubles, osg::Matrixd(), mesh));
    EXPECT_EQ(1u, mesh.faces.size());
}

// A cube checks the record's counts against each other: six faces of four sides are 24 sides, two
// to an edge, which gives 12 edges, and 8 - 12 + 6 = 2 as for a closed solid.
TEST(FacetMeshes, ABoxOfQuadFacetsIsAClosedPolyhedronRecord)
{
    FacetMesh mesh;
    ASSERT_EQ(0, tracerpanel::ConvertGeometry(*Box({0, 0, 0}, {1, 1, 1}), osg::Matrixd(), mesh));
    std::shared_ptr<POLYHEDRON> polyhedron;
    ASSERT_EQ(0, tracerpanel::MakePolyhedron(mesh, polyhedron));
    ASSERT_TRUE(polyhedron);
    EXPECT_EQ(8, polyhedron->vertexCount);
    EXPECT_EQ(6, polyhedron->faceCount);
    EXPECT_EQ(12, polyhedron->edgeCount);
    EXPECT_TRUE(polyhedron->IsConsistent());
    for (int f = 0; f < 6; ++f) {
        // The loop length of a four-cornered face is 5, one more than its corners; code walking
        // the loops must not take it for the corner count.
        EXPECT_EQ(5, polyhedron->LoopLength(f));
        // Outward planes: the box's centre lies behind every face.
        const PLANE plane = polyhedron->GetFacePlane(f);
        // For the face at x = 1 with unit normal (1, 0, 0) and d = -1 the centre gives 0.5 - 1 =
        // -0.5; a face wound the other way would give +0.5. The parentheses are needed because |
        // binds more loosely than + in C++.
        EXPECT_LT((plane.normal | VECTOR(0.5, 0.5, 0.5)) + plane.d, 0.0) << f;
    }
    // In a closed surface two different faces meet at every edge. The same face on both sides
    // would mean that a neighbour was not matched.
    for (int e = 0; e < 12; ++e)
        EXPECT_NE(polyhedron->edges[e].faceA, polyhedron->edges[e].faceB) << e;
}

// A mesh of more vertices than a polyhedron record counts keeps every index
// whole as triangles instead of wrapping at 65,536.
TEST(FacetMeshes, MeshesBeyondTheRecordsCountsKeepTheirIndices)
{
    // 300 x 250 points are 75,000 vertices, more than a 16-bit count can hold.
    constexpr unsigned kColumns = 300, kRows = 250;
    osg::ref_ptr<osg::Geometry> grid = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> points = new osg::Vec3Array;
    for (unsigned r = 0; r < kRows; ++r)
        for (unsigned c = 0; c < kColumns; ++c)
            points->push_back(osg::Vec3(static_cast<float>(c), static_cast<float>(r), 0.0f));
    grid->setVertexArray(points);
    osg::ref_ptr<osg::DrawElementsUInt> triangles = new osg::DrawElementsUInt(GL_TRIANGLES);
    for (unsigned r = 0; r + 1 < kRows; ++r)
        for (unsigned c = 0; c + 1 < kColumns; ++c) {
            // The lower left corner of a grid cell, as points are stored row by row. For r = 1 and
            // c = 2 it is 302, and the cell becomes the triangles 302, 303, 603 and 302, 603, 602.
            const unsigned a = r * kColumns + c;
            for (unsigned i : {a, a + 1, a + kColumns + 1, a, a + kColumns + 1, a + kColumns})
                triangles->push_back(i);
        }
    grid->addPrimitiveSet(triangles);
    FacetMesh mesh;
    ASSERT_EQ(0, tracerpanel::ConvertGeometry(*grid, osg::Matrixd(), mesh));
    ASSERT_EQ(kColumns * kRows, mesh.vertices.size());
    std::shared_ptr<POLYHEDRON> polyhedron;
    // The refusal, with the pointer left null, is what makes the view scene's preparation fall
    // back to FanTriangles.
    EXPECT_EQ(-1, tracerpanel::MakePolyhedron(mesh, polyhedron));
    EXPECT_FALSE(polyhedron);
    std::vector<double> vertices;
    std::vector<int> indices;
    tracerpanel::FanTriangles(mesh, vertices, indices);
    // A fan over a face of three corners is that triangle itself, so the output must match the
    // input index by index: 299 x 249 cells with six indices each, 446,706 in all.
    ASSERT_EQ(triangles->size(), indices.size());
    for (size_t i = 0; i < indices.size(); ++i)
        ASSERT_EQ(static_cast<int>((*triangles)[i]), indices[i]) << i;
    // The last cell starts at 74,698, and its second last index is 74,698 + 301 = 74,999, the
    // final vertex. Cut to 16 bits it would read 9,463.
    EXPECT_EQ(kColumns * kRows - 1, static_cast<unsigned>(indices[indices.size() - 2]));
}

}  // namespace
