/*
 * Builds closed triangle meshes from a few dimensions and passes them to the ray tracer as a
 * scene, together with a camera that looks down on it. The shape functions append vertices first
 * and then triangles that refer to them by index, wound counter-clockwise as seen from outside.
 * MakeScene copies nothing itself: it hands the mesh arrays to a scene obtained from the factory,
 * layers before inclusions, and gives up at the first mesh that is refused.
 */
#include "SampleStone.h"

#include <cmath>
#include <cstring>

namespace gem::samples {

namespace {

// Returns the index of the new vertex, which RoundStone keeps for its two centre points; the ring
// and grid loops rely on indices being consecutive instead.
int AddVertex(TriangleMesh& mesh, double x, double y, double z)
{
    mesh.vertices.insert(mesh.vertices.end(), {x, y, z});
    return mesh.VertexCount() - 1;
}

void AddTriangle(TriangleMesh& mesh, int a, int b, int c) { mesh.triangles.insert(mesh.triangles.end(), {a, b, c}); }

}  // namespace

// Yields 2 + 2 * segments vertices and 4 * segments triangles, so 24 segments make 50 and 96. At
// least three segments are needed to enclose a volume.
TriangleMesh RoundStone(int segments, double radius, double crown, double pavilion)
{
    TriangleMesh mesh;
    const double pi = std::acos(-1.0);
    const int top = AddVertex(mesh, 0, 0, crown);
    const int culet = AddVertex(mesh, 0, 0, -pavilion);
    const int tableFirst = mesh.VertexCount();
    for (int k = 0; k < segments; ++k) {
        const double a = 2 * pi * k / segments;
        AddVertex(mesh, 0.55 * radius * std::cos(a), 0.55 * radius * std::sin(a), crown);
    }
    const int girdleFirst = mesh.VertexCount();
    for (int k = 0; k < segments; ++k) {
        // The girdle is turned by half a step against the table: with 24 segments the table
        // corners lie at 0, 15, 30 degrees and the girdle corners at 7.5, 22.5. Girdle corner k
        // thus sits between table corners k and k + 1, which the crown triangles below depend on.
        const double a = 2 * pi * (k + 0.5) / segments;
        AddVertex(mesh, radius * std::cos(a), radius * std::sin(a), 0.0);
    }
    for (int k = 0; k < segments; ++k) {
        const int t0 = tableFirst + k, t1 = tableFirst + (k + 1) % segments;
        // Adding segments - 1 instead of subtracting 1 keeps the remainder from going negative at
        // k = 0, where it gives the last girdle corner.
        const int g0 = girdleFirst + k, gPrev = girdleFirst + (k + segments - 1) % segments;
        AddTriangle(mesh, top, t0, t1);    // table
        AddTriangle(mesh, t0, gPrev, g0);  // crown facets
        AddTriangle(mesh, t0, g0, t1);
        // The girdle corners run backwards here because this side is seen from below.
        AddTriangle(mesh, culet, g0, gPrev);  // pavilion
    }
    return mesh;
}

TriangleMesh Box(const double lo[3], const double hi[3])
{
    TriangleMesh mesh;
    // Bits 0, 1 and 2 of the corner number choose high x, y and z, so corner 5 is high x, low y,
    // high z. The face table uses this numbering, and its outward winding needs lo below hi on
    // every axis.
    for (int k = 0; k < 8; ++k)
        AddVertex(mesh, (k & 1) ? hi[0] : lo[0], (k & 2) ? hi[1] : lo[1], (k & 4) ? hi[2] : lo[2]);
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        AddTriangle(mesh, f[0], f[1], f[2]);
        AddTriangle(mesh, f[0], f[2], f[3]);
    }
    return mesh;
}

TriangleMesh Sphere(int triangles, double radius)
{
    TriangleMesh mesh;
    const double pi = std::acos(-1.0);
    // A grid has 2 * rings * sectors triangles, and about twice as many sectors as rings are
    // wanted. A request for 1000 gives 15 rings and 33 sectors, hence 990; the lower limits make
    // 12 the smallest count.
    const int rings = std::max(2, static_cast<int>(std::sqrt(triangles / 4.0)));
    const int sectors = std::max(3, triangles / (2 * rings));
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s < sectors; ++s) {
            const double theta = pi * r / rings, phi = 2 * pi * s / sectors;
            AddVertex(mesh, radius * std::sin(theta) * std::cos(phi), radius * std::sin(theta) * std::sin(phi),
                      radius * std::cos(theta));
        }
    // Each grid cell is split in two, and the last sector wraps to the first. The poles are full
    // rings of coinciding vertices, which keeps the indexing uniform, though one triangle of each
    // cell there has no area.
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < sectors; ++s) {
            const int a = r * sectors + s, b = r * sectors + (s + 1) % sectors;
            const int c = a + sectors, d = b + sectors;
            AddTriangle(mesh, a, c, d);
            AddTriangle(mesh, a, d, b);
        }
    return mesh;
}

// The stone must bring a refractive index for each layer and a colour for each inclusion, as both
// are read by the mesh's index without a length check.
pvxcom::Ref<IImmersionScene> MakeScene(IImmersionInterfaceFactory& factory, const StoneScene& stone)
{
    IImmersionScene* raw = nullptr;
    factory.CreateScene(&raw);
    pvxcom::Ref<IImmersionScene> scene(raw);
    for (int k = 0; k < static_cast<int>(stone.layers.size()); ++k) {
        const auto& mesh = stone.layers[k];
        if (scene->SetLayerMesh(k, mesh.vertices.data(), mesh.VertexCount(), mesh.triangles.data(),
                                mesh.TriangleCount()) != kLtOk)
            return {};
        scene->SetLayerOptics(k, stone.refractiveIndices[k], 0.0);
    }
    for (int k = 0; k < static_cast<int>(stone.inclusions.size()); ++k) {
        const auto& mesh = stone.inclusions[k];
        if (scene->SetInclusionMesh(k, mesh.vertices.data(), mesh.VertexCount(), mesh.triangles.data(),
                                    mesh.TriangleCount()) != kLtOk)
            return {};
        const auto& c = stone.colours[k];
        scene->SetInclusionColor(k, c[0], c[1], c[2], c[3]);
    }
    return scene;
}

RenderCamera TopCamera(float x, float y, float z, float halfWidth, float halfHeight, int width, int height, float spare)
{
    RenderCamera camera{};
    // The right and up vectors carry the half-extents as their lengths, so they set the size of
    // the frame as well as its orientation.
    const float origin[3] = {x, y, z}, direction[3] = {0, 0, -1}, right[3] = {halfWidth, 0, 0},
                up[3] = {0, halfHeight, 0};
    std::memcpy(camera.origin, origin, sizeof(origin));
    std::memcpy(camera.direction, direction, sizeof(direction));
    std::memcpy(camera.right, right, sizeof(right));
    std::memcpy(camera.up, up, sizeof(up));
    camera.width = width;
    camera.height = height;
    camera.depthOfField = -1.0f;
    camera.spare = spare;
    return camera;
}

}  // namespace gem::samples
