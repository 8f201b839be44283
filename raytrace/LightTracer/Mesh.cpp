#include "Mesh.h"

#include "BvhBuilder.h"
#include "Log.h"
#include "Polyhedron.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace gem {

namespace {

// The mesh's triangles as the bottom level's primitives, built as a mesh's tree is:
// the binned builder with leaf size 4, depth limit 32 and one thread.
class TriangleSet : public bvh::Mesh<float, 3> {
public:
    explicit TriangleSet(const gem::Mesh& mesh)
        : bvh::Mesh<float, 3>(mesh.vertices.data(), mesh.triangles.data(), mesh.TriangleCount())
    {
        SetBuilder(new bvh::BinnedBuilder<float, 3, 48>(this, m_tree.get(), 4, 32, 1));
    }
};

std::shared_ptr<MeshTree> BuildTree(const Mesh& mesh)
{
    auto tree = std::make_shared<MeshTree>();
    const std::vector<float>& vertices = mesh.vertices;
    const std::vector<std::int32_t>& triangles = mesh.triangles;
    // Vertex normals for the smooth-normal variant of the tracer: the mean direction
    // of the unit normals of the triangles around a vertex, each triangle counted once
    // however often it names the vertex; (0, 0, 1) where no triangle uses the vertex.
    const std::size_t vertexCount = vertices.size() / 3;
    std::vector<float> sums(vertices.size(), 0.0f);
    std::vector<char> used(vertexCount, 0);
    for (std::size_t t = 0; t < triangles.size() / 3; ++t) {
        const std::int32_t* corner = &triangles[3 * t];
        const float* a = &vertices[3 * corner[0]];
        const float* b = &vertices[3 * corner[1]];
        const float* c = &vertices[3 * corner[2]];
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& x : n)
            x = length > 0.0f ? x / length : 0.0f;
        for (int k = 0; k < 3; ++k) {
            if ((k > 0 && corner[k] == corner[0]) || (k > 1 && corner[k] == corner[1]))
                continue;
            used[corner[k]] = 1;
            for (int axis = 0; axis < 3; ++axis)
                sums[3 * corner[k] + axis] += n[axis];
        }
    }
    tree->normals.resize(vertices.size());
    for (std::size_t i = 0; i < vertexCount; ++i) {
        const float* n = &sums[3 * i];
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int axis = 0; axis < 3; ++axis)
            tree->normals[3 * i + axis] = !used[i]        ? (axis == 2 ? 1.0f : 0.0f)
                                          : length > 0.0f ? n[axis] / length
                                                          : 0.0f;
    }
    TriangleSet set(mesh);
    auto quad = bvh::Collapse(*set.GetTree(), false);
    bvh::BoundingBox<float, 3> bounds;
    if (set.GetBounds(&bounds)->valid)
        for (int a = 0; a < 3; ++a) {
            tree->box.lo[a] = bounds.min[a];
            tree->box.hi[a] = bounds.max[a];
        }
    // A bottom-level leaf reads -1 where the top level's leaves name their meshes.
    for (std::size_t n = 0; n < quad->NodeCount(); ++n)
        if (quad->IsLeaf(n))
            quad->Node(n).x = -1;
    tree->m_QBVH = std::move(quad);
    tree->order = set.Order();
    return tree;
}

}  // namespace

std::shared_ptr<const MeshTree> BuildMeshTree(const Mesh& mesh) { return BuildTree(mesh); }

const std::shared_ptr<const MeshTree>& Mesh::Tree() const
{
    if (!tree) {
        auto built = BuildTree(*this);
        // The build reorders the triangles so that every leaf holds a run of them, and
        // the mesh keeps them in that order from then on: the tree then counts them as
        // they stand. The mesh itself is the scene's, made non-const; only its tree is
        // built lazily through a const reference.
        auto& ordered = const_cast<std::vector<std::int32_t>&>(triangles);
        std::vector<std::int32_t> sorted(ordered.size());
        for (std::size_t k = 0; k < built->order.size(); ++k)
            for (int c = 0; c < 3; ++c)
                sorted[3 * k + c] = ordered[3 * static_cast<std::size_t>(built->order[k]) + c];
        ordered.swap(sorted);
        std::iota(built->order.begin(), built->order.end(), 0);
        tree = std::move(built);
    }
    return tree;
}

const QuadTree& MeshTree::QuadBVH() const
{
    if (!m_QBVH) {
        EndOnAssertion("m_QBVH != NULL", "Error! BVH was not collapsed into QBVH", "Code/Mesh", __LINE__,
                       __PRETTY_FUNCTION__);
    }
    return *m_QBVH;
}

std::unique_ptr<Mesh> MeshFromArrays(const double* vertices, int vertexCount, const int* triangles, int triangleCount,
                                     std::int32_t id)
{
    if (!vertices || !triangles || vertexCount <= 0 || triangleCount <= 0)
        return nullptr;
    auto mesh = std::make_unique<Mesh>();
    mesh->id = id;
    mesh->vertices.assign(vertices, vertices + 3 * static_cast<size_t>(vertexCount));
    mesh->triangles.assign(triangles, triangles + 3 * static_cast<size_t>(triangleCount));
    for (std::int32_t index : mesh->triangles)
        if (index < 0 || index >= vertexCount)
            return nullptr;
    return mesh;
}

// The record crosses from libGeometry by its layout alone; this library has
// no type information of it, which UBSan's check of the dynamic type would
// need (its reference left the sanitized library unloadable).
__attribute__((no_sanitize("vptr"))) std::unique_ptr<Mesh> MeshFromPolyhedron(const POLYHEDRON& polyhedron,
                                                                              std::int32_t id)
{
    const int vertexCount = polyhedron.vertexCount;
    if ((vertexCount > 0 && !polyhedron.vertices) || (polyhedron.faceCount > 0 && !polyhedron.faces))
        return nullptr;
    auto mesh = std::make_unique<Mesh>();
    mesh->id = id;
    mesh->vertices.reserve(3 * static_cast<size_t>(vertexCount));
    for (int v = 0; v < vertexCount; ++v) {
        mesh->vertices.push_back(static_cast<float>(polyhedron.vertices[v].x));
        mesh->vertices.push_back(static_cast<float>(polyhedron.vertices[v].y));
        mesh->vertices.push_back(static_cast<float>(polyhedron.vertices[v].z));
    }
    // The faces are triangles: each gives the first three indices of its loop, and
    // whatever follows them is not read. A loop that closes at its second index (a face
    // of one vertex) has no third one to read.
    for (int f = 0; f < polyhedron.faceCount; ++f) {
        const std::uint16_t* loop = polyhedron.faces[f].loop;
        if (!loop || loop[1] == loop[0])
            continue;
        // An index past the vertices would be read out of the vertex array.
        if (loop[0] >= vertexCount || loop[1] >= vertexCount || loop[2] >= vertexCount)
            return nullptr;
        mesh->triangles.insert(mesh->triangles.end(), {loop[0], loop[1], loop[2]});
    }
    return mesh;
}

}  // namespace gem
