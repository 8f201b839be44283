// The scene's meshes in upload order, with one four-wide tree over the layer triangles
// and one over the other (inclusion) triangles, flattened into the arrays that the
// tracer reads from texture buffers.
#pragma once

#include "Bvh.h"
#include "Mesh.h"

#include <cstdint>
#include <vector>

namespace gem {

struct GpuSceneArrays {
    // Per node four slots: (child, first triangle, triangle count, 0) and the child's box.
    std::vector<std::int32_t> nodeInfo;
    std::vector<float> minPoints;  // four floats per slot
    std::vector<float> maxPoints;
    std::vector<float> vertices;          // four floats per vertex
    std::vector<float> normals;           // four floats per vertex, area-weighted
    std::vector<std::int32_t> triangles;  // (v0, v1, v2, mesh id) in tree order
    std::vector<float> materials;         // eight floats per material slot
};

class GeometrySet {
public:
    // Layers take material slots 0 .. layers-1 by their position (empty entries keep
    // a zero slot), inclusion k takes slot layers + k. Identifiers are assigned again
    // from the positions: layer i gets i, inclusion k gets -(k + 1).
    void Build(const std::vector<const Mesh*>& layers, const std::vector<const Mesh*>& inclusions);
    void FillMaterials(const std::vector<const Mesh*>& layers, const std::vector<const Mesh*>& inclusions);

    int MeshCount() const { return m_meshCount; }
    // Node offsets of the two trees; -1 for a tree without triangles.
    std::int32_t LayerRoot() const { return m_layerRoot; }
    std::int32_t OtherRoot() const { return m_otherRoot; }
    // Traversal stack entries the deeper tree needs.
    int StackSize() const { return m_stackSize; }
    const GpuSceneArrays& Arrays() const { return m_arrays; }

private:
    std::int32_t AppendTree(const std::vector<const Mesh*>& meshes, bool layers, int& depth);

    GpuSceneArrays m_arrays;
    int m_meshCount = 0;
    std::int32_t m_layerRoot = -1;
    std::int32_t m_otherRoot = -1;
    int m_stackSize = 0;
};

}  // namespace gem
