// Distances to a model whose weld collapses sliver faces: the shipped metric
// calculator against trying every triangle of the shape.
#include "BasicPolyhedron.h"
#include "ComparisonModels.h"
#include "MetricsCalculator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

using vel::Vector3;

struct TriangleMesh {
    std::vector<Vector3> vertices;
    std::vector<std::array<unsigned, 3>> triangles;
};

Vector3 NearestOnSegment(const Vector3& p, const Vector3& a, const Vector3& b)
{
    const double t = std::clamp((p - a) * (b - a) / (b - a).qmod(), 0.0, 1.0);
    return a + (b - a) * t;
}

// The foot on the triangle's plane when it falls inside, else the nearest
// point of its three sides.
Vector3 NearestOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c)
{
    const Vector3 n = (b - a) % (c - a);
    const Vector3 foot = p - n * (((p - a) * n) / n.qmod());
    if (((b - a) % (foot - a)) * n >= 0 && ((c - b) % (foot - b)) * n >= 0 && ((a - c) % (foot - c)) * n >= 0)
        return foot;
    const Vector3 sides[3] = {NearestOnSegment(p, a, b), NearestOnSegment(p, b, c), NearestOnSegment(p, c, a)};
    return *std::min_element(std::begin(sides), std::end(sides),
                             [&](const Vector3& x, const Vector3& y) { return (p - x).qmod() < (p - y).qmod(); });
}

// Signed distance to a closed convex mesh, negative inside (behind every face).
double DistanceByEveryTriangle(const TriangleMesh& mesh, const Vector3& p)
{
    double nearest = 1e300;
    bool inside = true;
    for (const auto& t : mesh.triangles) {
        const Vector3& a = mesh.vertices[t[0]];
        const Vector3& b = mesh.vertices[t[1]];
        const Vector3& c = mesh.vertices[t[2]];
        nearest = std::min(nearest, (p - NearestOnTriangle(p, a, b, c)).length());
        inside = inside && ((b - a) % (c - a)) * (p - a) < 0;
    }
    return inside ? -nearest : nearest;
}

// A regular tetrahedron of outward triangles; its edges are sharp (about
// 70.5 degrees), as a stone's girdle is.
TriangleMesh Tetrahedron()
{
    return TriangleMesh{{Vector3(1, 1, 1), Vector3(1, -1, -1), Vector3(-1, 1, -1), Vector3(-1, -1, 1)},
                        {{{0, 1, 2}}, {{0, 3, 1}}, {{0, 2, 3}}, {{1, 3, 2}}}};
}

// The mesh with the side from the first to the second corner of triangle t
// split at a point nearer the first corner than the weld's tolerance, and the
// neighbour across that side split with it: the halves at the first corner
// are slivers, which the weld leaves with a repeated corner.
TriangleMesh WithSlivers(const TriangleMesh& mesh, unsigned t)
{
    TriangleMesh m = mesh;
    const unsigned a = mesh.triangles[t][0], b = mesh.triangles[t][1], c = mesh.triangles[t][2];
    const unsigned near = static_cast<unsigned>(m.vertices.size());
    m.vertices.push_back(mesh.vertices[a] + (mesh.vertices[b] - mesh.vertices[a]) * 2e-7);
    m.triangles[t] = {a, near, c};
    m.triangles.push_back({near, b, c});
    for (unsigned f = 0; f < mesh.triangles.size(); ++f)
        for (int k = 0; k < 3; ++k)
            if (mesh.triangles[f][k] == b && mesh.triangles[f][(k + 1) % 3] == a) {
                const unsigned d = mesh.triangles[f][(k + 2) % 3];
                m.triangles[f] = {b, near, d};
                m.triangles.push_back({near, a, d});
            }
    return m;
}

osg::ref_ptr<osg::Geode> ModelOf(const TriangleMesh& mesh)
{
    osg::ref_ptr<osg::Vec3dArray> vertices = new osg::Vec3dArray;
    for (const Vector3& v : mesh.vertices)
        vertices->push_back(osg::Vec3d(v.x, v.y, v.z));
    osg::ref_ptr<osg::DrawElementsUInt> faces = new osg::DrawElementsUInt(GL_TRIANGLES);
    for (const auto& t : mesh.triangles)
        faces->insert(faces->end(), t.begin(), t.end());
    return meshdiff::testing::GeodeOf(vertices, faces);
}

// Points off every side that lean towards one of its two faces (where the
// side's faces decide inside from outside), and points all around.
std::vector<Vector3> Probes(const TriangleMesh& mesh)
{
    std::vector<Vector3> probes;
    for (const auto& t : mesh.triangles)
        for (int k = 0; k < 3; ++k) {
            const Vector3& a = mesh.vertices[t[k]];
            const Vector3& b = mesh.vertices[t[(k + 1) % 3]];
            const Vector3& c = mesh.vertices[t[(k + 2) % 3]];
            Vector3 normal = (b - a) % (c - a);
            normal.normalize();
            Vector3 across = (b - a) % normal;  // in the face's plane, away from c
            across.normalize();
            for (double along : {0.3, 0.5, 0.7})
                for (double lean : {0.2, 0.6, 1.0})
                    probes.push_back(a + (b - a) * along + across * 0.1 + normal * (0.1 * lean));
        }
    std::mt19937 random(11);
    std::uniform_real_distribution<double> around(-1.5, 1.5);
    for (int i = 0; i < 300; ++i)
        probes.push_back(Vector3(around(random), around(random), around(random)));
    return probes;
}

}  // namespace

// Kept, a collapsed sliver would have no plane and would pair with the faces
// beside it on their common sides, which then take inside and outside from
// one face alone: beside a sharp side, points outside came out inside.
TEST(WeldDistance, SliversThatTheWeldCollapsesLeaveTheDistancesOfTheShape)
{
    const TriangleMesh shape = Tetrahedron();
    const std::vector<Vector3> probes = Probes(shape);
    vel::VelPolyhedron points;
    points.resizeVertexes(static_cast<unsigned>(probes.size()), false);
    std::copy(probes.begin(), probes.end(), points.vertexes);
    qvl::Ref<meshdiff::CBasicPolyhedron> from(new meshdiff::CBasicPolyhedron(points));
    std::mt19937 shuffle(3);
    for (unsigned t = 0; t < shape.triangles.size(); ++t) {
        TriangleMesh mesh = WithSlivers(shape, t);
        // The order of the faces decides which faces share a side once the
        // slivers have collapsed.
        for (int order = 0; order < 4; ++order) {
            std::shuffle(mesh.triangles.begin(), mesh.triangles.end(), shuffle);
            qvl::Ref<meshdiff::CBasicPolyhedron> model(new meshdiff::CBasicPolyhedron(ModelOf(mesh).get()));
            EXPECT_EQ(4u, model->GetVerticesCount());
            EXPECT_EQ(4u, model->GetSidesCount());
            qvl::Ref<inclusionscan::CPolyhedronMetricCalculator> calculator(
                new inclusionscan::CPolyhedronMetricCalculator(MESHDIFF_BIN_DIR));
            calculator->SetPolyhedron(0, from.Get());
            calculator->SetPolyhedron(1, model.Get());
            std::vector<double> distances(probes.size());
            ASSERT_TRUE(calculator->CalculateVertexDistances(0, 1, distances.data()));
            for (size_t i = 0; i < probes.size(); ++i)
                ASSERT_NEAR(DistanceByEveryTriangle(shape, probes[i]), distances[i], 1e-6)
                    << "sliver at triangle " << t << ", order " << order << ", point " << probes[i].x << " "
                    << probes[i].y << " " << probes[i].z;
        }
    }
}
