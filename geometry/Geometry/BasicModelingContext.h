// CBasicModelingContext: owns the layers of a modeling context, each a deep copy of
// its body with a ray tracer built on it and the tracer's triangles, and two caches
// derived from them: the face patches of the cube layer and the mask of the larger
// facets of layer 0.
#pragma once

#include "FaceFrame.h"
#include "KDTreeRayTracer.h"
#include "ModelingContext.h"
#include "OrientedBoundingBox.h"

#include <cstdint>
#include <memory>
#include <vector>

// A bit per facet, bit i in word i / 32.
struct FacetMask {
    int bitCount = 0;
    std::vector<std::uint32_t> words;

    bool Test(int i) const { return (words[i / 32] >> (i % 32) & 1u) != 0; }
    void Resize(int count)
    {
        bitCount = count;
        words.assign((count + 31) / 32, 0u);
    }
    void Set(int i) { words[i / 32] |= 1u << (i % 32); }
    void Clear() { Resize(0); }
};

class CBasicModelingContext final : public pvx::TSmartObject<IModelingContext> {
public:
    CBasicModelingContext() = default;
    CBasicModelingContext(const CBasicModelingContext&) = delete;
    CBasicModelingContext& operator=(const CBasicModelingContext&) = delete;

    int GetLayersCount() const override { return static_cast<int>(m_layers.size()); }
    double GetRefractiveIndex(int layer) const override;
    const POLYHEDRON* GetPolyhedron(int layer) const override;
    const POLYHEDRON* GetTracedPolyhedron(int layer) const override;
    IRayTracer* GetRayTracer(int layer) const override;
    void* GetLayerExtra(int) const override { return nullptr; }
    const OrientedBoundingBox* GetIGCube() override;
    // An independent deep copy, count 0.
    virtual CBasicModelingContext* Clone() const;

    // The body is copied. False when its tracer cannot be built; the layer stays.
    bool InsertOuterLayer(const POLYHEDRON& body, double refractiveIndex);
    // A null body changes only the index.
    bool SetLayer(int layer, const POLYHEDRON* body, double refractiveIndex);
    bool RemoveLayer(int layer);
    void ClearLayers();
    const std::vector<FacePatch>* GetFacePatches();
    // The facets of layer 0 larger than its first quartile of areas, for bodies of
    // 500 facets or more; empty otherwise.
    void GetFacetAreaMask(FacetMask& out);

    // Facet counts from which the area mask is made.
    static constexpr int kMaskMinimumFacets = 500;

private:
    struct Layer {
        double refractiveIndex = 0;
        POLYHEDRON polyhedron;
        POLYHEDRON traced;
        CKDTreeRayTracer* tracer = nullptr;  // one reference held

        Layer() = default;
        Layer(const Layer& other);
        Layer& operator=(const Layer&) = delete;
        ~Layer();
        void SetTracer(CKDTreeRayTracer* tracer);
    };

    bool IsBad(int layer) const { return layer < 0 || layer >= GetLayersCount(); }
    bool RebuildRayTracer(int layer);
    void DropCaches();

    OrientedBoundingBox m_igCube;
    std::vector<FacePatch> m_facePatches;
    std::vector<std::unique_ptr<Layer>> m_layers;
    FacetMask m_facetMask;
};
