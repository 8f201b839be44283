// The rough model of a stone from its X-ray cube: the voxel value window
// binarised, polygonised, scaled, and on request simplified with a doubling
// accuracy until the model has no more edges than allowed.
#pragma once

#include "InclusionPolyhedron.h"
#include "MeshSimplifier.h"
#include "RoughModelerInterfaces.h"

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>

#include <string>

namespace inclusionscan {

class CXrayRoughModelerParams : public InclusionScan::IXrayRoughModelerParams1, public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CXrayRoughModelerParams)
public:
    virtual ~CXrayRoughModelerParams() = default;
    int QueryInterface(const char* id, void** out) override;

    int GetLowThreshold() override { return m_low; }
    int GetHighThreshold() override { return m_high; }
    double GetSimplificationAccuracy() override { return m_accuracy; }
    int GetFirstSlice() override { return m_first; }
    int GetLastSlice() override { return m_last; }
    void SetLowThreshold(int value) override { m_low = value; }
    void SetHighThreshold(int value) override { m_high = value; }
    void SetSimplificationAccuracy(double value) override { m_accuracy = value; }
    void SetFirstSlice(int value) override { m_first = value; }
    void SetLastSlice(int value) override { m_last = value; }
    bool GetFillHoles() override { return m_fillHoles; }
    void SetFillHoles(bool value) override { m_fillHoles = value; }
    int GetMaxEdgesCount() override { return m_maxEdges; }
    void SetMaxEdgesCount(int value) override { m_maxEdges = value; }
    double GetReachedAccuracy() override { return m_reached; }
    void SetReachedAccuracy(double value) override { m_reached = value; }
    void SetScale(double value) override { m_scale = value; }
    double GetScale() override { return m_scale; }

private:
    int m_low = 30;
    int m_high = 255;
    double m_accuracy = 0.01;
    double m_reached = 0.0;
    int m_first = 0;
    int m_last = -1;
    bool m_fillHoles = true;
    int m_maxEdges = 65535;
    double m_scale = 1.0;
};

// The parameter holding of an `IXrayRoughModeler`: `params` must answer as a
// parameter object to replace `held`; `out` receives `held` (possibly null)
// with a reference added. False for a null argument or a stranger object.
bool AdoptModelerParams(qvl::IObject* params, qvl::Ref<InclusionScan::IXrayRoughModelerParams1>& held);
bool HandOutModelerParams(InclusionScan::IXrayRoughModelerParams1* held, InclusionScan::IXrayRoughModelerParams** out);

class CXrayRoughModelCalculator : public InclusionScan::IXRayRoughModelCalculator,
                                  public InclusionScan::IXrayRoughModeler,
                                  public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CXrayRoughModelCalculator)
public:
    // The reducer library is looked for in `libraryFolder`, the program's folder by default.
    explicit CXrayRoughModelCalculator(std::string libraryFolder = {});
    virtual ~CXrayRoughModelCalculator() = default;
    int QueryInterface(const char* id, void** out) override;

    bool SetVoxelCube(InclusionScan::IVoxelCube* cube) override;
    bool SetProgressBar(IProgressBar* bar) override;
    bool CalculateModel(InclusionScan::IPolyhedron** out) override;
    bool CalculateSimplifiedModel(InclusionScan::IPolyhedron** out) override;
    bool Reset() override;

    bool SetParams(qvl::IObject* params) override;
    bool GetParams(InclusionScan::IXrayRoughModelerParams** out) override;

    // Passes of doubling accuracy before a model that will not get below the
    // edge limit is given up.
    static constexpr int kMaxSimplificationPasses = CVelPolyhedronSimplifier::kMaxPasses;

private:
    std::string m_libraryFolder;
    qvl::WeakRef<InclusionScan::IVoxelCube> m_cube;
    qvl::Ref<CBasicPolyhedron> m_model;
    qvl::WeakRef<IProgressBar> m_progress;
    qvl::Ref<CBasicPolyhedron> m_simplified;
    bool m_cubeSet = false;
    bool m_modelReady = false;
    qvl::Ref<InclusionScan::IXrayRoughModelerParams1> m_params;
};

}  // namespace inclusionscan
