// A triangle mesh of the scene: a stone layer or an inclusion, with the material
// record that the GPU reads as two four-float texels.
#pragma once

#include "Bvh.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class POLYHEDRON;

namespace gem {

// The bottom level of the scene's trees: one mesh's four-wide tree over its own
// triangles, with the vertex normals the tracer smooths by.
struct MeshTree {
    WideBvh bvh;
    std::vector<float> normals;  // x, y, z per vertex, area-weighted
    Aabb box;
};

struct Mesh {
    // A layer's mesh carries its layer number, an inclusion's the complement of its index.
    std::int32_t id = 0;
    std::vector<float> vertices;          // x, y, z per vertex
    std::vector<std::int32_t> triangles;  // three vertex indices per triangle
    std::array<float, 8> material{};
    // Built once by the geometry set and kept while the mesh lives: the scene makes a
    // new mesh when a geometry changes, so another mesh's change rebuilds nothing here.
    mutable std::shared_ptr<const MeshTree> tree;

    int VertexCount() const { return static_cast<int>(vertices.size() / 3); }
    int TriangleCount() const { return static_cast<int>(triangles.size() / 3); }
};

// Null when an index names no vertex or a count is not positive.
std::unique_ptr<Mesh> MeshFromArrays(const double* vertices, int vertexCount, const int* triangles, int triangleCount,
                                     std::int32_t id);
// Fans every face loop into triangles; null for an empty or inconsistent record.
std::unique_ptr<Mesh> MeshFromPolyhedron(const POLYHEDRON& polyhedron, std::int32_t id);

}  // namespace gem
