// Two views of a modeling context that the immersion refracter hands to the passes:
// COneRIProjecton hides the innermost layer; CSinglePlaneIGProjection shows the
// simplified IG cube, with its own tracer and face patches, in place of layer 0.
#pragma once

#include "FaceFrame.h"
#include "KDTreeRayTracer.h"
#include "ModelingContext.h"

#include <algorithm>
#include <vector>

class CContextView : public pvx::TSmartObject<IModelingContext> {
public:
    explicit CContextView(IModelingContext* inner);
    ~CContextView() override;
    CContextView(const CContextView&) = delete;
    CContextView& operator=(const CContextView&) = delete;

    int GetLayersCount() const override { return m_inner->GetLayersCount(); }
    double GetRefractiveIndex(int layer) const override { return m_inner->GetRefractiveIndex(layer); }
    const POLYHEDRON* GetPolyhedron(int layer) const override { return m_inner->GetPolyhedron(layer); }
    const POLYHEDRON* GetTracedPolyhedron(int layer) const override { return m_inner->GetTracedPolyhedron(layer); }
    IRayTracer* GetRayTracer(int layer) const override { return m_inner->GetRayTracer(layer); }
    void* GetLayerExtra(int layer) const override { return m_inner->GetLayerExtra(layer); }
    const OrientedBoundingBox* GetIGCube() override { return m_inner->GetIGCube(); }

protected:
    IModelingContext* m_inner;
};

class COneRIProjecton final : public CContextView {
public:
    using CContextView::CContextView;
    int GetLayersCount() const override { return std::max(0, m_inner->GetLayersCount() - 1); }
};

class CSinglePlaneIGProjection final : public CContextView {
public:
    using CContextView::CContextView;
    ~CSinglePlaneIGProjection() override;

    bool Init(const POLYHEDRON& cube);
    const POLYHEDRON* GetPolyhedron(int layer) const override
    {
        return layer == 0 ? &m_cube : m_inner->GetPolyhedron(layer);
    }
    const POLYHEDRON* GetTracedPolyhedron(int layer) const override
    {
        return layer == 0 ? &m_tracedCube : m_inner->GetTracedPolyhedron(layer);
    }
    IRayTracer* GetRayTracer(int layer) const override { return layer == 0 ? m_tracer : m_inner->GetRayTracer(layer); }
    const std::vector<FacePatch>& GetFacePatches() const { return m_facePatches; }

private:
    POLYHEDRON m_cube;
    POLYHEDRON m_tracedCube;
    CKDTreeRayTracer* m_tracer = nullptr;
    std::vector<FacePatch> m_facePatches;
};

// A new projection (count 0) of the context with the cube in place of layer 0, its
// face patches copied out; null when the cube cannot be traced.
CSinglePlaneIGProjection* CreateSinglePlaneIGProjection(IModelingContext* context, const POLYHEDRON& cube,
                                                        std::vector<FacePatch>& patches);
