// Point distances, 3D intersections, builders, the split into parts and the 3D hull
// (against qconvex of qhull-bin).
#include "FacetMath/PolyhedronTopology.h"
#include "FacetMath/solids/ConvexHull3.h"
#include "FacetMath/solids/Intersect3.h"
#include "FacetMath/solids/PolyhedronBuilders.h"
#include "FacetMath/solids/PolyhedronDistance.h"
#include "SolidFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace vel;

namespace {

TEST(PolyhedronDistanceTest, CubeFeatures)
{
    VelPolyhedron cube;
    makeParallelepiped(cube, 0.5, 0.5, 0.5);
    struct Case {
        Vector3 q;
        double d;
        unsigned vertex, edge, face;
    };
    const unsigned X = cNoIndex;
    for (const Case& c :
         {Case{{0, 0, 0}, -0.5, X, X, 0}, Case{{2, 0, 0}, 1.5, X, X, 3}, Case{{1, 1, 1}, std::sqrt(0.75), 7, X, X}}) {
        unsigned v, e, f;
        const Def<double> d = distance(cube, c.q, v, e, f);
        ASSERT_TRUE(d.isDefined());
        EXPECT_NEAR(d.value, c.d, 1e-12);
        EXPECT_EQ(v, c.vertex);
        EXPECT_EQ(e, c.edge);
        EXPECT_EQ(f, c.face);
    }
    unsigned v, e, f;
    EXPECT_EQ(distance(VelPolyhedron(), Vector3(0, 0, 0), v, e, f).status, DefUndefined);
    EXPECT_EQ(v & e & f, cNoIndex);
    // On an edge: value 0 with that edge.
    const Def<double> onEdge = distance(cube, Vector3(0.5, 0.5, 0.1), v, e, f);
    EXPECT_EQ(onEdge.value, 0.0);
    ASSERT_NE(e, cNoIndex);
    EXPECT_EQ(cube.vertexes[cube.edges[e].vertex0].x, 0.5);
    EXPECT_EQ(cube.vertexes[cube.edges[e].vertex1].y, 0.5);
}

TEST(PolyhedronDistanceTest, FaceDistanceAndPointOverFace)
{
    VelPolyhedron cube;
    makeParallelepiped(cube, 0.5, 0.5, 0.5);
    unsigned pos, edgePos;
    Def<double> d = distance(cube, 3, Vector3(2, 0, 0), pos, edgePos);
    EXPECT_NEAR(d.value, 1.5, 1e-12);
    EXPECT_EQ(pos, cNoIndex);
    EXPECT_EQ(edgePos, cNoIndex);
    d = distance(cube, 3, Vector3(2, 2, 0), pos, edgePos);
    EXPECT_NEAR(d.value, std::sqrt(1.5 * 1.5 * 2), 1e-12);
    EXPECT_EQ(edgePos, 1u);  // face 3 = 4, 6, 7, 5: the edge 6 -> 7 starts at position 1
    EXPECT_EQ(isPointOverFace(cube, 5, Vector3(0, 0, 3), pos, edgePos).value, true);
    EXPECT_EQ(isPointOverFace(cube, 5, Vector3(2, 0, 3), pos, edgePos).value, false);
    const Def<bool> boundary = isPointOverFace(cube, 5, Vector3(0.5, 0.5, 3), pos, edgePos);
    EXPECT_TRUE(boundary.value);
    EXPECT_NE(pos & edgePos, cNoIndex);
    EXPECT_EQ(isPointOverFace(cube, 6, Vector3(0, 0, 3), pos, edgePos).status, DefUndefined);
}

// The box without its top face: at the top corner the edge most nearly perpendicular
// to the offset decides the sign of a face distance; when that edge borders the open
// side it has one face only and the distance stays positive, even though the vertical
// edge's two faces would call the point inside.
TEST(PolyhedronDistanceTest, FaceDistanceOnAnOpenSurface)
{
    VelPolyhedron box;
    makeParallelepiped(box, 0.5, 0.5, 0.5);
    unsigned top = cNoIndex, side = cNoIndex;
    for (unsigned f = 0; f < box.nFaces; ++f) {
        if (box.faces[f].plane.norm == Vector3(0, 0, 1))
            top = f;
        if (box.faces[f].plane.norm == Vector3(1, 0, 0))
            side = f;
    }
    ASSERT_NE(top, cNoIndex);
    ASSERT_NE(side, cNoIndex);
    swap(box.faces[top], box.faces[box.nFaces - 1]);
    if (side == box.nFaces - 1)
        side = top;
    box.resizeFaces(box.nFaces - 1, true);
    box.initEdges();
    const Vector3 q(0.2, 0.6, 0.7);
    unsigned pos, edgePos;
    const Def<double> d = distance(box, side, q, pos, edgePos);
    ASSERT_TRUE(d.isDefined());
    EXPECT_NEAR(d.value, std::sqrt(0.14), 1e-12);
    ASSERT_NE(pos, cNoIndex);
    EXPECT_EQ(box.vertexes[box.faces[side].index[pos]], Vector3(0.5, 0.5, 0.5));
    EXPECT_EQ(edgePos, cNoIndex);
}

// Points on a slanted edge, where |q - a|^2 - t^2 / L rounds below 0 for about one point
// in eight: the distance to a face of the edge is 0 to within rounding, never the root of
// a negative number, and so is the distance to the solid.
TEST(PolyhedronDistanceTest, PointsOnASlantedEdge)
{
    const Vector3 a(0, 0, 0), b(1, 0.3, 0.7);
    const VelPolyhedron tet =
        solidtest::makeSolid({a, b, {0, 1, 0}, {0.2, 0.1, -1}}, {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}});
    ASSERT_GT(tet.volume(), 0);
    unsigned face = cNoIndex;
    for (unsigned f = 0; f < tet.nFaces && face == cNoIndex; ++f)
        if (edgeIndex(tet.faces[f], 0, 1) != cNoIndex)
            face = f;
    ASSERT_NE(face, cNoIndex);
    unsigned rounded = 0;
    for (int i = 1; i < 1000; ++i) {
        const double t = i / 1000.0;
        const Vector3 q = a + (b - a) * t;
        const Vector3 d = b - a;
        rounded += (q - a).qmod() - ((q - a) * d) * ((q - a) * d) / (d * d) < 0;
        unsigned pos, edgePos, v, e, f;
        const Def<double> toFace = distance(tet, face, q, pos, edgePos);
        ASSERT_TRUE(toFace.isDefined()) << t;
        EXPECT_FALSE(std::isnan(toFace.value)) << t;
        EXPECT_LT(std::fabs(toFace.value), 1e-7) << t;
        const Def<double> toSolid = distance(tet, q, v, e, f);
        ASSERT_TRUE(toSolid.isDefined()) << t;
        EXPECT_LT(std::fabs(toSolid.value), 1e-7) << t;
    }
    EXPECT_GT(rounded, 0u);
}

