// Multi-scale detector of round dark and bright blobs: strict peaks of the
// weaker principal curvature over space and scale that look alike in every
// direction.
#pragma once

#include "Image32f.h"

#include <array>
#include <vector>

namespace EpipolarFit {

struct SBlobRecord {
    float x = 0.0f;  // pixels of the input image, pixel centres at +0.5
    float y = 0.0f;
    float anisotropy = 1.0f;  // sqrt(larger / smaller curvature), at least 1
    float response = 0.0f;    // the smaller scale-normalised curvature
    float scale = 0.0f;       // Gaussian sigma in pixels of the input image
};

class CBlobDetector {
public:
    // Dark blobs have both curvatures positive, bright ones both negative.
    // Each list is sorted by descending absolute response.
    bool Detect(const pvx::CImage32f& image, std::vector<SBlobRecord>& dark, std::vector<SBlobRecord>& bright);

private:
    using Ring = std::array<cv::Mat1f, 3>;  // 0 newest, 1 middle, 2 oldest level

    bool ComputeLevel(float sigma);
    void RotateRings();
    bool SearchExtrema(float sign, float sigma, float factor, std::vector<SBlobRecord>& found) const;
    bool IsIsotropic(int x, int y, float sigma, const pvx::CKernel& profileKernel) const;

    pvx::CImage32f m_working;
    Ring m_first;   // larger principal curvature
    Ring m_second;  // smaller principal curvature
};

bool DetectBlobKeypoints(const pvx::CImage32f& image, std::vector<SBlobRecord>& dark, std::vector<SBlobRecord>& bright);

}  // namespace EpipolarFit
