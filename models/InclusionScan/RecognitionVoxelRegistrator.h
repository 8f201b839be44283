// The registrator of a scan given as a voxel cube: the scan's surface is
// modelled from the cube, then 200 magnifications around the expected one are
// each aligned by the recognition library and scored by the distances between
// the placed scan and the target; the best one is the result.
#pragma once

#include "InclusionPolyhedron.h"
#include "RecognitionVoxelRegistratorParams.h"
#include "RoughModelerInterfaces.h"

#include <FacetMath/VelPolyhedron.h>
#include <InclusionScan/IXRayScanRegistrator.h>
#include <qvl/ObjectImpl.h>
#include <qvl/helpers/Ref.h>

#include <memory>
#include <string>
#include <vector>

namespace inclusionscan {

// Candidate i of the scale search: from centre - halfRange in steps of
// halfRange / 100, the last just below centre + halfRange.
double CandidateScale(double centre, double halfRange, int i);
// The candidate of the smallest mismatch below 1000, the first of equals;
// -1 when none is (a candidate that measured nothing is never chosen).
int ChooseCandidate(const std::vector<double>& mismatches);

class CRecognitionVoxelRegistrator : public InclusionScan::IXRayScanRegistrator,
                                     public InclusionScan::IRecognitionVoxelRegistrator,
                                     public InclusionScan::IXrayRoughModeler,
                                     public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CRecognitionVoxelRegistrator)
public:
    // The recognition and surface libraries are looked for in `libraryFolder`,
    // the program's folder by default.
    explicit CRecognitionVoxelRegistrator(std::string libraryFolder = {});
    virtual ~CRecognitionVoxelRegistrator() = default;

    static constexpr int kCandidates = 200;

    int QueryInterface(const char* id, void** out) override;
    bool SetAuxiliaryInput() override { return false; }
    bool SetVoxelCube(InclusionScan::IVoxelCube* cube) override;
    bool SetXrayModel(InclusionScan::IPolyhedron*) override { return false; }
    bool SetTargetModel(InclusionScan::IPolyhedron* model) override;
    bool Register(double* out) override;
    bool GetXrayModel(InclusionScan::IPolyhedron** out) override;
    bool SetProgressBar(vk::IProgressBar* bar) override;

    int SetRegistratorParams(InclusionScan::IRecognitionVoxelRegistratorParams* params) override;
    int GetRegistratorParams(InclusionScan::IRecognitionVoxelRegistratorParams** out) override;

    // The parameters of the scan's modelling, shared with the rough model calculator.
    bool SetParams(qvl::IObject* params) override;
    bool GetParams(InclusionScan::IXrayRoughModelerParams** out) override;

private:
    // False (with its check line) on any failure or a cancel.
    bool ModelScan(vk::IProgressBar* bar, double startScale);
    bool SearchScale(vk::IProgressBar* bar, double startScale, double* out);

    std::string m_libraryFolder;
    qvl::WeakRef<InclusionScan::IVoxelCube> m_cube;
    vel::VelPolyhedron m_target;
    // The last registration's simplified scan, handed out as it is kept.
    qvl::Ref<CBasicPolyhedron> m_scanModel;
    bool m_cubeSet = false, m_targetSet = false;
    qvl::Ref<InclusionScan::IRecognitionVoxelRegistratorParams> m_params;
    qvl::Ref<InclusionScan::IXrayRoughModelerParams1> m_modelling;
    qvl::WeakRef<vk::IProgressBar> m_progressBar;
};

}  // namespace inclusionscan