// A tetrahedron whose apex is stored twice: one side face names the copy, and two slivers
// of no area close the surface along the zero-length edge between the apex and its copy.
// From a point beyond the apex the nearest feature is the apex, and the edge most nearly
// perpendicular to the offset decides the sign, here the long edge to (0, 5, 0) between two
// true faces: the edge of no length comes first in the table but has no direction and is
// not taken, so the point is outside.
TEST(PolyhedronDistanceTest, AnEdgeOfNoLengthDoesNotDecideTheSign)
{
    const VelPolyhedron p = solidtest::makeSolid({{0, 0, -3}, {0, 0, -3}, {1, 0, 0}, {0, 5, 0}, {-1, -1, 0}},
                                                 {{2, 3, 4}, {0, 3, 2}, {0, 4, 3}, {1, 2, 4}, {0, 2, 1}, {4, 0, 1}});
    ASSERT_GT(p.volume(), 0);
    ASSERT_EQ(p.edges[0].vertex0, 0u);
    ASSERT_EQ(p.edges[0].vertex1, 1u);
    unsigned v, e, f;
    const Def<double> d = distance(p, Vector3(0, 0, -4), v, e, f);
    ASSERT_TRUE(d.isDefined());
    EXPECT_NEAR(d.value, 1.0, 1e-12);
    EXPECT_EQ(v, 0u);
}

