/*
 * Lays key points on a grid, level by level, and lets the mask remove unwanted ones at the end.
 */
#include "DenseDetector.h"

namespace Correlator {

void CDenseDetector::detect(cv::InputArray image, std::vector<cv::KeyPoint>& keypoints, cv::InputArray mask)
{
    keypoints.clear();
    const cv::Size size = image.size();
    float scale = m_params.initFeatureScale;
    int step = m_params.initXyStep;
    int bound = m_params.initImgBound;
    // A shrinking step can round down to 0, which would never advance x or y. With factor 0.1,
    // step 6 becomes 1, then 0, and the levels end there.
    for (int level = 0; level < m_params.featureScaleLevels && step > 0; ++level) {
        for (int y = bound; y < size.height - bound; y += step)
            for (int x = bound; x < size.width - bound; x += step)
                keypoints.emplace_back(static_cast<float>(x), static_cast<float>(y), scale);
        scale *= m_params.featureScaleMul;
        if (m_params.varyXyStepWithScale)
            step = static_cast<int>(step * m_params.featureScaleMul + 0.5f);
        if (m_params.varyImgBoundWithScale)
            bound = static_cast<int>(bound * m_params.featureScaleMul + 0.5f);
    }
    if (!mask.empty())
        cv::KeyPointsFilter::runByPixelsMask(keypoints, mask.getMat());
}

}  // namespace Correlator
