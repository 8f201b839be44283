// The stone modeler: refines a stone's polyhedral model with the open
// cavities that an X-ray scan of the same stone shows.
#pragma once

#include <InclusionScan/IPolyhedron.h>
#include <InclusionScan/IVoxelCube.h>
#include <vk/IProgressBar.h>

namespace InclusionScan {

struct IXRayStoneModeler : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.InclusionScan.IXRayStoneModeler/1.0")
    // Kinds of GetModel.
    enum Model : int { kRefinedModel = 0, kXrayModel = 1 };

    // The caller keeps the cube alive; the modeler only watches it.
    virtual bool SetVoxelCube(IVoxelCube* cube) = 0;
    // 16 doubles, row-major: the cube's frame to the stone model's frame.
    virtual bool SetTransform(const double* matrix) = 0;
    virtual bool SetStoneModel(IPolyhedron* model) = 0;
    virtual bool Calculate() = 0;
    // *out receives a new polyhedron whose first reference is the caller's.
    virtual bool GetModel(IPolyhedron** out, int kind) = 0;
    virtual bool SetProgressBar(vk::IProgressBar* bar) = 0;
    virtual bool SetSimplificationAccuracy(double accuracy) = 0;

protected:
    ~IXRayStoneModeler() = default;
};

}  // namespace InclusionScan
