// CImmersionRefracter: the exported immersion refracter (CreateImmersionRefracter).
// In single-plane mode a two-layer model (a stone in an immersion cell) is seen
// through the simplified IG cube of the cell, built once per change of the layers.
#pragma once

#include "FaceFrame.h"
#include "impl/BasicCPURefracter.h"

#include <vector>

class CSinglePlaneIGProjection;

class CImmersionRefracter final : public CBasicCPURefracter {
public:
    ~CImmersionRefracter() override;

    void SetSinglePlaneMode(bool on) override;
    void OnLayersChanged() override;
    IModelingContext* GetRefractionContext() override;
    bool PrepareReprojection(ImmersionReprojection& reprojection, IPhotoCamera* photo) override;
    bool PrepareReprojectionOneRI(ImmersionReprojection& reprojection, IPhotoCamera* photo) override;

private:
    bool UsesSinglePlane() const { return m_singlePlaneMode && m_context->GetLayersCount() == 2; }
    bool EnsureSinglePlaneProjection();
    IModelingContext* SetUpReprojection(ImmersionReprojection& reprojection, IPhotoCamera* photo);

    POLYHEDRON m_simplifiedCube;
    std::vector<FacePatch> m_facePatches;
    CSinglePlaneIGProjection* m_projection = nullptr;
    bool m_singlePlaneMode = true;
};
