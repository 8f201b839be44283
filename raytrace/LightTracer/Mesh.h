// A triangle mesh of the scene: a stone layer or an inclusion, with the material
// record that the GPU reads as two four-float texels.
#pragma once

#include "Bvh.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class POLYHEDRON;

namespace gem {

// The bottom level of the scene's trees: one mesh's four-wide tree over its own
// triangles, with the vertex normals the tracer smooths by. The binary tree it was
// collapsed from is not kept.
struct MeshTree {
    std::unique_ptr<const QuadTree> m_QBVH;
    std::vector<std::int32_t> order;  // the QBVH's primitive indices as triangle indices
    std::vector<float> normals;       // x, y, z per vertex
    Aabb box;

    // The QBVH; a tree without one is a broken invariant that ends the process.
    const QuadTree& QuadBVH() const;
};

struct Mesh {
    // A layer's mesh carries its layer number, an inclusion's the complement of its index.
    std::int32_t id = 0;
    std::vector<float> vertices;  // x, y, z per vertex
    // Three vertex indices per triangle; the first build of the tree puts them in the
    // order of its leaves.
    std::vector<std::int32_t> triangles;
    std::array<float, 8> material{};
    // Built once and kept while the mesh lives: the scene makes a new mesh when a
    // geometry changes, so another mesh's change rebuilds nothing here.
    mutable std::shared_ptr<const MeshTree> tree;

    // The tree, built now on the calling thread when the mesh has none yet; the build
    // reorders the triangles.
    const std::shared_ptr<const MeshTree>& Tree() const;

    // What the mesh is, as every triangle carries it: the layer number, or the
    // complement of the inclusion index; 2147483647 for a mesh without triangles.
    std::int32_t Id() const { return triangles.empty() ? std::numeric_limits<std::int32_t>::max() : id; }
    void SetId(std::int32_t value) { id = value; }
    // A stone layer; a mesh without triangles counts as one.
    bool IsLayer() const { return Id() >= 0; }
    // The mark of an inclusion: element 4 of the material.
    bool IsMarked() const { return material[4] != 0.0f; }
    void SetMarked(bool marked) { material[4] = marked ? 1.0f : 0.0f; }

    int VertexCount() const { return static_cast<int>(vertices.size() / 3); }
    int TriangleCount() const { return static_cast<int>(triangles.size() / 3); }
};

// The bottom-level tree of one mesh, built over its triangles.
std::shared_ptr<const MeshTree> BuildMeshTree(const Mesh& mesh);

// Null when an index names no vertex or a count is not positive.
std::unique_ptr<Mesh> MeshFromArrays(const double* vertices, int vertexCount, const int* triangles, int triangleCount,
                                     std::int32_t id);
// The first three indices of every face loop (the faces are triangles), a loop of one
// vertex left out; no triangles for an empty record; null when one of those indices
// names no vertex.
std::unique_ptr<Mesh> MeshFromPolyhedron(const POLYHEDRON& polyhedron, std::int32_t id);

}  // namespace gem
