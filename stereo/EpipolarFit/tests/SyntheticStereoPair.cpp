#include "SyntheticStereoPair.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace EpipolarFitTesting {
namespace {

const int kCanvasMargin = 96;
const int kSubPixelBits = 4;

cv::Mat1b MakeCanvas(const SPairSpec& spec, cv::RNG& rng, std::vector<cv::Point2f>& centres)
{
    const cv::Size canvasSize(spec.size.width + 2 * kCanvasMargin, spec.size.height + 2 * kCanvasMargin);
    cv::Mat1f noise(canvasSize);
    rng.fill(noise, cv::RNG::UNIFORM, -1.0, 1.0);
    cv::GaussianBlur(noise, noise, cv::Size(), 4.0);
    double minValue = 0.0, maxValue = 0.0;
    cv::minMaxLoc(noise, &minValue, &maxValue);
    const double scale = 30.0 / std::max(maxValue - minValue, 1e-6);
    cv::Mat1b canvas;
    noise.convertTo(canvas, CV_8U, scale, 110.0 - scale * (minValue + maxValue) * 0.5);

    // Targets stay far enough from the crop border to remain inside it after
    // the largest turn and shift of the tests.
    const float border = spec.discRadius + 64.0f;
    const float minDistance = spec.discRadius * 3.5f;
    centres.clear();
    for (int attempt = 0; attempt < 10000 && static_cast<int>(centres.size()) < spec.targets; ++attempt) {
        const cv::Point2f c(rng.uniform(border, spec.size.width - border),
                            rng.uniform(border, spec.size.height - border));
        bool apart = true;
        for (const cv::Point2f& o : centres)
            apart = apart && cv::norm(o - c) > minDistance;
        if (apart)
            centres.push_back(c);
    }
    const float unit = static_cast<float>(1 << kSubPixelBits);
    for (const cv::Point2f& c : centres) {
        // Canvas position of the crop position c (pixel centres at +0.5).
        const cv::Point centre(cvRound((c.x - 0.5f + kCanvasMargin) * unit),
                               cvRound((c.y - 0.5f + kCanvasMargin) * unit));
        cv::circle(canvas, centre, cvRound(spec.discRadius * unit), cv::Scalar(205), cv::FILLED, cv::LINE_AA,
                   kSubPixelBits);
        cv::circle(canvas, centre, cvRound(spec.dotRadius * unit), cv::Scalar(35), cv::FILLED, cv::LINE_AA,
                   kSubPixelBits);
    }
    return canvas;
}

cv::Mat1b AddNoise(const cv::Mat1b& image, double sigma, cv::RNG& rng)
{
    cv::Mat1f noisy;
    image.convertTo(noisy, CV_32F);
    cv::Mat1f noise(image.size());
    rng.fill(noise, cv::RNG::NORMAL, 0.0, sigma);
    noisy += noise;
    cv::Mat1b result;
    noisy.convertTo(result, CV_8U);
    return result;
}

}  // namespace

SStereoPair MakeStereoPair(const SPairSpec& spec)
{
    cv::RNG rng(spec.seed);
    SStereoPair pair;
    const cv::Mat1b canvas = MakeCanvas(spec, rng, pair.targetCentres);

    // Integer-centred canvas coordinates; the canvas centre is the crop centre.
    const double cx = (canvas.cols - 1) * 0.5, cy = (canvas.rows - 1) * 0.5;
    const double c = std::cos(spec.angle), s = std::sin(spec.angle);
    // p' = R (M p - C) + C + t, R with rows (c, s) and (-s, c), M the mirror.
    const double m = spec.mirrorX ? -1.0 : 1.0;
    const cv::Matx33d toCentre(1, 0, -cx, 0, 1, -cy, 0, 0, 1);
    const cv::Matx33d mirror(m, 0, 0, 0, 1, 0, 0, 0, 1);
    const cv::Matx33d turn(c, s, 0, -s, c, 0, 0, 0, 1);
    const cv::Matx33d back(1, 0, cx + spec.shift.x, 0, 1, cy + spec.shift.y, 0, 0, 1);
    const cv::Matx33d canvasWarp = back * turn * mirror * toCentre;
    const cv::Matx23d affine(canvasWarp(0, 0), canvasWarp(0, 1), canvasWarp(0, 2), canvasWarp(1, 0), canvasWarp(1, 1),
                             canvasWarp(1, 2));
    cv::Mat1b warped;
    cv::warpAffine(canvas, warped, affine, canvas.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);

    const cv::Rect crop(kCanvasMargin, kCanvasMargin, spec.size.width, spec.size.height);
    pair.first = AddNoise(canvas(crop), spec.imageNoise, rng);
    pair.second = AddNoise(warped(crop), spec.imageNoise, rng);

    // From library positions (centres at +0.5, crop) to canvas integer positions and back.
    const double offset = kCanvasMargin - 0.5;
    const cv::Matx33d toCanvas(1, 0, offset, 0, 1, offset, 0, 0, 1);
    const cv::Matx33d fromCanvas(1, 0, -offset, 0, 1, -offset, 0, 0, 1);
    pair.truth = fromCanvas * canvasWarp * toCanvas;
    return pair;
}

double MaxMappingError(const cv::Matx33d& truth, const cv::Matx33d& estimate, const std::vector<cv::Point2f>& points)
{
    double worst = 0.0;
    for (const cv::Point2f& point : points) {
        const cv::Vec3d p(point.x, point.y, 1.0);
        const cv::Vec3d a = truth * p, b = estimate * p;
        const double dx = a[0] / a[2] - b[0] / b[2], dy = a[1] / a[2] - b[1] / b[2];
        worst = std::max(worst, std::sqrt(dx * dx + dy * dy));
    }
    return worst;
}

}  // namespace EpipolarFitTesting
