/*
 * Computes binary descriptors for key points that the caller supplies. The image is reduced to one
 * 8-bit channel and smoothed, then each descriptor bit compares two smoothed pixels around the key
 * point, at offsets taken from the shared pattern. Points near the border are removed first, so
 * descriptor row k belongs to entry k of the list as it stands on return.
 */
#include "BriefExtractor.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>

namespace Correlator {
namespace {

struct SPairs {
    std::array<cv::Point, 256> a;
    std::array<cv::Point, 256> b;
};

// The comparison pattern: isotropic Gaussian samples (sigma = patch / 5)
// drawn once from a fixed seed, so that every run and every instance
// compares the same pairs.
const SPairs& Pattern()
{
    static const SPairs pairs = [] {
        SPairs p;
        cv::RNG rng(0x5EEDB21Eu);
        const double sigma = CBriefExtractor::kPatchSize / 5.0;
        const int half = CBriefExtractor::kPatchSize / 2 - 1;
        auto sample = [&]() {
            // x and y are drawn in separate statements because the evaluation order of function
            // arguments is unspecified; another order would change the pattern and make stored
            // descriptors incomparable.
            const int x = std::clamp(cvRound(rng.gaussian(sigma)), -half, half);
            const int y = std::clamp(cvRound(rng.gaussian(sigma)), -half, half);
            return cv::Point(x, y);
        };
        for (size_t i = 0; i < p.a.size(); ++i) {
            p.a[i] = sample();
            p.b[i] = sample();
        }
        return p;
    }();
    return pairs;
}

}  // namespace

void CBriefExtractor::detectAndCompute(cv::InputArray image, cv::InputArray, std::vector<cv::KeyPoint>& keypoints,
                                       cv::OutputArray descriptors, bool useProvidedKeypoints)
{
    CV_Assert(useProvidedKeypoints);
    cv::Mat grey = image.getMat();
    if (grey.channels() == 3)
        cv::cvtColor(grey, grey, cv::COLOR_BGR2GRAY);
    else if (grey.channels() == 4)
        cv::cvtColor(grey, grey, cv::COLOR_BGRA2GRAY);
    CV_Assert(grey.depth() == CV_8U && grey.channels() == 1);

    // A box mean over the kernel, as the comparisons need a smoothed patch.
    cv::Mat smooth;
    cv::boxFilter(grey, smooth, CV_8U, cv::Size(kKernelSize, kKernelSize), cv::Point(-1, -1), true,
                  cv::BORDER_REFLECT_101);

    // 24 for the patch plus 4 for the kernel makes 28. Offsets reach 23 at most, so a point at x =
    // 28 samples no further left than 5, and the box there starts at 1.
    const int border = kPatchSize / 2 + kKernelSize / 2;
    keypoints.erase(std::remove_if(keypoints.begin(), keypoints.end(),
                                   [&](const cv::KeyPoint& k) {
                                       return k.pt.x < border || k.pt.y < border || k.pt.x >= grey.cols - border ||
                                              k.pt.y >= grey.rows - border;
                                   }),
                    keypoints.end());

    descriptors.create(static_cast<int>(keypoints.size()), kBytes, CV_8U);
    cv::Mat out = descriptors.getMat();
    const SPairs& pairs = Pattern();
    for (size_t k = 0; k < keypoints.size(); ++k) {
        const int cx = cvRound(keypoints[k].pt.x);
        const int cy = cvRound(keypoints[k].pt.y);
        uint8_t* row = out.ptr<uint8_t>(static_cast<int>(k));
        for (int byte = 0; byte < kBytes; ++byte) {
            uint8_t value = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int i = byte * 8 + bit;
                const uint8_t pa = smooth.at<uint8_t>(cy + pairs.a[i].y, cx + pairs.a[i].x);
                const uint8_t pb = smooth.at<uint8_t>(cy + pairs.b[i].y, cx + pairs.b[i].x);
                // The first comparison lands in the highest bit: number 10 is byte 1, bit 2,
                // shifted by 5. Equal pixels give 0.
                value = static_cast<uint8_t>(value | ((pa < pb ? 1 : 0) << (7 - bit)));
            }
            row[byte] = value;
        }
    }
}

}  // namespace Correlator
