// CBasicCPURefracter: the layers of an immersion refracter in a modeling context, and
// the operations that do not depend on how the layers are shown to the tracing.
#pragma once

#include "BasicModelingContext.h"
#include "IImmersionRefracter.h"

class ImmersionReprojection;

class CBasicCPURefracter : public pvx::TSmartObject<Geometry::IImmersionRefracter> {
public:
    CBasicCPURefracter();
    ~CBasicCPURefracter() override;
    CBasicCPURefracter(const CBasicCPURefracter&) = delete;
    CBasicCPURefracter& operator=(const CBasicCPURefracter&) = delete;

    void ClearLayers() override;
    bool InsertOuterLayer(const POLYHEDRON* shape, double refractiveIndex) override;
    bool SetLayer(std::int32_t layer, const POLYHEDRON* shape, double refractiveIndex) override;
    bool RemoveLayer(std::int32_t layer) override;
    std::int32_t GetLayersCount() override { return m_context->GetLayersCount(); }
    Geometry::IRefractionInfo* RefractContour(const IPolygon2d* outline, IPhotoCamera* photo,
                                              std::int32_t* status) override;
    std::int32_t ReprojectPolyhedra(IPhotoCamera* photo, IPolyhedronList* polyhedra, double tolerance,
                                    IReprojectionSink* sink) override;
    std::int32_t ReprojectPolyhedronOneRI(IPhotoCamera* photo, const POLYHEDRON* polyhedron,
                                          IReprojectionSink* sink) override;

    // Drops what is derived from the layers; called before every change of them.
    virtual void OnLayersChanged() {}
    IModelingContext* GetModelingContext() const { return m_context; }
    // The context that the refraction runs through.
    virtual IModelingContext* GetRefractionContext() = 0;
    // Sets the reprojection up for the photo, all layers or all but the innermost.
    virtual bool PrepareReprojection(ImmersionReprojection& reprojection, IPhotoCamera* photo) = 0;
    virtual bool PrepareReprojectionOneRI(ImmersionReprojection& reprojection, IPhotoCamera* photo) = 0;

protected:
    CBasicModelingContext* m_context;
};