TEST(Intersect3Test, PlanesLinesSegmentsSpheres)
{
    const Def<Line3> line = intersectPlanes(Plane3(Vector3(0, 0, 1), 0), Plane3(Vector3(1, 0, 0), 0));
    EXPECT_EQ(line.value.dir, Vector3(0, 1, 0));
    EXPECT_EQ(line.value.origin, Vector3(0, 0, 0));
    EXPECT_EQ(intersectPlanes(Plane3(Vector3(0, 0, 1), 0), Plane3(Vector3(0, 0, 2), 1)).status, DefUndefined);
    const Plane3 x1(Vector3(1, 0, 0), -1), y2(Vector3(0, 1, 0), -2), z3(Vector3(0, 0, 1), -3);
    EXPECT_EQ(intersectPlanes(x1, y2, z3).value, Vector3(1, 2, 3));
    EXPECT_EQ(intersectPlanes(x1, y2, Plane3(Vector3(2, 0, 0), 0)).status, DefEmpty);
    EXPECT_FALSE(intersectPlaneLine(z3, Line3(Vector3(1, 0, 0), Vector3(0, 0, 0))).isDefined());
    // A line without a direction, or a plane without a normal, meets nothing: the
    // parameter would be a division by zero and the point not a number.
    EXPECT_FALSE(intersectPlaneLine(z3, Line3(Vector3(0, 0, 0), Vector3(0, 0, 1))).isDefined());
    EXPECT_FALSE(
        intersectPlaneLine(Plane3(Vector3(0, 0, 0), 1), Line3(Vector3(0, 0, 1), Vector3(0, 0, 0))).isDefined());
    EXPECT_EQ(intersectPlaneSegment(z3, Segment3(Vector3(0, 0, 3), Vector3(1, 1, 5))).value, Vector3(0, 0, 3));
    EXPECT_FALSE(intersectPlaneSegment(z3, Segment3(Vector3(0, 0, 3), Vector3(1, 1, 3))).isDefined());
    const Plane3 z0(Vector3(0, 0, 1), 0);
    const Segment3 s(Vector3(0, 0, -1), Vector3(0, 0, 1));
    EXPECT_EQ(cutSegment(s, z0).value.b, Vector3(0, 0, 0));
    Segment3 removed, kept;
    ASSERT_TRUE(cutSegment(s, z0, removed, kept));
    EXPECT_EQ(removed.a, Vector3(0, 0, 0));
    EXPECT_EQ(removed.b, Vector3(0, 0, 1));
    EXPECT_FALSE(cutSegment(Segment3(Vector3(0, 0, -2), Vector3(0, 0, -1)), z0, removed, kept));
    EXPECT_EQ(cutSegment(Segment3(Vector3(0, 0, 2), Vector3(0, 0, 1)), z0).status, DefEmpty);
    const Sphere3 unit(Vector3(0, 0, 0), 1);
    const Def<Segment3> chord = intersectSphereLine(unit, Line3(Vector3(1, 0, 0), Vector3(0, 0, 0)));
    EXPECT_EQ(chord.value.a, Vector3(-1, 0, 0));
    EXPECT_EQ(chord.value.b, Vector3(1, 0, 0));
    const Def<Segment3> half = intersectSphereSegment(unit, Segment3(Vector3(0, 0, 0), Vector3(2, 0, 0)));
    EXPECT_EQ(half.value.b, Vector3(1, 0, 0));
    EXPECT_FALSE(intersectSphereSegment(unit, Segment3(Vector3(2, 0, 0), Vector3(2, 0, 0))).isDefined());
    Ellipsoid3 e;
    e.a = 2, e.b = 1, e.c = 1;
    e.spin = Spin3::identity();
    e.o = Vector3(0, 0, 0);
    const Def<Segment3> ex = intersectEllipsoidLine(e, Line3(Vector3(1, 0, 0), Vector3(0, 0, 0)));
    ASSERT_TRUE(ex.isDefined());
    EXPECT_NEAR(ex.value.a.x, -2, 1e-12);
    EXPECT_NEAR(ex.value.b.x, 2, 1e-12);
}

TEST(BuildersTest, StandardSolidsAndTransforms)
{
    VelPolyhedron p;
    makeTetrahedron(p, 1);
    EXPECT_NEAR(p.volume(), 8.0 / 3.0, 1e-12);
    EXPECT_NEAR(p.faces[0].plane.norm.x, 1 / std::sqrt(3.0), 1e-12);
    // Sizes of zero or below leave the solid empty; a size that is not a number is
    // not below zero, and the solid is built of it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double x : {0.0, -1.0, nan}) {
        const unsigned built = std::isnan(x) ? 1 : 0;
        EXPECT_EQ(makeTetrahedron(p, x).nVertexes, 4 * built) << x;
        EXPECT_EQ(makeOctahedron(p, x).nVertexes, 6 * built) << x;
        EXPECT_EQ(makeParallelepiped(p, 1, x, 1).nVertexes, 8 * built) << x;
    }
    makeOctahedron(p, 1);
    EXPECT_EQ(p.nEdges, 12u);
    EXPECT_NEAR(p.volume(), 4.0 / 3.0, 1e-12);
    makeParallelepiped(p, 1, 2, 3);
    EXPECT_NEAR(p.volume(), 48.0, 1e-12);
    EXPECT_EQ(p.faces[5].plane, Plane3(Vector3(0, 0, 1), -3));
    makeParallelepiped(p, 0.5, 0.5, 0.5);
    translate(p, Vector3(0, 0, 1));
    EXPECT_EQ(p.faces[5].plane.dist, -1.5);
    QuasiRandVector3 gen;
    makeRandomConvexPolyhedron(p, 40, gen);
    EXPECT_EQ(p.nVertexes, 40u);
    EXPECT_TRUE(isConvex(p));
}

