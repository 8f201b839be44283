// The viewing distance chart: the comfort curve shows only when asked for,
// and a frame of unknown size does not break the stretched curve.
#include "DisparityResults.h"

#include <QColor>

#include <gtest/gtest.h>

#include <cstdlib>

namespace charttest {

// The pixels painted in the comfort zone's colour (antialiased edges are
// partly transparent).
int ComfortPixels(const QImage& chart)
{
    const QImage plain = chart.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb p = plain.pixel(x, y);
            if (qAlpha(p) > 128 && std::abs(qRed(p) - 60) <= 3 && std::abs(qGreen(p) - 150) <= 3 &&
                std::abs(qBlue(p) - 150) <= 3)
                ++count;
        }
    return count;
}

}  // namespace charttest

namespace {

using charttest::ComfortPixels;

TEST(DistanceChart, TheCurveShowsOnlyWhenAskedFor)
{
    // The distance axis scales with the disparity, so the curve keeps its
    // place; without any disparity every distance is comfortable.
    const QSize size(270, 150);
    const int whole = ComfortPixels(parallax::RenderDistanceChart(size, 0.0f, true, 960, 720, false));
    for (float disparity : {1.0f, 2.0f, 4.0f, 8.0f}) {
        EXPECT_EQ(ComfortPixels(parallax::RenderDistanceChart(size, disparity, false, 960, 720, false)), 0)
            << disparity;
        const QImage chart = parallax::RenderDistanceChart(size, disparity, true, 960, 720, false);
        ASSERT_EQ(chart.size(), size);
        const int pixels = ComfortPixels(chart);
        EXPECT_GT(pixels, 0) << disparity;
        EXPECT_LT(pixels, whole) << disparity;
    }
}

TEST(DistanceChart, AFrameOfUnknownSizeDrawsTheUnstretchedCurve)
{
    const QSize size(270, 150);
    const QImage plain = parallax::RenderDistanceChart(size, 3.0f, true, 0, 0, false);
    const QImage stretched = parallax::RenderDistanceChart(size, 3.0f, true, 0, 0, true);
    EXPECT_EQ(plain, stretched);
    EXPECT_NE(parallax::RenderDistanceChart(size, 3.0f, true, 640, 480, true), plain)
        << "a known frame stretches the curve";
}

}  // namespace
