#include "GeometrySet.h"

#include "Log.h"

#include <algorithm>
#include <cmath>

namespace gem {

void GeometrySet::GroupMeshes(std::vector<TopNode>& nodes, std::int32_t node, const std::vector<Instance>& instances,
                              const std::int32_t* members, std::int32_t count)
{
    // Four nearly equal runs of the members, each one slot of the node.
    for (std::int32_t k = 0, begin = 0; k < 4 && begin < count; ++k) {
        const std::int32_t end = begin + (count - begin + (3 - k)) / (4 - k);
        TopSlot slot;
        for (std::int32_t m = begin; m < end; ++m)
            slot.box.Grow(instances[members[m]].mesh->tree->box);
        if (end - begin == 1) {
            slot.kind = kChildMesh;
            slot.target = members[begin];
        } else {
            slot.kind = static_cast<std::int32_t>(nodes.size());
            nodes.emplace_back();
            GroupMeshes(nodes, slot.kind, instances, members + begin, end - begin);
        }
        nodes[node][k] = slot;
        begin = end;
    }
}

BuildSettings GeometrySet::TopLevelSettings()
{
    BuildSettings settings;
    settings.maxLeafSize = 1;
    return settings;
}

const QuadTree& GeometrySet::QuadBVH() const
{
    if (!m_QBVH) {
        EndOnAssertion("m_QBVH != NULL", "Error! BVH was not collapsed into QBVH", "Code\\Geometry", __LINE__,
                       __PRETTY_FUNCTION__);
    }
    return *m_QBVH;
}

std::vector<GeometrySet::TopNode> GeometrySet::TopTree(const std::vector<Instance>& instances, std::size_t layerCount,
                                                       int& depth)
{
    // The binary tree over the meshes' boxes. With layers and inclusions both there, its
    // root splits them, the layers under the first child; each side is built alone.
    const std::size_t counts[2] = {layerCount, instances.size() - layerCount};
    const bool mixed = counts[0] > 0 && counts[1] > 0;
    BinaryTree binary;
    std::vector<std::int32_t> order;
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
    m_QBVH = bvh::Collapse(binary, mixed);
    const QuadTree& quad = *m_QBVH;
    m_layerRoot = mixed ? 1 : counts[0] > 0 ? 0 : -1;
    m_otherRoot = mixed ? 2 : counts[1] > 0 ? 0 : -1;

    // The tracer's layout: a node per inner QBVH node and per root the tracer starts
    // from, in QBVH order.
    std::vector<TopNode> nodes;
    depth = 0;
    std::vector<std::int32_t> index(quad.NodeCount(), -1);
    for (std::size_t q = 0; q < quad.NodeCount(); ++q)
        if (!quad.IsLeaf(q) || static_cast<std::int32_t>(q) == m_layerRoot ||
            static_cast<std::int32_t>(q) == m_otherRoot)
            index[q] = static_cast<std::int32_t>(nodes.size()), nodes.emplace_back();
    const auto slotOf = [&](std::size_t q) {
        TopSlot slot;
        slot.box.lo = quad.MinPoint(q);
        slot.box.hi = quad.MaxPoint(q);
        const std::int32_t first = quad.StartPrimitive(q), count = quad.FinalPrimitive(q) - first + 1;
        if (count == 1) {
            slot.kind = kChildMesh;
            slot.target = order[first];
        } else {
            // The depth limit or the leaf size can leave several meshes in one leaf:
            // the tracer takes one mesh per slot, so they get nodes of their own.
            slot.kind = static_cast<std::int32_t>(nodes.size());
            nodes.emplace_back();
            GroupMeshes(nodes, slot.kind, instances, &order[first], count);
        }
        return slot;
    };
    for (std::size_t q = 0; q < quad.NodeCount(); ++q) {
        if (index[q] < 0)
            continue;
        if (quad.IsLeaf(q)) {
            const TopSlot slot = slotOf(q);
            nodes[index[q]][0] = slot;
            continue;
        }
        for (int k = 0; k < quad.ChildCount(q); ++k) {
            const auto c = static_cast<std::size_t>(quad.FirstChild(q) + k);
            TopSlot slot;
            if (index[c] >= 0) {
                slot.kind = index[c];
                slot.box.lo = quad.MinPoint(c);
                slot.box.hi = quad.MaxPoint(c);
            } else {
                slot = slotOf(c);
            }
            nodes[index[q]][k] = slot;
        }
    }
    // Levels of top nodes on the longest path from the root.
    if (nodes.empty())
        return nodes;
    std::vector<int> level(nodes.size(), 1);
    for (std::size_t n = 0; n < nodes.size(); ++n)
        for (const TopSlot& slot : nodes[n])
            if (slot.kind >= 0)
                level[slot.kind] = level[n] + 1;  // children always follow their parent
    depth = *std::max_element(level.begin(), level.end());
    return nodes;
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

    // Bottom level: only meshes that never had a tree are built, all at once.
    for (const auto* group : {&layers, &inclusions})
        for (const Mesh* mesh : *group)
            if (mesh)
                mesh->QueueTree();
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

    // Layout: the top level from node 0, then the mesh trees in upload order.
    m_QBVH.reset();
    int topDepth = 0;
    const std::vector<TopNode> top = TopTree(instances, layerCount, topDepth);
    if (!m_QBVH) {
        EndOnAssertion("aQBVH != NULL", "Error! Failed to update high-level BVH of ray-tracing scene", "Code\\Geometry",
                       __LINE__, __PRETTY_FUNCTION__);
    }
    std::vector<std::int32_t> meshRoots;
    auto nextNode = static_cast<std::int32_t>(top.size());
    for (const WideBvh& tree : bottom) {
        meshRoots.push_back(nextNode);
        nextNode += static_cast<std::int32_t>(tree.nodes.size());
    }
    for (const TopNode& node : top) {
        std::array<std::int32_t, 16> info{};
        std::array<Aabb, 4> boxes;
        for (int k = 0; k < 4; ++k) {
            const TopSlot& slot = node[k];
            info[4 * k] = slot.kind;
            if (slot.kind == kChildMesh) {
                if (slot.target < 0 || slot.target >= static_cast<std::int32_t>(instances.size())) {
                    EndOnAssertion("aGeomID < static_cast<int> (myGeometries.size())",
                                   "Error! Invalid leaf node in high-level BVH (contains out-of-range object)",
                                   "Code\\Geometry", __LINE__, __PRETTY_FUNCTION__);
                }
                info[4 * k + 1] = meshRoots[slot.target];
                info[4 * k + 2] = slot.target;
            }
            boxes[k] = slot.kind == kChildEmpty ? Aabb{} : slot.box;
        }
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
