#include "GeometrySet.h"

#include <cmath>

namespace gem {

std::int32_t GeometrySet::AppendTree(const std::vector<const Mesh*>& meshes, bool layers, int& depth)
{
    std::vector<float> vertices;
    std::vector<std::int32_t> triangles, ids;
    const auto vertexBase = static_cast<std::int32_t>(m_arrays.vertices.size() / 4);
    for (size_t m = 0; m < meshes.size(); ++m) {
        if (!meshes[m])
            continue;
        const auto id = layers ? static_cast<std::int32_t>(m) : -static_cast<std::int32_t>(m + 1);
        const auto base = static_cast<std::int32_t>(vertices.size() / 3);
        vertices.insert(vertices.end(), meshes[m]->vertices.begin(), meshes[m]->vertices.end());
        for (std::int32_t index : meshes[m]->triangles)
            triangles.push_back(base + index);
        ids.insert(ids.end(), meshes[m]->triangles.size() / 3, id);
        ++m_meshCount;
    }
    if (triangles.empty())
        return -1;

    // Vertex normals, area-weighted, for the smooth-normal variant of the tracer.
    std::vector<float> normals(vertices.size(), 0.0f);
    for (size_t t = 0; t < ids.size(); ++t) {
        const float* a = &vertices[3 * triangles[3 * t]];
        const float* b = &vertices[3 * triangles[3 * t + 1]];
        const float* c = &vertices[3 * triangles[3 * t + 2]];
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        for (int corner = 0; corner < 3; ++corner)
            for (int axis = 0; axis < 3; ++axis)
                normals[3 * triangles[3 * t + corner] + axis] += n[axis];
    }
    for (size_t v = 0; v < vertices.size() / 3; ++v) {
        const float* n = &normals[3 * v];
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int axis = 0; axis < 4; ++axis) {
            m_arrays.vertices.push_back(axis < 3 ? vertices[3 * v + axis] : 1.0f);
            m_arrays.normals.push_back(axis < 3 && length > 0.0f ? n[axis] / length : 0.0f);
        }
    }

    const WideBvh tree = CollapseToWide(BuildBinaryBvh(TriangleBoxes(vertices, triangles)));
    depth = tree.depth;
    const auto nodeBase = static_cast<std::int32_t>(m_arrays.nodeInfo.size() / 16);
    const auto triangleBase = static_cast<std::int32_t>(m_arrays.triangles.size() / 4);
    for (const WideNode& node : tree.nodes)
        for (int k = 0; k < 4; ++k) {
            const std::int32_t child = node.child[k] >= 0 ? node.child[k] + nodeBase : node.child[k];
            const std::int32_t info[4] = {child, node.first[k] + triangleBase, node.count[k], 0};
            m_arrays.nodeInfo.insert(m_arrays.nodeInfo.end(), info, info + 4);
            const Aabb& box = node.child[k] == kChildEmpty ? Aabb{} : node.box[k];
            m_arrays.minPoints.insert(m_arrays.minPoints.end(), {box.lo[0], box.lo[1], box.lo[2], 0.0f});
            m_arrays.maxPoints.insert(m_arrays.maxPoints.end(), {box.hi[0], box.hi[1], box.hi[2], 0.0f});
        }
    for (std::int32_t t : tree.order) {
        const std::int32_t texel[4] = {vertexBase + triangles[3 * t], vertexBase + triangles[3 * t + 1],
                                       vertexBase + triangles[3 * t + 2], ids[t]};
        m_arrays.triangles.insert(m_arrays.triangles.end(), texel, texel + 4);
    }
    return nodeBase;
}

void GeometrySet::Build(const std::vector<const Mesh*>& layers, const std::vector<const Mesh*>& inclusions)
{
    m_arrays = {};
    m_meshCount = 0;
    int layerDepth = 0, otherDepth = 0;
    m_layerRoot = AppendTree(layers, true, layerDepth);
    m_otherRoot = AppendTree(inclusions, false, otherDepth);
    // Visiting a node pushes at most three siblings beyond the one taken next.
    m_stackSize = 3 * std::max(layerDepth, otherDepth) + 1;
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
