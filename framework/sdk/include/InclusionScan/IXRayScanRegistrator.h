// The X-ray scan registrators: the placement, with a magnification, that puts
// a scan of a stone onto the stone's model, as a row-major 4x4 transform on
// column vectors; their parameters; and the factory that makes either kind.
#pragma once

#include <InclusionScan/IPolyhedron.h>
#include <InclusionScan/IVoxelCube.h>
#include <vk/IProgressBar.h>

namespace config {
struct IConfig;
}

namespace InclusionScan {

struct IXRayScanRegistrator : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.InclusionScan.IXRayScanRegistrator/1.0")
    virtual bool SetAuxiliaryInput() = 0;
    virtual bool SetVoxelCube(IVoxelCube* cube) = 0;
    virtual bool SetXrayModel(IPolyhedron* model) = 0;
    virtual bool SetTargetModel(IPolyhedron* model) = 0;
    // out holds 16 doubles; it is written only when the result is true.
    virtual bool Register(double* out) = 0;
    virtual bool GetXrayModel(IPolyhedron** out) = 0;
    virtual bool SetProgressBar(vk::IProgressBar* bar) = 0;

protected:
    ~IXRayScanRegistrator() = default;
};

struct IRecognitionVoxelRegistratorParams : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.InclusionScan.IRecognitionVoxelRegistratorParams/1.0")
    virtual int Load(config::IConfig* config) = 0;
    virtual int Save(config::IConfig* config) = 0;
    virtual int GetThreshold() = 0;
    virtual double GetSimplificationAccuracy() = 0;
    // The centre and the half-range of the magnifications searched.
    virtual double GetScaleDiff() = 0;
    virtual double GetScaleError() = 0;
    virtual void SetThreshold(int threshold) = 0;
    virtual void SetSimplificationAccuracy(double accuracy) = 0;
    virtual void SetScaleDiff(double centre) = 0;
    virtual void SetScaleError(double halfRange) = 0;

protected:
    ~IRecognitionVoxelRegistratorParams() = default;
};

struct IRecognitionVoxelRegistrator : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.InclusionScan.IRecognitionVoxelRegistrator/1.0")
    virtual int SetRegistratorParams(IRecognitionVoxelRegistratorParams* params) = 0;
    virtual int GetRegistratorParams(IRecognitionVoxelRegistratorParams** out) = 0;

protected:
    ~IRecognitionVoxelRegistrator() = default;
};

struct IXRayScanRegistratorFactory : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.InclusionScan.IXRayScanRegistratorFactory/1.0")
    // Kinds of CreateRegistrator.
    enum Kind : int { kPolyhedronRegistrator = 0, kVoxelRegistrator = 1 };
    virtual int CreateRegistrator(int kind, qvl::IObject** out) = 0;

protected:
    ~IXRayScanRegistratorFactory() = default;
};

}  // namespace InclusionScan
