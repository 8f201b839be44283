// The zoom steps and the zoom slider's exponential mapping.
#include "ScaleSliderMapping.h"
#include "Zooms.h"

#include <qvl/helpers/Ref.h>

#include <gtest/gtest.h>

namespace {

struct StepCase {
    float scale;
    int steps;
    float expected;
};

TEST(ZoomSteps, StepMovesFromTheNearestStepAndHoldsAtTheEnds)
{
    qvl::Ref<CZooms> zooms(new CZooms);
    ASSERT_EQ(zooms->Steps().size(), 19u);
    const StepCase cases[] = {
        {0.625f, 0, 0.75f},  // a tie between 0.5 and 0.75 goes up
        {0.625f, -1, 0.5f}, {0.12f, 1, 0.15f}, {500.0f, 1, 100.0f}, {0.01f, -3, 0.1f},
        {1.0f, 1, 1.5f},    {1.0f, -1, 0.75f}, {100.0f, 5, 100.0f}, {0.1f, -1, 0.1f},
    };
    for (const StepCase& c : cases)
        EXPECT_FLOAT_EQ(zooms->Step(c.scale, c.steps), c.expected) << c.scale << " by " << c.steps;
}

TEST(ZoomSteps, InsertAndRemoveKeepTheListSortedAndDistinct)
{
    qvl::Ref<CZooms> zooms(new CZooms);
    zooms->Insert(1.00005f);  // within 1e-4 of 1
    EXPECT_EQ(zooms->Steps().size(), 19u);
    zooms->Insert(1.2f);
    ASSERT_EQ(zooms->Steps().size(), 20u);
    EXPECT_FLOAT_EQ(zooms->Step(1.2f, 1), 1.5f);
    EXPECT_FLOAT_EQ(zooms->Step(1.2f, -1), 1.0f);
    zooms->Remove(1.3f);
    EXPECT_EQ(zooms->Steps().size(), 20u);
    zooms->Remove(1.2f);
    EXPECT_EQ(zooms->Steps().size(), 19u);
    EXPECT_TRUE(std::is_sorted(zooms->Steps().begin(), zooms->Steps().end()));
    EXPECT_FALSE(zooms->Contains(1.2f, 1e-4f));
}

TEST(ZoomSteps, SliderMapsItsRangeExponentiallyOntoTheScales)
{
    const CScaleSliderMapping mapping(0.01, 100.0);
    EXPECT_NEAR(mapping.ToScale(-1000), 0.01, 1e-9);
    EXPECT_NEAR(mapping.ToScale(1000), 100.0, 1e-9);
    EXPECT_NEAR(mapping.ToScale(0), 3.17, 0.01);
    EXPECT_NEAR(mapping.ToScale(-500), 0.49, 0.01);
    EXPECT_EQ(mapping.ToSliderValue(1.0), -319);
    EXPECT_NEAR(mapping.ToScale(-319), 1.0005, 1e-3);
    // Outside the range the slider stands at its ends.
    EXPECT_EQ(mapping.ToSliderValue(0.005), -1000);
    EXPECT_EQ(mapping.ToSliderValue(250.0), 1000);
    EXPECT_EQ(mapping.ToSliderValue(-3.0), -1000);
}

}  // namespace
