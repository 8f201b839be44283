// The ruler's arithmetic and label texts.
#include <RulerMeasure.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each row of the table is measured and turned into label texts, so one comparison covers both the
// arithmetic and the rounding to three decimals for lengths and two for angles.
TEST(RulerMeasure, LengthsAnglesAndLabels)
{
    struct Case {
        const char* what;
        std::vector<vk::PointF> points;
        double microns;
        std::vector<std::string> lengths;
        std::vector<std::string> angles;
    };
    // Lengths are pixels times microns, shown in millimetres: 300 pixels at 2.5 are 750 microns,
    // "0.750 mm". The slanted row's second leg, about 0.22 microns, rounds to "0.000 mm", and a
    // scale of -1 passes through as a sign.
    const Case cases[] = {
        {"one point", {{5, 5}}, 2.5, {}, {}},
        {"400 pixels at 2.5 microns", {{0, 0}, {400, 0}}, 2.5, {"1.000 mm"}, {}},
        {"a right angle", {{0, 0}, {400, 0}, {400, 300}}, 2.5, {"1.000 mm", "0.750 mm"}, {"90.00\u00b0"}},
        {"straight on", {{0, 0}, {10, 0}, {20, 0}}, 1, {"0.010 mm", "0.010 mm"}, {"180.00\u00b0"}},
        // The cosine rounds to a hair below -1 here; unclamped it reads "nan".
        {"straight on at a slant",
         {{0, 0}, {0.7f, 0.35f}, {0.9f, 0.45f}},
         1,
         {"0.001 mm", "0.000 mm"},
         {"180.00\u00b0"}},
        {"a sharp turn back", {{0, 0}, {10, 0}, {0, 1}}, 1, {"0.010 mm", "0.010 mm"}, {"5.71\u00b0"}},
        {"unknown scale", {{0, 0}, {3, 4}}, -1, {"-0.005 mm"}, {}},
    };
    for (const Case& c : cases) {
        std::vector<double> lengths, angles;
        RulerMeasure::Measure(c.points.data(), static_cast<int>(c.points.size()), c.microns, &lengths, &angles);
        std::vector<std::string> lengthTexts, angleTexts;
        for (double length : lengths)
            lengthTexts.push_back(RulerMeasure::LengthLabel(length).toStdString());
        for (double angle : angles)
            angleTexts.push_back(RulerMeasure::AngleLabel(angle).toStdString());
        // The row's name is added to the message because the loop goes on after a failed row.
        EXPECT_EQ(c.lengths, lengthTexts) << c.what;
        EXPECT_EQ(c.angles, angleTexts) << c.what;
    }
}

TEST(RulerMeasure, CoincidentPointsMakeNoAngle)
{
    // Points 1 and 2 coincide, so both inner corners have one arm of length zero and no direction
    // to measure.
    const vk::PointF points[] = {{0, 0}, {10, 0}, {10, 0}, {10, 10}};
    std::vector<double> lengths, angles;
    RulerMeasure::Measure(points, 4, 1.0, &lengths, &angles);
    ASSERT_EQ(2u, angles.size());
    for (double angle : angles) {
        EXPECT_FALSE(std::isnan(angle));
        EXPECT_EQ(RulerMeasure::kNoAngle, angle);
    }
    EXPECT_EQ(0.0, lengths[1]);
}

}  // namespace
