/*
 * Subtracts the local mean from each pixel and divides by a range that grows with the local
 * deviation, which keeps flat areas from being amplified without bound. A flat area at 0.5 comes
 * out as 0.4 + 0.1, or 127.5.
 */
#include "ContrastNormalizer.h"

#include <opencv2/core.hpp>

namespace EpipolarFit {
namespace {

const float kRadiusFactor = 3.0f;
const float kGain = 4.0f;
const float kMidLevel = 0.5f;
const float kFloor = 0.6f;
const float kBlend = 0.8f;

}  // namespace

bool NormalizeLocalContrast(pvx::CImage32f& image, float sigma, pvx::CImage32f& output)
{
    if (image.Empty())
        return false;
    try {
        cv::Mat1f& input = image.Pixels();
        // Has to precede the blurs, and changes the caller's pixels: a second call on the same
        // image would divide again.
        input /= 255.0f;

        const pvx::CImage32f mean = image.GaussianBlur(sigma, kRadiusFactor);
        const pvx::CImage32f squares(input.mul(input));
        pvx::CImage32f deviation = squares.GaussianBlur(sigma, kRadiusFactor);
        if (mean.Empty() || deviation.Empty())
            return false;
        const cv::Mat1f& b = mean.Pixels();
        cv::Mat1f& c = deviation.Pixels();
        c -= b.mul(b);
        // Rounding can make the variance of a flat area slightly negative, and its root would be
        // NaN.
        c = cv::max(c, 0.0f);
        cv::sqrt(c, c);

        cv::Mat1f o = (input - b) * (kFloor * kGain);
        cv::Mat1f range = c * kGain + kFloor;
        o /= range;
        o += kMidLevel * kBlend;
        o += b * (1.0f - kBlend);
        o *= 255.0f;
        o = cv::min(cv::max(o, 0.0f), 255.0f);
        output = pvx::CImage32f(o);
        return true;
    } catch (const cv::Exception&) {
        return false;
    }
}

}  // namespace EpipolarFit
