#include "GeometrySet.h"

#include "Log.h"

#include <algorithm>
#include <cmath>

namespace gem {

BuildSettings GeometrySet::TopLevelSettings()
{
    BuildSettings settings;
    settings.maxLeafSize = 1;
    return settings;
}

const QuadTree& GeometrySet::QuadBVH() const
{
    if (!m_QBVH)
        EndOnAssertion("m_QBVH != NULL", "Error! BVH was not collapsed into QBVH", "Code\\Geometry", __LINE__,
                       __PRETTY_FUNCTION__);
    return *m_QBVH;
}

const bvh::NodeInfo* GeometrySet::TopLeaf(std::int32_t node) const
{
    if (!m_QBVH || node < 0 || node >= static_cast<std::int32_t>(m_QBVH->NodeCount()) || !m_QBVH->IsLeaf(node))
        return nullptr;
    return &m_QBVH->Node(node);
}

std::int32_t GeometrySet::BvhOffset(std::int32_t node) const
{
    const bvh::NodeInfo* leaf = TopLeaf(node);
    return leaf ? leaf->y : INVALID_OFFSET;
}

std::int32_t GeometrySet::VerticesOffset(std::int32_t node) const
{
    const bvh::NodeInfo* leaf = TopLeaf(node);
    return leaf ? leaf->z : INVALID_OFFSET;
}

std::int32_t GeometrySet::ElementsOffset(std::int32_t node) const
{
    const bvh::NodeInfo* leaf = TopLeaf(node);
    return leaf ? leaf->w : INVALID_OFFSET;
}

const Mesh* GeometrySet::GeometryAt(std::int32_t node) const
{
    const bvh::NodeInfo* leaf = TopLeaf(node);
    if (!leaf)
        return nullptr;
    const std::int32_t index = (leaf->x & 0xFFFFFF) - 1;
    return index >= 0 && index < static_cast<std::int32_t>(m_geometries.size()) ? m_geometries[index] : nullptr;
}

BinaryTree GeometrySet::TopBinaryTree(const std::vector<Instance>& instances, std::size_t layerCount,
                                      std::vector<std::int32_t>& order) const
{
    // With layers and inclusions both there, the root splits them, the layers under
    // its first child; each side is built over the meshes' boxes alone.
    const std::size_t counts[2] = {layerCount, instances.size() - layerCount};
    const bool mixed = counts[0] > 0 && counts[1] > 0;
    BinaryTree binary;
    order.clear();
    if (mixed)
        binary.AppendLeaf({}, {}, 0, 0);
    std::int32_t sideRoot[2] = {0, 0};
    Aabb all;
    for (int g = 0; g < 2; ++g) {
        if (counts[g] == 0)
            continue;
        const std::size_t base = g == 0 ? 0 : layerCount;
        std::vector<Aabb> boxes;
        for (std::size_t m = base; m < base + counts[g]; ++m) {
            boxes.push_back(instances[m].mesh->tree->box);
            all.Grow(boxes.back());
        }
        const BinaryBvh built = BuildBinaryBvh(boxes, m_topLevel);
        const BinaryTree side = ToArrayTree(built);
        const auto nodeBase = static_cast<std::int32_t>(binary.NodeCount());
        const auto primitiveBase = static_cast<std::int32_t>(order.size());
        const std::int32_t levelBase = mixed ? 1 : 0;
        sideRoot[g] = nodeBase;
        for (std::size_t n = 0; n < side.NodeCount(); ++n) {
            const bvh::NodeInfo& node = side.Node(n);
            const std::int32_t offset = node.x != 0 ? primitiveBase : nodeBase;
            binary.AppendLeaf(side.MinPoint(n), side.MaxPoint(n), 0, 0);
            binary.Node(binary.NodeCount() - 1) = {node.x, node.y + offset, node.z + offset, node.w + levelBase};
        }
        binary.depth = std::max(binary.depth, side.Depth() + levelBase);
        for (const std::int32_t k : built.order)
            order.push_back(static_cast<std::int32_t>(base) + k);
    }
    if (mixed) {
        binary.minPoints[0] = all.lo;
        binary.maxPoints[0] = all.hi;
        binary.Node(0) = {0, sideRoot[0], sideRoot[1], 0};
        binary.depth = std::max(binary.depth, 1);
    }
    // The depth limit can leave several meshes in one leaf, and the tracer takes one
    // mesh per leaf: such a leaf is split in halves until each holds one.
    for (std::size_t n = 0; n < binary.NodeCount(); ++n) {
        const bvh::NodeInfo node = binary.Node(n);
        if (node.x == 0 || node.y == node.z)
            continue;
        const std::int32_t middle = node.y + (node.z - node.y + 1) / 2;
        const std::int32_t ranges[2][2] = {{node.y, middle - 1}, {middle, node.z}};
        std::int32_t children[2];
        for (int k = 0; k < 2; ++k) {
            Aabb box;
            for (std::int32_t p = ranges[k][0]; p <= ranges[k][1]; ++p)
                box.Grow(instances[order[p]].mesh->tree->box);
            children[k] = binary.AppendLeaf(box.lo, box.hi, ranges[k][0], ranges[k][1]);
            binary.Node(children[k]).w = node.w + 1;
        }
        binary.Node(n) = {0, children[0], children[1], node.w};
        binary.depth = std::max(binary.depth, node.w + 2);
    }
    return binary;
}

void GeometrySet::AppendNode(const std::array<std::int32_t, 16>& info, const std::array<Aabb, 4>& boxes)
{
    m_arrays.nodeInfo.insert(m_arrays.nodeInfo.end(), info.begin(), info.end());
    for (const Aabb& box : boxes) {
        m_arrays.minPoints.insert(m_arrays.minPoints.end(), {box.lo[0], box.lo[1], box.lo[2], 0.0f});
        m_arrays.maxPoints.insert(m_arrays.maxPoints.end(), {box.hi[0], box.hi[1], box.hi[2], 0.0f});
    }
}

void GeometrySet::Build(const std::vector<const Mesh*>& layers, const std::vector<const Mesh*>& inclusions)
{
    m_arrays = {};
    m_meshCount = 0;

    // Bottom level: only meshes that never had a tree are built, one after another
    // on this thread.
    for (const auto* group : {&layers, &inclusions})
        for (const Mesh* mesh : *group)
            if (mesh)
                mesh->Tree();

    // Upload order: the layers with triangles, then the inclusions with triangles.
    std::vector<Instance> instances;
    std::size_t layerCount = 0;
    for (int g = 0; g < 2; ++g) {
        const auto& meshes = g == 0 ? layers : inclusions;
        for (std::size_t m = 0; m < meshes.size(); ++m) {
            if (!meshes[m])
                continue;
            ++m_meshCount;
            if (meshes[m]->triangles.empty())
                continue;
            instances.push_back({meshes[m], g == 0 ? static_cast<std::int32_t>(m) : -static_cast<std::int32_t>(m + 1)});
            layerCount += g == 0 ? 1 : 0;
        }
    }

    // Bottom level: every mesh's QBVH in the tracer's layout.
    std::vector<WideBvh> bottom;
    bottom.reserve(instances.size());
    int bottomDepth = 1;
    for (const Instance& instance : instances) {
        if (!instance.mesh->tree) {
            EndOnAssertion("aQBVH != NULL", "Error! Failed to update bottom-level BVH of OpenGL element",
                           "Code\\Geometry", __LINE__, __PRETTY_FUNCTION__);
        }
        bottom.push_back(WideFromQuad(instance.mesh->tree->QuadBVH(), {}));
        bottomDepth = std::max(bottomDepth, bottom.back().depth);
    }

    // The top level: the binary tree over the meshes, collapsed with the root's two
    // children kept when it holds layers and inclusions both.
    m_QBVH.reset();
    m_geometries.clear();
    for (const Instance& instance : instances)
        m_geometries.push_back(instance.mesh);
    const bool mixed = layerCount > 0 && layerCount < instances.size();
    std::vector<std::int32_t> order;
    m_QBVH = bvh::Collapse(TopBinaryTree(instances, layerCount, order), mixed);
    if (!m_QBVH)
        EndOnAssertion("aQBVH != NULL", "Error! Failed to update high-level BVH of ray-tracing scene", "Code\\Geometry",
                       __LINE__, __PRETTY_FUNCTION__);
    QuadTree& quad = *m_QBVH;
    m_layerRoot = mixed ? 1 : layerCount > 0 ? 0 : -1;
    m_otherRoot = mixed ? 2 : layerCount < instances.size() ? 0 : -1;

    // Layout: a node per inner QBVH node and per root the tracer starts from, in QBVH
    // order from node 0, then the mesh trees in upload order.
    std::vector<std::int32_t> topIndex(quad.NodeCount(), -1);
    std::int32_t topCount = 0;
    for (std::size_t q = 0; q < quad.NodeCount(); ++q)
        if (!quad.IsLeaf(q) || static_cast<std::int32_t>(q) == m_layerRoot ||
            static_cast<std::int32_t>(q) == m_otherRoot)
            topIndex[q] = topCount++;
    std::vector<std::int32_t> meshRoots, vertexBases, triangleBases;
    std::int32_t nextNode = topCount, nextVertex = 0, nextTriangle = 0;
    for (std::size_t i = 0; i < instances.size(); ++i) {
        meshRoots.push_back(nextNode);
        vertexBases.push_back(nextVertex);
        triangleBases.push_back(nextTriangle);
        nextNode += static_cast<std::int32_t>(bottom[i].nodes.size());
        nextVertex += instances[i].mesh->VertexCount();
        nextTriangle += instances[i].mesh->TriangleCount();
    }

    // Every leaf of the top level now names its mesh and where the arrays hold it.
    for (std::size_t q = 0; q < quad.NodeCount(); ++q) {
        if (!quad.IsLeaf(q))
            continue;
        if (quad.StartPrimitive(q) != quad.FinalPrimitive(q))
            EndOnAssertion("aQBVH->StartPrimitive (aNodeID) == aQBVH->FinalPrimitive (aNodeID)",
                           "Error! Invalid leaf node in high-level BVH (contains more than one object)",
                           "Code\\Geometry", __LINE__, __PRETTY_FUNCTION__);
        const std::int32_t primitive = quad.StartPrimitive(q);
        const std::int32_t g =
            primitive >= 0 && primitive < static_cast<std::int32_t>(order.size()) ? order[primitive] : primitive;
        if (g < 0 || g >= static_cast<std::int32_t>(instances.size()))
            EndOnAssertion("aGeomID < static_cast<int> (myGeometries.size())",
                           "Error! Invalid leaf node in high-level BVH (contains out-of-range object)",
                           "Code\\Geometry", __LINE__, __PRETTY_FUNCTION__);
        const std::int32_t layer = instances[g].id >= 0 ? 1 << 24 : 0;
        quad.Node(q) = {(g + 1) | layer, meshRoots[g], vertexBases[g], triangleBases[g]};
    }

    std::vector<int> level(static_cast<std::size_t>(topCount), 1);
    int topDepth = 0;
    for (std::size_t q = 0; q < quad.NodeCount(); ++q) {
        if (topIndex[q] < 0)
            continue;
        std::array<std::int32_t, 16> info{};
        for (int k = 0; k < 4; ++k)
            info[4 * k] = kChildEmpty;
        std::array<Aabb, 4> boxes;
        const auto slot = [&](int k, std::size_t c) {
            boxes[k].lo = quad.MinPoint(c);
            boxes[k].hi = quad.MaxPoint(c);
            if (c != q && topIndex[c] >= 0) {
                info[4 * k] = topIndex[c];
                level[topIndex[c]] = level[topIndex[q]] + 1;  // children follow their parent
            } else {
                const bvh::NodeInfo& leaf = quad.Node(c);
                info[4 * k] = kChildMesh;
                info[4 * k + 1] = leaf.y;
                info[4 * k + 2] = (leaf.x & 0xFFFFFF) - 1;
            }
        };
        if (quad.IsLeaf(q))
            slot(0, q);
        else
            for (int k = 0; k < quad.ChildCount(q); ++k)
                slot(k, static_cast<std::size_t>(quad.FirstChild(q) + k));
        topDepth = std::max(topDepth, level[topIndex[q]]);
        AppendNode(info, boxes);
    }

    for (std::size_t i = 0; i < instances.size(); ++i) {
        const Mesh& mesh = *instances[i].mesh;
        const MeshTree& tree = *mesh.tree;
        const auto vertexBase = static_cast<std::int32_t>(m_arrays.vertices.size() / 4);
        const auto triangleBase = static_cast<std::int32_t>(m_arrays.triangles.size() / 4);
        for (std::size_t v = 0; v < mesh.vertices.size() / 3; ++v)
            for (int axis = 0; axis < 4; ++axis) {
                m_arrays.vertices.push_back(axis < 3 ? mesh.vertices[3 * v + axis] : 1.0f);
                m_arrays.normals.push_back(axis < 3 ? tree.normals[3 * v + axis] : 0.0f);
            }
        const std::int32_t nodeBase = meshRoots[i];
        for (const WideNode& node : bottom[i].nodes) {
            std::array<std::int32_t, 16> info{};
            std::array<Aabb, 4> boxes;
            for (int k = 0; k < 4; ++k) {
                info[4 * k] = node.child[k] >= 0 ? node.child[k] + nodeBase : node.child[k];
                info[4 * k + 1] = node.child[k] == kChildLeaf ? node.first[k] + triangleBase : 0;
                info[4 * k + 2] = node.count[k];
                boxes[k] = node.child[k] == kChildEmpty ? Aabb{} : node.box[k];
            }
            AppendNode(info, boxes);
        }
        for (std::int32_t t : tree.order) {
            const std::int32_t texel[4] = {vertexBase + mesh.triangles[3 * t], vertexBase + mesh.triangles[3 * t + 1],
                                           vertexBase + mesh.triangles[3 * t + 2], instances[i].id};
            m_arrays.triangles.insert(m_arrays.triangles.end(), texel, texel + 4);
        }
    }

    // Visiting a node pushes at most three siblings beyond the one taken next, on
    // every level of both trees.
    m_stackSize = 3 * (topDepth + bottomDepth) + 1;
    FillMaterials(layers, inclusions);
}

void GeometrySet::FillMaterials(const std::vector<const Mesh*>& layers, const std::vector<const Mesh*>& inclusions)
{
    m_arrays.materials.assign(8 * (layers.size() + inclusions.size()), 0.0f);
    size_t slot = 0;
    for (const auto* group : {&layers, &inclusions})
        for (const Mesh* mesh : *group) {
            if (mesh)
                std::copy(mesh->material.begin(), mesh->material.end(), m_arrays.materials.begin() + 8 * slot);
            ++slot;
        }
}

}  // namespace gem
