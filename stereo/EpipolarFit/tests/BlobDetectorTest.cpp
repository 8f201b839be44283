/*
 * Checks the kernels, the blob detector and the contrast normalisation on synthetic input whose
 * result can be worked out by hand. Kernels are judged by their response to simple functions, the
 * detector by drawn discs of known centre and radius, the normalisation by uniform images and dark
 * spots. The tests share no state and can run in any order.
 */
#include "BlobDetector.h"
#include "ContrastNormalizer.h"
#include "Kernel.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>

using EpipolarFit::SBlobRecord;
using pvx::CImage32f;
using pvx::CKernel;

namespace {

// Response of the kernel at its anchor to the function f, sampled at whole offsets. f is a plain
// function pointer, so the lambdas passed in must not capture anything.
float Apply(const CKernel& kernel, float (*f)(float))
{
    float sum = 0.0f;
    for (int i = 0; i < kernel.Length(); ++i)
        sum += kernel[i] * f(static_cast<float>(i - kernel.Anchor()));
    return sum;
}

// A disc of radius r at the centre of a square image, drawn with sub-pixel
// accuracy: the centre sits at size / 2 with pixel centres at +0.5.
CImage32f Disc(int size, float radius, float inside, float outside)
{
    cv::Mat1b image(size, size, static_cast<uchar>(outside));
    // Four fractional bits make cv::circle count in sixteenths of a pixel: for size 160 the centre
    // 79.5 is passed as 1272.
    const int bits = 4;
    const float centre = (size - 1) * 0.5f * (1 << bits);
    cv::circle(image, cv::Point(cvRound(centre), cvRound(centre)), cvRound(radius * (1 << bits)), cv::Scalar(inside),
               cv::FILLED, cv::LINE_AA, bits);
    cv::Mat1f pixels;
    image.convertTo(pixels, CV_32F);
    return CImage32f(pixels);
}

}  // namespace

TEST(GaussianKernels, HaveTheirDefiningMoments)
{
    for (float sigma : {1.0f, 2.5f, 11.0f}) {
        CKernel g, d1, d2;
        ASSERT_TRUE(g.Build(CKernel::Kind::Gaussian, sigma, 3.0f));
        ASSERT_TRUE(d1.Build(CKernel::Kind::FirstDerivative, sigma, 3.0f));
        ASSERT_TRUE(d2.Build(CKernel::Kind::SecondDerivative, sigma, 3.5f));
        // For sigma 11 the anchor is 34 and the length 69; with factor 3.5 the anchor is 39.
        EXPECT_EQ(g.Anchor(), static_cast<int>(sigma * 3.0f) + 1);
        EXPECT_EQ(g.Length(), 2 * g.Anchor() + 1);
        EXPECT_EQ(d2.Anchor(), static_cast<int>(sigma * 3.5f) + 1);
        EXPECT_NEAR(Apply(g, [](float) { return 1.0f; }), 1.0f, 1e-5f) << sigma;
        // The coefficients are -h * g, so the response to a rising ramp is -1; only its magnitude
        // is checked.
        EXPECT_NEAR(std::fabs(Apply(d1, [](float h) { return h; })), 1.0f, 1e-5f) << sigma;
        EXPECT_NEAR(Apply(d2, [](float h) { return 0.5f * h * h; }), 1.0f, 1e-4f) << sigma;
    }
    CKernel k;
    EXPECT_FALSE(k.Build(CKernel::Kind::Gaussian, 2.0f, 0.0f));
    EXPECT_FALSE(k.Build(CKernel::Kind::SecondDerivative, 2.0f, -1.0f));
    EXPECT_FALSE(k.Build(CKernel::Kind::FirstDerivative, 0.0f, 3.0f));
}

TEST(BlobDetector, FeaturelessImagesGiveNoBlobs)
{
    struct SCase {
        const char* name;
        int width, height;
    };
    for (const SCase& c : {SCase{"10 x 10, below the smallest scale", 10, 10}, SCase{"uniform 120 x 90", 120, 90}}) {
        // Each list starts with a dummy record, so an empty list afterwards shows that the
        // detector clears its outputs. Finding nothing still counts as success.
        std::vector<SBlobRecord> dark{SBlobRecord{}}, bright{SBlobRecord{}};
        EXPECT_TRUE(EpipolarFit::DetectBlobKeypoints(CImage32f(cv::Mat1f(c.height, c.width, 100.0f)), dark, bright))
            << c.name;
        EXPECT_TRUE(dark.empty()) << c.name;
        EXPECT_TRUE(bright.empty()) << c.name;
    }
}

