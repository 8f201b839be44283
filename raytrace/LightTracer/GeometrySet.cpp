#include "GeometrySet.h"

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

std::vector<GeometrySet::TopNode> GeometrySet::TopTree(const std::vector<Instance>& instances, int& depth) const
{
    std::vector<TopNode> nodes;
    depth = 0;
    if (instances.empty())
        return nodes;
    std::vector<Aabb> boxes;
    for (const Instance& instance : instances)
        boxes.push_back(instance.mesh->tree->box);
    const WideBvh top = CollapseToWide(BuildBinaryBvh(boxes, m_topLevel));
    nodes.resize(top.nodes.size());
    for (std::size_t n = 0; n < top.nodes.size(); ++n)
        for (int k = 0; k < 4; ++k) {
            const WideNode& wide = top.nodes[n];
            TopSlot& slot = nodes[n][k];
            slot.box = wide.box[k];
            if (wide.child[k] != kChildLeaf) {
                slot.kind = wide.child[k];
            } else if (wide.count[k] == 1) {
                slot.kind = kChildMesh;
                slot.target = top.order[wide.first[k]];
            } else {
                // The depth limit or the leaf size can leave several meshes in one leaf:
                // the tracer takes one mesh per slot, so they get nodes of their own.
                const auto group = static_cast<std::int32_t>(nodes.size());
                slot.kind = group;
                nodes.emplace_back();  // slot refers into nodes: not used past here
                GroupMeshes(nodes, group, instances, &top.order[wide.first[k]], wide.count[k]);
            }
        }
    // Levels of top nodes on the longest path from the root.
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

    std::vector<Instance> groups[2];
    for (int g = 0; g < 2; ++g) {
        const auto& meshes = g == 0 ? layers : inclusions;
        for (std::size_t m = 0; m < meshes.size(); ++m) {
            if (!meshes[m])
                continue;
            ++m_meshCount;
            if (!meshes[m]->triangles.empty())
                groups[g].push_back(
                    {meshes[m], g == 0 ? static_cast<std::int32_t>(m) : -static_cast<std::int32_t>(m + 1)});
        }
    }

    // Layout: the layer top tree from node 0, the inclusion top tree, then the mesh
    // trees in upload order (layers, then inclusions).
    int topDepth[2] = {0, 0};
    const std::vector<TopNode> tops[2] = {TopTree(groups[0], topDepth[0]), TopTree(groups[1], topDepth[1])};
    const auto topBase = [&](int g) { return g == 0 ? 0 : static_cast<std::int32_t>(tops[0].size()); };
    std::vector<std::int32_t> meshRoots[2];
    auto nextNode = static_cast<std::int32_t>(tops[0].size() + tops[1].size());
    int bottomDepth = 0;
    for (int g = 0; g < 2; ++g)
        for (const Instance& instance : groups[g]) {
            meshRoots[g].push_back(nextNode);
            nextNode += static_cast<std::int32_t>(instance.mesh->tree->bvh.nodes.size());
            bottomDepth = std::max(bottomDepth, instance.mesh->tree->bvh.depth);
        }
    for (int g = 0; g < 2; ++g)
        for (const TopNode& node : tops[g]) {
            std::array<std::int32_t, 16> info{};
            std::array<Aabb, 4> boxes;
            for (int k = 0; k < 4; ++k) {
                const TopSlot& slot = node[k];
                info[4 * k] = slot.kind >= 0 ? slot.kind + topBase(g) : slot.kind;
                if (slot.kind == kChildMesh) {
                    info[4 * k + 1] = meshRoots[g][slot.target];
                    info[4 * k + 2] = (g == 0 ? 0 : static_cast<std::int32_t>(groups[0].size())) + slot.target;
                }
                boxes[k] = slot.kind == kChildEmpty ? Aabb{} : slot.box;
            }
            AppendNode(info, boxes);
        }
    m_layerRoot = tops[0].empty() ? -1 : topBase(0);
    m_otherRoot = tops[1].empty() ? -1 : topBase(1);

    for (int g = 0; g < 2; ++g)
        for (std::size_t i = 0; i < groups[g].size(); ++i) {
            const Mesh& mesh = *groups[g][i].mesh;
            const MeshTree& tree = *mesh.tree;
            const auto vertexBase = static_cast<std::int32_t>(m_arrays.vertices.size() / 4);
            const auto triangleBase = static_cast<std::int32_t>(m_arrays.triangles.size() / 4);
            for (std::size_t v = 0; v < mesh.vertices.size() / 3; ++v)
                for (int axis = 0; axis < 4; ++axis) {
                    m_arrays.vertices.push_back(axis < 3 ? mesh.vertices[3 * v + axis] : 1.0f);
                    m_arrays.normals.push_back(axis < 3 ? tree.normals[3 * v + axis] : 0.0f);
                }
            const std::int32_t nodeBase = meshRoots[g][i];
            for (const WideNode& node : tree.bvh.nodes) {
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
            for (std::int32_t t : tree.bvh.order) {
                const std::int32_t texel[4] = {vertexBase + mesh.triangles[3 * t],
                                               vertexBase + mesh.triangles[3 * t + 1],
                                               vertexBase + mesh.triangles[3 * t + 2], groups[g][i].id};
                m_arrays.triangles.insert(m_arrays.triangles.end(), texel, texel + 4);
            }
        }

    // Visiting a node pushes at most three siblings beyond the one taken next, on
    // every level of both trees.
    m_stackSize = 3 * (std::max(topDepth[0], topDepth[1]) + bottomDepth) + 1;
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
