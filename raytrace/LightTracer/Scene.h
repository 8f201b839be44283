// CScene: the stone's layers (outermost first) and its inclusions, each an owned mesh
// with its material record, and the revision counters the renderers upload by.
#pragma once

#include "LightTracerApi.h"
#include "Mesh.h"

#include <cstdint>
#include <memory>
#include <vector>

// Holds the meshes and materials that callers edit by index and renderers read through const
// accessors. An edit raises one of three counters, so a renderer can remember the serial and the
// revisions it last saw and compare them to decide what to upload. Layer order carries meaning,
// because the relative optics of a layer come from the one before it. Nothing here locks, so edits
// and reads from different threads need ordering by the caller.
class CScene final : public IImmersionScene {
public:
    using Entries = std::vector<std::unique_ptr<gem::Mesh>>;
    // The most entries a sequence holds. A stone has a handful of layers and
    // at most some thousands of inclusions; an index far beyond is a caller's
    // mistake that would otherwise grow the sequence to gigabytes.
    static constexpr int kMaxEntries = 1 << 16;

    PVX_IMPLEMENT_REFCOUNT(CScene)
    void* QueryInterface(const pvxcom::GUID* iid) override;

    // Replacing an existing layer keeps its material; only the geometry revision changes.
    std::int32_t SetLayerMesh(int layer, const double* vertices, int vertexCount, const int* triangles,
                              int triangleCount) override;
    std::int32_t SetLayerPolyhedron(int layer, const POLYHEDRON* polyhedron) override;
    // Stores the layer's own optics only. The values relative to its neighbour follow from
    // UpdateRelativeIndices.
    std::int32_t SetLayerOptics(int layer, double refractiveIndex, double absorption) override;
    std::int32_t SetLightIntensity(double intensity) override;
    std::int32_t SetInclusionMesh(int index, const double* vertices, int vertexCount, const int* triangles,
                                  int triangleCount) override;
    std::int32_t SetInclusionPolyhedron(int index, const POLYHEDRON* polyhedron) override;
    std::int32_t SetInclusionColor(int index, float red, float green, float blue, float alpha) override;
    // Shifts the following inclusions down by one index, so removing several is simplest from the
    // highest index to the lowest.
    std::int32_t RemoveInclusion(int index) override;
    // Counts empty entries as well, so an index below this number may still have no mesh.
    int GetInclusionCount() override { return static_cast<int>(m_inclusions.size()); }
    std::int32_t RemoveLayer(int layer) override;
    int GetLayerCount() override { return static_cast<int>(m_layers.size()); }
    void SetOption(unsigned mask, bool enable) override;
    std::int32_t GetLayerOptics(int layer, double* refractiveIndex, double* absorption) override;
    void GetLightIntensity(double* intensity) override;
    std::int32_t GetCubeOrientation(double* first, double* second, double* third) override;
    std::int32_t GetLayerSizeAlongDirection(int layer, const double* direction, double* size) override;
    std::int32_t CreateAbsorptionNet(void*) override;
    void GetAbsorptionNetParameters(void*) override;
    std::int32_t SetAbsorptionMap(void*) override;
    std::int32_t GetAbsorptionMap(void*) override;
    // Fills the counts even when an array is null, but returns kLtOk only when both arrays were
    // given.
    std::int32_t GetInclusionMesh(int index, double* vertices, int* vertexCount, int* triangles,
                                  int* triangleCount) override;
    std::int32_t SetDiffusorDistance(double) override;
    std::int32_t GetLayerMesh(int layer, double* vertices, int* vertexCount, int* triangles,
                              int* triangleCount) override;
    std::int32_t SetInclusionMarked(int index, bool marked) override;
    void SetVoxelMapBasis(void*) override;
    std::int32_t SetAtomicIndicesMap(void*) override;
    std::int32_t SetSegmentationMap(void*) override;
    std::int32_t SetInclusionColorMap(void*) override;
    std::int32_t AddLine(void*) override;
    std::int32_t DeleteLine(int) override;
    std::int32_t GetTotalLines(int*) override;
    bool GetLine(int, void*) override;
    std::int32_t AddExtraModel(int index, const POLYHEDRON* model) override;
    std::int32_t AddExtraModel(int index, const double* vertices, int vertexCount) override;
    std::int32_t SetExtraModelColor(int, float, float, float, float) override;
    std::int32_t SetBackgroundTexture(void*) override;
    std::int32_t GetBackgroundTexture(void**) override;
    // True if at least one bit of the mask is set, not necessarily all of them.
    bool IsOption(unsigned mask) override { return (m_options & mask) != 0; }
    void FixLayer(int layer) override;
    std::int32_t SetLayerColor(int layer, float red, float green, float blue, float alpha) override;

    CScene();

    // For the renderers. The serial tells scenes apart even when their revisions agree.
    std::uint64_t Serial() const { return m_serial; }
    // Entries can be null where an index was skipped, so test each one before use. References and
    // pointers taken from here do not outlive a later store or removal.
    const Entries& Layers() const { return m_layers; }
    const Entries& Inclusions() const { return m_inclusions; }
    // Rises when a mesh is stored or an entry removed. A removal also renumbers the entries behind
    // it.
    std::uint64_t GeometryRevision() const { return m_geometryRevision; }
    // Rises on optics, colour and marking changes. Storing a mesh or running UpdateRelativeIndices
    // does not raise it.
    std::uint64_t MaterialRevision() const { return m_materialRevision; }
    std::uint64_t OptionRevision() const { return m_optionRevision; }
    // Fills the relative index and the outer absorption of every layer, from air inwards.
    void UpdateRelativeIndices();

private:
    // Private, so a scene cannot be a local variable or be deleted from outside; it ends through
    // its reference count.
    ~CScene() = default;
    // Only isLayer tells the two sequences apart here: it selects the starting colour of an entry
    // that had no mesh before.
    std::int32_t Store(Entries& entries, int index, std::unique_ptr<gem::Mesh> mesh, bool isLayer);
    static gem::Mesh* Entry(Entries& entries, int index);
    // The mesh may be null, which returns kLtFail, so the result of Entry can be passed in
    // directly.
    std::int32_t SetColor(gem::Mesh* mesh, int first, float red, float green, float blue, float alpha);
    static std::int32_t ReadBack(gem::Mesh* mesh, double* vertices, int* vertexCount, int* triangles,
                                 int* triangleCount);

    // Set once in the constructor and never changed, unlike the revisions, which start at 0 in
    // every scene.
    std::uint64_t m_serial;
    std::uint64_t m_geometryRevision = 0;
    std::uint64_t m_materialRevision = 0;
    std::uint64_t m_optionRevision = 0;
    Entries m_layers;
    Entries m_inclusions;
    // One bit per option, all off at the start.
    std::uint32_t m_options = 0;
};
