// The scene's meshes in upload order under a two-level hierarchy: every mesh keeps a
// four-wide tree (QBVH) over its own triangles, and a top-level QBVH over the meshes
// leads to them, the layer meshes under one node and the inclusion meshes under
// another. Everything is flattened into the arrays that the tracer reads from texture
// buffers.
#pragma once

#include "Bvh.h"
#include "BvhBuilder.h"
#include "Mesh.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace gem {

// What the tracer reads from its texture buffers, one record per node: the top-level
// QBVH's nodes from index 0, then every mesh's QBVH from its tree offset, in the
// order in which the meshes' leaves stand in the top level.
struct GpuSceneArrays {
    // Four per node. An inner node is (0, first child counted from its own tree's
    // first node, children - 1, level); a leaf of a mesh's tree is (-1, first
    // triangle, last triangle, level), counted from the mesh's first triangle; a
    // top-level leaf names its mesh: ((position + 1) | (1 << 24 for a layer), tree
    // offset, vertex offset, triangle offset).
    std::vector<std::int32_t> nodeInfo;
    std::vector<float> minPoints;  // three per node: the corners of its own box
    std::vector<float> maxPoints;
    std::vector<float> vertices;  // three per vertex
    std::vector<float> normals;   // three per vertex
    std::vector<std::int32_t>
        triangles;                 // (a, b, c, mesh id) in tree order, a b c counted from the mesh's first vertex
    std::vector<float> materials;  // eight per mesh, in upload order
};

// A mesh with triangles as one primitive of the top level: the box of its tree, and
// where it stands in the upload order.
class MeshInstance : public bvh::Geometry<float, 3> {
public:
    MeshInstance(const Mesh* mesh, std::int32_t id, std::int32_t position) : mesh(mesh), id(id), position(position) {}
    Box* GetBounds(Box* out) override;
    bool IsLayer() const { return id >= 0; }

    const Mesh* mesh;
    std::int32_t id;
    std::int32_t position;
};

class GeometrySet;

// The top level's builder: the binned split, except that the root puts a leading run
// of layers on its left and everything after them on its right, so that the tracer
// finds the layers and the inclusions under two nodes of their own. The top level
// holds a handful of meshes, so it is built node by node as the queue gives them.
class BinnedBuilder : public bvh::BinnedBuilder<float, 3, 48> {
public:
    BinnedBuilder(GeometrySet* set, bvh::BVH<float, 3, 2>* tree, std::int32_t leafSize, std::int32_t maxDepth,
                  std::int32_t threadCount);
    void Build(const Box& bounds) override;
    void Split(bvh::SplitResult<float, 3>* out, std::int32_t node) override;

private:
    GeometrySet* m_meshes;
};

class GeometrySet : public bvh::GeometrySet<float, 3> {
public:
    // The top levels hold one mesh per leaf: leaf size 1, depth limit 32, one thread.
    GeometrySet();
    // The top-level primitive at a position of the tree's ranges.
    const MeshInstance* Instance(std::int32_t index) const
    {
        return static_cast<const MeshInstance*>(myGeometries[static_cast<std::size_t>(index)]);
    }

    // Identifiers are assigned again from the positions: layer i gets i, inclusion k
    // gets -(k + 1). The meshes with triangles are uploaded, the layers first, each in
    // its list's order; meshes without a tree get one, built on the calling thread,
    // and the others keep theirs. True: every failure ends the process.
    bool Build(const std::vector<const Mesh*>& layers, const std::vector<const Mesh*>& inclusions);
    // The materials of the uploaded meshes as they are now, in upload order: a change
    // of material alone needs no new tree.
    void FillMaterials();

    int MeshCount() const { return m_meshCount; }
    // The uploaded meshes (those with triangles), in upload order.
    std::int32_t UploadedCount() const { return static_cast<std::int32_t>(m_instances.size()); }
    const Mesh* UploadedMesh(std::int32_t position) const
    {
        return m_instances[static_cast<std::size_t>(position)].mesh;
    }
    // The top-level QBVH of the last Build; asking before any Build is a broken
    // invariant that ends the process.
    const QuadTree& QuadBVH() const;
    // The nodes that hold the layer meshes and the inclusion meshes below them: 0 for
    // the only group there is, 1 and 2 when there are both; -1 for a group without
    // triangles.
    std::int32_t LayerRoot() const { return m_layerRoot; }
    std::int32_t OtherRoot() const { return m_otherRoot; }
    // Traversal stack entries the deepest path through both levels needs: one for
    // every inner node on it, the depth of the top level and of the deepest mesh tree.
    int StackSize() const { return m_topDepth + m_bottomDepth; }
    const GpuSceneArrays& Arrays() const { return m_arrays; }

    // After Build every leaf of the top-level QBVH holds one mesh: x is (the mesh's
    // position in upload order + 1), with bit 24 set for a layer; y, z and w are where
    // the arrays hold the mesh's tree, first vertex and first triangle. The offsets
    // are INVALID_OFFSET, and the mesh null, for an inner node or a node that is not
    // in the tree.
    static constexpr std::int32_t INVALID_OFFSET = -1;
    std::int32_t BvhOffset(std::int32_t node) const;
    std::int32_t VerticesOffset(std::int32_t node) const;
    std::int32_t ElementsOffset(std::int32_t node) const;
    const Mesh* GeometryAt(std::int32_t node) const;

private:
    // The binary tree over m_instances (the layers first), a leaf per mesh; order
    // maps its primitive indices to the instances' upload positions.
    BinaryTree TopBinaryTree(std::vector<std::int32_t>& order);
    const bvh::NodeInfo* TopLeaf(std::int32_t node) const;
    void AppendNodes(const QuadTree& tree);

    std::vector<MeshInstance> m_instances;  // the meshes with triangles, in upload order
    std::unique_ptr<QuadTree> m_QBVH;
    GpuSceneArrays m_arrays;
    int m_meshCount = 0;
    std::int32_t m_layerRoot = -1;
    std::int32_t m_otherRoot = -1;
    int m_topDepth = 0;
    int m_bottomDepth = 0;
};

}  // namespace gem