TEST(BlobDetector, FindsDiscsAtTheirCentreAndScale)
{
    struct SCase {
        const char* name;
        int size;
        float radius;
        float inside, outside;
        bool darkDisc;
        float positionTolerance;
    };
    const SCase cases[] = {
        {"dark disc", 160, 12.0f, 40.0f, 220.0f, true, 1.0f},
        {"bright disc", 160, 9.0f, 230.0f, 30.0f, false, 1.0f},
        // Large enough that the image is halved before its level is searched.
        {"dark disc found after halving", 640, 64.0f, 20.0f, 200.0f, true, 2.0f},
    };
    for (const SCase& c : cases) {
        std::vector<SBlobRecord> dark, bright;
        ASSERT_TRUE(EpipolarFit::DetectBlobKeypoints(Disc(c.size, c.radius, c.inside, c.outside), dark, bright))
            << c.name;
        const std::vector<SBlobRecord>& list = c.darkDisc ? dark : bright;
        ASSERT_FALSE(list.empty()) << c.name;
        const SBlobRecord& top = list.front();
        // The disc is drawn around pixel index 79.5 for size 160, which is 80 when pixel centres
        // lie at +0.5.
        EXPECT_NEAR(top.x, c.size * 0.5f, c.positionTolerance) << c.name;
        EXPECT_NEAR(top.y, c.size * 0.5f, c.positionTolerance) << c.name;
        // Within one scale step of r / sqrt(2).
        EXPECT_GT(top.scale, c.radius / std::sqrt(2.0f) / 1.19f) << c.name;
        // For radius 12 the expected scale is 8.49 and the two bounds are about 7.1 and 10.1.
        EXPECT_LT(top.scale, c.radius / std::sqrt(2.0f) * 1.19f) << c.name;
        EXPECT_LT(top.anisotropy, 1.1f) << c.name;
        EXPECT_GT(top.response, 0.001f) << c.name;
        // The order by falling strength is what SortBlobs relies on to remove overlaps and to
        // compare the leading sizes.
        for (size_t i = 1; i < list.size(); ++i)
            EXPECT_GE(std::fabs(list[i - 1].response), std::fabs(list[i].response)) << c.name;
    }
}

TEST(BlobDetector, NeverReportsTheOutermostPixels)
{
    // A dark disc cut by the left border.
    cv::Mat1f pixels(100, 100, 200.0f);
    cv::circle(pixels, cv::Point(0, 50), 6, cv::Scalar(20.0), cv::FILLED);
    std::vector<SBlobRecord> dark, bright;
    ASSERT_TRUE(EpipolarFit::DetectBlobKeypoints(CImage32f(pixels), dark, bright));
    // With pixel centres at +0.5, column 0 lies at x = 0.5 and is ruled out by this bound.
    for (const SBlobRecord& r : dark)
        EXPECT_GT(r.x, 1.0f);
}

TEST(LocalContrastNormalisation, UniformImagesMapToTheirBlendedMidLevel)
{
    for (float v : {0.0f, 100.0f, 255.0f}) {
        CImage32f input(cv::Mat1f(40, 60, v)), output;
        ASSERT_TRUE(EpipolarFit::NormalizeLocalContrast(input, 2.4f, output));
        // Checking both the minimum and the maximum shows that the whole output is constant,
        // borders included: input 100 must give 122 everywhere.
        double lo = 0, hi = 0;
        cv::minMaxLoc(output.Pixels(), &lo, &hi);
        EXPECT_NEAR(lo, 102.0 + 0.2 * v, 1e-3) << v;
        EXPECT_NEAR(hi, 102.0 + 0.2 * v, 1e-3) << v;
    }
}

TEST(LocalContrastNormalisation, DarkSpotComesOutDarkerAndClamped)
{
    const float field = 200.0f;
    float previous = 102.0f + 0.2f * field;
    for (float spot : {180.0f, 120.0f, 0.0f}) {
        cv::Mat1f pixels(80, 80, field);
        cv::circle(pixels, cv::Point(40, 40), 3, cv::Scalar(spot), cv::FILLED);
        CImage32f input(pixels), output;
        ASSERT_TRUE(EpipolarFit::NormalizeLocalContrast(input, 3.2f, output));
        const float centre = output.Pixels()(40, 40);
        EXPECT_LT(centre, previous) << spot;
        EXPECT_GE(centre, 0.0f) << spot;
        previous = centre;
    }
    // After the loop this holds the result for the black spot, which must be exactly 0.
    EXPECT_EQ(previous, 0.0f);
}

TEST(LocalContrastNormalisation, OnePixelHighImageSucceeds)
{
    cv::Mat1f row(1, 50);
    for (int x = 0; x < 50; ++x)
        row(0, x) = static_cast<float>(x * 5);
    CImage32f input(row), output;
    ASSERT_TRUE(EpipolarFit::NormalizeLocalContrast(input, 1.0f, output));
    EXPECT_EQ(output.Width(), 50);
    EXPECT_EQ(output.Height(), 1);
    // checkRange excludes its upper bound, so the small margin lets 255 itself pass; NaN and
    // infinite values fail.
    EXPECT_TRUE(cv::checkRange(output.Pixels(), true, nullptr, 0.0, 255.0001));
}
