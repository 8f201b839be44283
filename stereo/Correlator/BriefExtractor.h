// The BRIEF descriptor (32 bytes: 256 intensity comparisons of point pairs
// in a smoothed 48-pixel patch), as an OpenCV extractor. Descriptors are
// binary strings: compare them with the Hamming distance.
#pragma once

#include <opencv2/features2d.hpp>

namespace Correlator {

class CBriefExtractor : public cv::Feature2D {
public:
    static constexpr int kBytes = 32;
    static constexpr int kPatchSize = 48;
    static constexpr int kKernelSize = 9;

    static cv::Ptr<CBriefExtractor> create() { return cv::makePtr<CBriefExtractor>(); }

    int descriptorSize() const override { return kBytes; }
    int descriptorType() const override { return CV_8U; }
    int defaultNorm() const override { return cv::NORM_HAMMING; }
    bool empty() const override { return false; }
    cv::String getDefaultName() const override { return "Correlator.BRIEF"; }

    // Key points too close to the border to hold a patch are removed.
    void detectAndCompute(cv::InputArray image, cv::InputArray mask, std::vector<cv::KeyPoint>& keypoints,
                          cv::OutputArray descriptors, bool useProvidedKeypoints = false) override;
};

}  // namespace Correlator
