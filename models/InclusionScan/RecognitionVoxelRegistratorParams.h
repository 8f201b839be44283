// The parameters of the voxel registrator, loaded from and saved to the
// settings store under "RecognitionVoxelRegistratorData\".
#pragma once

#include <InclusionScan/IXRayScanRegistrator.h>
#include <qvl/ObjectImpl.h>

namespace inclusionscan {

// Holds the settings as plain members that start at the defaults below and change through the
// setters or a successful Load. The setters store what they are given without a range check, so
// callers keep the threshold at zero or above: Load refuses a negative one.
class CRecognitionVoxelRegistratorParams : public InclusionScan::IRecognitionVoxelRegistratorParams,
                                           public qvl::ObjectImpl {
    QVL_IMPLEMENT_OBJECT(CRecognitionVoxelRegistratorParams)
public:
    CRecognitionVoxelRegistratorParams() = default;
    virtual ~CRecognitionVoxelRegistratorParams() = default;

    int QueryInterface(const char* id, void** out) override;
    int Load(config::IConfig* config) override;
    int Save(config::IConfig* config) override;
    int GetThreshold() override { return m_threshold; }
    double GetSimplificationAccuracy() override { return m_accuracy; }
    double GetScaleDiff() override { return m_scaleCentre; }
    double GetScaleError() override { return m_scaleHalfRange; }
    void SetThreshold(int threshold) override { m_threshold = threshold; }
    void SetSimplificationAccuracy(double accuracy) override { m_accuracy = accuracy; }
    void SetScaleDiff(double centre) override { m_scaleCentre = centre; }
    void SetScaleError(double halfRange) override { m_scaleHalfRange = halfRange; }

private:
    int m_threshold = 30;
    double m_accuracy = 0.005;
    // Put into CandidateScale's formula, 0.98 and 0.01 start at 0.97 and step by 0.0001, so
    // candidate 100 is 0.98 and the last, 199, is 0.9899.
    double m_scaleCentre = 0.98;
    double m_scaleHalfRange = 0.01;
};

}  // namespace inclusionscan
