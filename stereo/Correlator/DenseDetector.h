// Key points on a regular grid over the whole image, whatever its content:
// the "DENSE" entry of the key point matcher's detectors.
#pragma once

#include <opencv2/features2d.hpp>

namespace Correlator {

struct SDenseParams {
    float initFeatureScale = 1.0f;
    int featureScaleLevels = 1;
    float featureScaleMul = 0.1f;
    int initXyStep = 6;
    int initImgBound = 0;
    bool varyXyStepWithScale = true;
    bool varyImgBoundWithScale = false;
};

class CDenseDetector : public cv::Feature2D {
public:
    static cv::Ptr<CDenseDetector> create(const SDenseParams& params = SDenseParams())
    {
        return cv::makePtr<CDenseDetector>(params);
    }
    explicit CDenseDetector(const SDenseParams& params) : m_params(params) {}

    // Level by level, a point every step pixels across and down inside the
    // bound, of the level's size; each further level multiplies the size (and
    // the step and bound when they vary with it) by the scale factor.
    void detect(cv::InputArray image, std::vector<cv::KeyPoint>& keypoints,
                cv::InputArray mask = cv::noArray()) override;
    cv::String getDefaultName() const override { return "Correlator.DENSE"; }

private:
    SDenseParams m_params;
};

}  // namespace Correlator