// A generator whose vectors all lie on the hull already can never give the polyhedron
// more vertexes: the growth gives up instead of drawing for ever.
TEST(BuildersTest, RandomConvexPolyhedronEndsWhenNoPointLiesOutside)
{
    struct SixDirections : RandVector3 {
        unsigned k = 0;
        Vector3 operator()() override
        {
            static const Vector3 d[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
            return d[k++ % 6];
        }
    } gen;
    VelPolyhedron p;
    makeRandomConvexPolyhedron(p, 10, gen);
    EXPECT_EQ(p.nVertexes, 6u);
    EXPECT_EQ(p.nFaces, 8u);
}

TEST(BuildersTest, SplitIntoParts)
{
    VelPolyhedron one, two, both;
    makeTetrahedron(one, 1);
    VelPolyhedronArray parts;
    EXPECT_FALSE(splitPolyhedron(one, parts));
    EXPECT_EQ(parts.count, 0u);
    makeParallelepiped(one, 1, 1, 1);
    two = one;
    translate(two, Vector3(5, 0, 0));
    both.resizeVertexes(16, false);
    std::copy(one.vertexes, one.vertexes + 8, both.vertexes);
    std::copy(two.vertexes, two.vertexes + 8, both.vertexes + 8);
    both.resizeFaces(12, false);
    for (unsigned f = 0; f < 6; ++f) {
        both.faces[2 * f] = one.faces[f];
        both.faces[2 * f + 1] = two.faces[f];
        for (unsigned k = 0; k < 4; ++k)
            both.faces[2 * f + 1][k] += 8;
    }
    both.initEdges();
    ASSERT_TRUE(splitPolyhedron(both, parts));
    ASSERT_EQ(parts.count, 2u);
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_EQ(parts[i].nFaces, 6u);
        EXPECT_EQ(parts[i].nVertexes, 8u);
        EXPECT_NEAR(parts[i].volume(), 8.0, 1e-12);
    }
    EXPECT_LT(parts[0].vertexes[0].x, 2.0);  // in the order of their lowest face
}

// Points from rbox, their hull from qconvex: vertex indices (Fx) and volume (FS).
bool runQhull(const std::string& rboxArgs, std::vector<Vector3>& pts, std::set<unsigned>& vertexes, double& volume)
{
    const std::string file = testing::TempDir() + "solids_rbox_points.txt";
    if (std::system(("rbox " + rboxArgs + " > " + file).c_str()) != 0)
        return false;
    std::ifstream in(file);
    std::string header;
    std::getline(in, header);
    unsigned n;
    in >> n;
    pts.resize(n);
    for (auto& p : pts)
        in >> p.x >> p.y >> p.z;
    FILE* q = popen(("qconvex FS Fx < " + file).c_str(), "r");
    if (!q)
        return false;
    std::stringstream out;
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, q)) > 0)
        out.write(buf, long(got));
    pclose(q);
    unsigned zero, two, count;
    double area;
    out >> zero >> two >> area >> volume >> count;
    for (unsigned i = 0; i < count; ++i) {
        unsigned v;
        out >> v;
        vertexes.insert(v);
    }
    return bool(out);
}

TEST(ConvexHull3Test, MatchesQconvex)
{
    for (const char* args : {"300 D3 t11", "2000 s D3 t12", "1000 D3 W0.01 t13", "500 D3 z t14", "6 c D3 t15"}) {
        std::vector<Vector3> pts;
        std::set<unsigned> ref;
        double refVolume = 0;
        ASSERT_TRUE(runQhull(args, pts, ref, refVolume)) << args;
        VelPolyhedron hull;
        convexHull(pts.data(), unsigned(pts.size()), hull);
        std::set<unsigned> got;
        for (unsigned k = 0; k < hull.nVertexes; ++k)
            for (unsigned i = 0; i < pts.size(); ++i)
                if (pts[i] == hull.vertexes[k])
                    got.insert(i);
        EXPECT_EQ(got, ref) << args;
        EXPECT_NEAR(hull.volume(), refVolume, 1e-9 * refVolume) << args;
        EXPECT_EQ(hull.nFaces, 2 * hull.nVertexes - 4);
        EXPECT_TRUE(isConvex(hull));
    }
}

