// The rough model calculator's interfaces and its parameters, which the voxel
// registrator reads as well.
#pragma once

#include "IProgressBar.h"

#include <InclusionScan/IPolyhedron.h>
#include <InclusionScan/IVoxelCube.h>

namespace InclusionScan {

struct IXrayRoughModelerParams : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.InclusionScan.IXrayRoughModelerParams/1.0")
    virtual int GetLowThreshold() = 0;
    virtual int GetHighThreshold() = 0;
    virtual double GetSimplificationAccuracy() = 0;
    virtual int GetFirstSlice() = 0;
    virtual int GetLastSlice() = 0;
    virtual void SetLowThreshold(int value) = 0;
    virtual void SetHighThreshold(int value) = 0;
    virtual void SetSimplificationAccuracy(double value) = 0;
    virtual void SetFirstSlice(int value) = 0;
    virtual void SetLastSlice(int value) = 0;
    virtual bool GetFillHoles() = 0;
    virtual void SetFillHoles(bool value) = 0;
    virtual int GetMaxEdgesCount() = 0;
    virtual void SetMaxEdgesCount(int value) = 0;
    virtual double GetReachedAccuracy() = 0;
    virtual void SetReachedAccuracy(double value) = 0;

protected:
    ~IXrayRoughModelerParams() = default;
};

// The same parameters with the scale; answered under the identifier above.
struct IXrayRoughModelerParams1 : IXrayRoughModelerParams {
    virtual void SetScale(double value) = 0;
    virtual double GetScale() = 0;

protected:
    ~IXrayRoughModelerParams1() = default;
};

struct IXRayRoughModelCalculator : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.InclusionScan.IXRayRoughModelCalculator/1.0")
    virtual bool SetVoxelCube(IVoxelCube* cube) = 0;
    virtual bool SetProgressBar(IProgressBar* bar) = 0;
    // Each hands out the model with a reference for the caller; with a null
    // out the model is still made and kept, and the result is false.
    virtual bool CalculateModel(IPolyhedron** out) = 0;
    virtual bool CalculateSimplifiedModel(IPolyhedron** out) = 0;
    virtual bool Reset() = 0;

protected:
    ~IXRayRoughModelCalculator() = default;
};

struct IXrayRoughModeler : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.InclusionScan.IXrayRoughModeler/1.0")
    virtual bool SetParams(qvl::IObject* params) = 0;
    virtual bool GetParams(IXrayRoughModelerParams** out) = 0;

protected:
    ~IXrayRoughModeler() = default;
};

}  // namespace InclusionScan