TEST(ConvexHull3Test, DegenerateInputGivesEmptyHull)
{
    VelPolyhedron hull;
    makeTetrahedron(hull, 1);
    const std::vector<Vector3> flat = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 3, 0}};
    convexHull(flat.data(), unsigned(flat.size()), hull);
    EXPECT_EQ(hull.nFaces, 0u);
    const std::vector<Vector3> line = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    convexHull(line.data(), 4, hull);
    EXPECT_EQ(hull.nVertexes, 0u);
    convexHull(line.data(), 3, hull);
    EXPECT_EQ(hull.nVertexes, 0u);
    VelArray<Plane3> planes;
    convexHull(flat.data(), 5, planes);
    EXPECT_EQ(planes.count, 0u);
}

// Four points of a tetrahedron give it whole, with outward normals; the two
// triangles of each cube face give one plane twice, within rounding when the cube is
// turned; a repeated point, a point inside and points on a face or an edge never become
// vertexes.
TEST(ConvexHull3Test, TetrahedraCubesAndPointsThatAreNoCorners)
{
    const std::vector<Vector3> tet = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    VelPolyhedron hull;
    convexHull(tet.data(), 4, hull);
    ASSERT_EQ(hull.nVertexes, 4u);
    ASSERT_EQ(hull.nFaces, 4u);
    EXPECT_EQ(hull.nEdges, 6u);
    const Vector3 inside(0.25, 0.25, 0.25);
    for (unsigned f = 0; f < hull.nFaces; ++f) {
        ASSERT_EQ(hull.faces[f].count, 3u) << f;
        EXPECT_LT(hull.faces[f].plane.value(inside), 0) << f;
        for (unsigned k = 0; k < 3; ++k)
            EXPECT_NEAR(hull.faces[f].plane.value(hull.vertexes[hull.faces[f][k]]), 0, 1e-15) << f;
    }

    VelPolyhedron cube;
    makeParallelepiped(cube, 1, 1, 1);
    VelArray<Plane3> planes;
    for (double turn : {0.0, 0.3, 1.1, 2.5}) {
        // Turned about z, then about x.
        const double c = std::cos(turn), s = std::sin(turn);
        std::vector<Vector3> turned(cube.vertexes, cube.vertexes + 8);
        for (Vector3& v : turned) {
            const Vector3 z(c * v.x - s * v.y, s * v.x + c * v.y, v.z);
            v = Vector3(z.x, c * z.y - s * z.z, s * z.y + c * z.z);
        }
        convexHull(turned.data(), 8, planes);
        ASSERT_EQ(planes.count, 12u) << turn;
        for (unsigned i = 0; i < planes.count; ++i) {
            unsigned same = 0;
            for (unsigned j = 0; j < planes.count; ++j)
                same += (planes.items[i].norm - planes.items[j].norm).length() < 1e-15 &&
                        std::fabs(planes.items[i].dist - planes.items[j].dist) < 1e-15;
            EXPECT_EQ(same, 2u) << turn << ", plane " << i;
        }
    }

    std::vector<Vector3> pts(cube.vertexes, cube.vertexes + 8);
    pts.insert(pts.begin() + 3, pts[5]);   // a corner given twice
    pts.push_back(Vector3(0, 0, 0));       // inside
    pts.push_back(Vector3(1, 0.2, -0.3));  // on a face
    pts.push_back(Vector3(1, 1, 0.5));     // on an edge
    convexHull(pts.data(), unsigned(pts.size()), hull);
    ASSERT_EQ(hull.nVertexes, 8u);
    EXPECT_EQ(hull.nFaces, 12u);
    std::set<std::tuple<double, double, double>> corners, got;
    for (unsigned k = 0; k < 8; ++k) {
        corners.emplace(cube.vertexes[k].x, cube.vertexes[k].y, cube.vertexes[k].z);
        got.emplace(hull.vertexes[k].x, hull.vertexes[k].y, hull.vertexes[k].z);
    }
    EXPECT_EQ(got, corners);
    EXPECT_TRUE(isConvex(hull));
}

// The plane of a triangle a, b, c made over the edge that the triangle of plane B held,
// with Q across that edge and N the new point: the plane of the pencil of B and Q through
// N, made orthogonal to the triangle's two longer edges, of length 1, and halfway between
// the corners' extreme values.
Plane3 fittedPlane(const Plane3& B, const Plane3& Q, const Vector3& N, const Vector3& a, const Vector3& b,
                   const Vector3& c)
{
    Vector3 n = Q.norm * B.value(N) - B.norm * Q.value(N);
    const Vector3 edges[3] = {b - a, c - b, a - c};
    unsigned shortest = 0;
    for (unsigned k = 1; k < 3; ++k)
        if (edges[k].qmod() < edges[shortest].qmod())
            shortest = k;
    const Vector3 &s = edges[(shortest + 1) % 3], &u = edges[(shortest + 2) % 3];
    const double ss = s.qmod(), uu = u.qmod(), su = s * u, G = ss * uu - su * su;
    const double ns = n * s, nu = n * u;
    n -= s * ((ns * uu - nu * su) / G) + u * ((nu * ss - ns * su) / G);
    n.normalize(1.0);
    const double pa = n * a, pb = n * b, pc = n * c;
    return Plane3(n, -(std::max({pa, pb, pc}) + std::min({pa, pb, pc})) / 2);
}

// Five points step by step. Vertex 0 is the point farthest from the origin, 1 the one
// farthest from it, 2 the farthest from their line and 3 from their plane, 1 and 2
// exchanged as 3 lies on the positive side. Triangle k of the tetrahedron, the face
// opposite vertex k, keeps its place; the one the fifth point lies beyond (3) becomes
// itself over its first edge and two triangles at the end, and an edge flip leaves both
// its triangles where they were. The tetrahedron's planes run through their corners,
// those of the split are fitted.
TEST(ConvexHull3Test, TheCoreSplitsAndFlipsInPlaceAndFitsItsPlanes)
{
    struct Case {
        std::vector<Vector3> points;
        std::vector<std::vector<unsigned>> loops;
    };
    const std::vector<Case> cases = {
        // Beyond triangle 3 only.
        {{{3, 0, 0}, {-2, 0, 0}, {0, 2, 0.5}, {0, -1, 2}, {0.2, -2, 0.8}},
         {{2, 1, 3}, {3, 0, 2}, {0, 3, 1}, {1, 2, 4}, {2, 0, 4}, {0, 1, 4}}},
        // Also above the plane of triangle 1: triangle 4 and it flip their edge 2-0.
        {{{3, 0, 0}, {-2, 0, 0}, {0, 2, 0.5}, {0, -1, 2}, {0.5, -1, -1}},
         {{2, 1, 3}, {3, 0, 4}, {0, 3, 1}, {1, 2, 4}, {2, 3, 4}, {0, 1, 4}}},
    };
    for (const Case& c : cases) {
        VelPolyhedron hull;
        convexHull(c.points.data(), 5, hull);
        ASSERT_EQ(hull.nVertexes, 5u);
        const unsigned input[5] = {0, 3, 1, 2, 4};
        for (unsigned k = 0; k < 5; ++k)
            EXPECT_EQ(hull.vertexes[k], c.points[input[k]]) << k;
        ASSERT_EQ(hull.nFaces, 6u);
        for (unsigned f = 0; f < 6; ++f)
            EXPECT_EQ(std::vector<unsigned>(hull.faces[f].index, hull.faces[f].index + 3), c.loops[f]) << f;
        const Vector3* V = hull.vertexes;
        for (unsigned f : {0u, 2u})
            EXPECT_EQ(hull.faces[f].plane, Plane3(V[c.loops[f][0]], V[c.loops[f][1]], V[c.loops[f][2]])) << f;
    }
    VelPolyhedron hull;
    convexHull(cases[0].points.data(), 5, hull);
    const Vector3* V = hull.vertexes;
    const Plane3 split(V[1], V[2], V[0]);  // triangle 3 before the split
    EXPECT_EQ(hull.faces[1].plane, Plane3(V[3], V[0], V[2]));
    EXPECT_EQ(hull.faces[3].plane, fittedPlane(split, Plane3(V[2], V[1], V[3]), V[4], V[1], V[2], V[4]));
    EXPECT_EQ(hull.faces[4].plane, fittedPlane(split, Plane3(V[3], V[0], V[2]), V[4], V[2], V[0], V[4]));
    EXPECT_EQ(hull.faces[5].plane, fittedPlane(split, Plane3(V[0], V[3], V[1]), V[4], V[0], V[1], V[4]));
    VelArray<Plane3> planes;
    convexHull(cases[0].points.data(), 5, planes);
    ASSERT_EQ(planes.count, 6u);
    for (unsigned f = 0; f < 6; ++f)
        EXPECT_EQ(planes.items[f], hull.faces[f].plane) << f;
}

}  // namespace

namespace {

// The cube of makeParallelepiped with its top face (z = 1: 1, 5, 7, 3) given as four
// triangles about an extra middle vertex 8, and `extra` faces left empty after them.
VelPolyhedron withFannedTop(const VelPolyhedron& cube, unsigned extra)
{
    VelPolyhedron split;
    split.resizeVertexes(9, false);
    std::copy(cube.vertexes, cube.vertexes + 8, split.vertexes);
    split.vertexes[8] = Vector3(0, 0, 1);
    split.resizeFaces(9 + extra, false);
    for (unsigned f = 0; f < 5; ++f)
        split.faces[f] = cube.faces[f];
    const unsigned top[4] = {1, 5, 7, 3};
    for (unsigned k = 0; k < 4; ++k) {
        const unsigned corners[3] = {top[k], top[(k + 1) % 4], 8};
        split.faces[5 + k].copyFrom(corners, 3);
        split.faces[5 + k].calcPlane(split.vertexes);
    }
    return split;
}

TEST(ConvexHull3Test, HullOfAPolyhedronKeepsItsHullFaces)
{
    VelPolyhedron cube, out;
    makeParallelepiped(cube, 1, 1, 1);
    convexHull(cube.vertexes, 8, out);
    EXPECT_EQ(out.nFaces, 12u);
    VelArray<Plane3> planes;
    convexHull(cube.vertexes, 8, planes);
    EXPECT_EQ(planes.count, 12u);
    convexHull(cube, out);
    EXPECT_EQ(out.nFaces, 6u);
    EXPECT_EQ(std::vector<unsigned>(out.faces[5].index, out.faces[5].index + 4),
              std::vector<unsigned>(cube.faces[5].index, cube.faces[5].index + 4));
    // The top face (z = 1: 1, 5, 7, 3) as four triangles about an extra middle vertex 8.
    VelPolyhedron split = withFannedTop(cube, 0);
    split.initEdges();
    convexHull(split, out);
    EXPECT_EQ(out.nVertexes, 8u);
    ASSERT_EQ(out.nFaces, 7u);  // five squares kept whole, the top as two triangles
    // The faces come in the order of their lowest-numbered edge among the hull's
    // triangles (edge j of triangle t being 3t + j), each starting where that edge does.
    VelPolyhedron tri;
    convexHull(split.vertexes, split.nVertexes, tri);
    ASSERT_EQ(tri.nVertexes, out.nVertexes);
    unsigned previous = 0;
    for (unsigned f = 0; f < out.nFaces; ++f) {
        const Face& face = out.faces[f];
        unsigned lowest = cNoIndex, from = cNoIndex;
        for (unsigned t = 0; t < tri.nFaces; ++t)
            for (unsigned j = 0; j < 3; ++j)
                for (unsigned k = 0; k < face.count; ++k)
                    if (tri.faces[t][j] == face[k] && tri.faces[t][(j + 1) % 3] == face[(k + 1) % face.count] &&
                        3 * t + j < lowest)
                        lowest = 3 * t + j, from = face[k];
        ASSERT_NE(lowest, cNoIndex) << f;
        EXPECT_TRUE(f == 0 || lowest > previous) << f;
        EXPECT_EQ(face[0], from) << f;
        previous = lowest;
    }
    unsigned squares = 0;
    for (unsigned f = 0; f < out.nFaces; ++f)
        squares += out.faces[f].count == 4;
    EXPECT_EQ(squares, 5u);
    EXPECT_NEAR(out.volume(), 8.0, 1e-12);
    EXPECT_TRUE(isConvex(out));
    // A polyhedron given without faces has every edge of its faces on the hull, none: it
    // comes back as the hull of its vertexes, not as it was.
    VelPolyhedron points;
    points.resizeVertexes(8, false);
    std::copy(cube.vertexes, cube.vertexes + 8, points.vertexes);
    convexHull(points, out);
    EXPECT_EQ(out.nFaces, 12u);
    EXPECT_NEAR(out.volume(), 8.0, 1e-12);
    EXPECT_TRUE(isConvex(VelPolyhedron()));
    VelPolyhedron bad = cube;
    bad.edges[0].face1 = 17;
    EXPECT_FALSE(isConvex(bad));
    // A prism over a U-shaped outline is not convex.
    EXPECT_FALSE(isConvex(solidtest::prism({{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 1.0)));
}

// Convexity is read from the vertexes exactly, not from the stored planes. A corner of a
// tetrahedron given again one unit in the last place away in x makes sliver triangles
// whose planes point anywhere within their rounding, and the hull, exactly convex, read
// as turning inward there. A cube's top fanned around its middle raised by one unit in
// the last place is convex, lowered by one it has a dent, though the fan's planes are
// all one within rounding.
TEST(ConvexHull3Test, ConvexityIsReadFromTheVertexesExactly)
{
    const std::vector<Vector3> tet = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
    std::vector<Vector3> doubled = tet;
    doubled.insert(doubled.begin() + 2, Vector3(std::nextafter(1.0, 2.0), -1, -1));
    VelPolyhedron hull;
    convexHull(doubled.data(), unsigned(doubled.size()), hull);
    ASSERT_EQ(hull.nVertexes, 5u);

    VelPolyhedron cube;
    makeParallelepiped(cube, 1, 1, 1);
    VelPolyhedron raised = withFannedTop(cube, 0), lowered = raised;
    raised.vertexes[8].z = std::nextafter(1.0, 2.0);
    lowered.vertexes[8].z = std::nextafter(1.0, 0.0);
    for (VelPolyhedron* p : {&raised, &lowered}) {
        for (unsigned f = 5; f < 9; ++f)
            p->faces[f].calcPlane(p->vertexes);
        p->initEdges();
    }

    const struct {
        const char* name;
        const VelPolyhedron& p;
        bool convex;
    } cases[] = {
        {"tetrahedron with a corner doubled", hull, true},
        {"fanned top raised", raised, true},
        {"fanned top lowered", lowered, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isConvex(c.p), c.convex) << c.name;
}

}  // namespace

namespace {

// The hull edges inside an input face go from every linked input edge whose next is
// linked too, whatever the rest of the face: a face given twice is merged once (the
// second finds its edges already joined), and a top face with a middle point on one
// of its sides, whose two edges through that point are no hull edges, still comes out
// as one square from its three sides that are. A polyhedron without faces has no face
// to keep; it gets the hull of its vertexes.
TEST(ConvexHull3Test, HullFacesAreMergedFromTheirLinkedEdges)
{
    VelPolyhedron cube, out, tri;
    makeParallelepiped(cube, 1, 1, 1);
    VelPolyhedron twice = withFannedTop(cube, 1);
    twice.faces[9] = cube.faces[0];
    convexHull(twice, out);
    EXPECT_EQ(out.nVertexes, 8u);
    ASSERT_EQ(out.nFaces, 7u);  // five squares, the top as two triangles
    unsigned squares = 0;
    for (unsigned f = 0; f < out.nFaces; ++f)
        squares += out.faces[f].count == 4;
    EXPECT_EQ(squares, 5u);
    EXPECT_NEAR(out.volume(), 8.0, 1e-12);
    EXPECT_TRUE(isConvex(out));

    // Cube face 5 is the top (1, 5, 7, 3); a point in the middle of its side 1-5.
    VelPolyhedron notched = cube;
    notched.resizeVertexes(9, true);
    notched.vertexes[8] = (cube.vertexes[1] + cube.vertexes[5]) / 2;
    const unsigned top[5] = {1, 8, 5, 7, 3};
    notched.faces[5].copyFrom(top, 5);
    notched.initEdges();
    convexHull(notched, out);
    EXPECT_EQ(out.nVertexes, 8u);
    ASSERT_EQ(out.nFaces, 6u);
    for (unsigned f = 0; f < out.nFaces; ++f)
        EXPECT_EQ(out.faces[f].count, 4u) << f;
    EXPECT_NEAR(out.volume(), 8.0, 1e-12);

    VelPolyhedron corners;
    corners.resizeVertexes(8, false);
    std::copy(cube.vertexes, cube.vertexes + 8, corners.vertexes);
    convexHull(corners, out);
    convexHull(corners.vertexes, 8, tri);
    EXPECT_EQ(out.nFaces, 12u);
    EXPECT_EQ(tri.nFaces, 12u);
    EXPECT_NEAR(out.volume(), 8.0, 1e-12);
}

TEST(ConvexHull3Test, SimplifiedHullsDropSliversAndMergeCoplanarTriangles)
{
    VelPolyhedron cube, out;
    makeParallelepiped(cube, 1, 1, 1);
    convexHullTri_Simplified(cube, out);  // twelve triangles, six distinct planes
    EXPECT_EQ(out.nFaces, 6u);
    EXPECT_EQ(out.nVertexes, 8u);
    EXPECT_NEAR(out.volume(), 8.0, 1e-9);
    convexHull_Simplified(cube, out);
    EXPECT_EQ(out.nFaces, 6u);
    // A corner cut off by a sliver of a triangle: the sliver goes, the cube stays.
    std::vector<Vector3> pts(cube.vertexes, cube.vertexes + 8);
    pts[7] = Vector3(1, 1, 1 - 1e-7);
    pts.push_back(Vector3(1 - 1e-7, 1, 1));
    pts.push_back(Vector3(1, 1 - 1e-7, 1));
    VelPolyhedron cut;
    convexHull(pts.data(), unsigned(pts.size()), cut);
    convexHullTri_Simplified(cut, out);
    EXPECT_EQ(out.nFaces, 6u);
    EXPECT_TRUE(isConvex(out));
    VelPolyhedron flat;
    convexHull_Simplified(flat, out);
    EXPECT_EQ(out.nFaces, 0u);
}

}  // namespace
