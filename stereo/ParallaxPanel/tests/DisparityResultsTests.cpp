// The state sentences and the viewing distances of a finished check.
#include "DisparityResults.h"

#include <gtest/gtest.h>

using namespace parallax;

namespace {

TEST(DisparityResults, StateTextColoursEachSentenceByItsGrade)
{
    struct SCase {
        const char* horizontal;
        int horizontalState;
        const char* vertical;
        int verticalState;
        const char* text;
    };
    const SCase cases[] = {
        {"No measuring yet", -1, "No measuring yet", -1, "No measuring yet"},
        {"The process of measurements...", 0, "The process of measurements...", 0, "The process of measurements..."},
        {"Reasonable horizontal disparity", 1, "Wrong vertical disparity", 3,
         "<font color='#00FF00'>Reasonable horizontal disparity</font><br><font color='#FF0000'>Wrong vertical "
         "disparity</font>"},
        {"Hard to answer for horizontal disparity", 4, "Hard to answer for vertical disparity", 4,
         "Hard to answer for horizontal disparity<br>Hard to answer for vertical disparity"},
        {"Some problems with horizontal disparity", 2, "Hard to answer for vertical disparity", 4,
         "<font color='#FFFF00'>Some problems with horizontal disparity</font><br>Hard to answer for vertical "
         "disparity"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(QString(c.text), ComposeStateText(c.horizontal, c.horizontalState, c.vertical, c.verticalState));
}

TEST(DisparityResults, InitialListNamesEachScreenThenTheTelevisions)
{
    const std::vector<SDeviceDistance> list = InitialDeviceDistances(2);
    ASSERT_EQ(5u, list.size());
    const char* names[] = {"Current device0", "Current device1", "TV 46'' 1280x720", "TV 49'' 1280x720",
                           "TV 49'' 1920x1080"};
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(names[i], list[i].name);
        EXPECT_EQ(0.0f, list[i].distance);
    }
}

TEST(DisparityResults, DistancesFollowTheComfortAngle)
{
    const std::vector<SDeviceDistance> list =
        ComputeDeviceDistances(2.0f, 1, {{96.0, 1000}, {96.7, 1000}}, 1280, 720, false);
    ASSERT_EQ(5u, list.size());
    EXPECT_EQ("Current device", list[0].name);
    EXPECT_NEAR(32.07, list[0].distance, 0.01);
    EXPECT_NEAR(32.07, list[1].distance, 0.01) << "the dots per inch are taken whole";
    EXPECT_EQ("TV 46'' 1280x720", list[2].name);
    EXPECT_NEAR(96.2, list[2].distance, 0.05);
    EXPECT_NEAR(2.0 / 0.0495 * 2.54, list[3].distance, 0.01);
    EXPECT_NEAR(2.0 / 0.07425 * 2.54, list[4].distance, 0.01);

    EXPECT_TRUE(ComputeDeviceDistances(2.0f, 4, {{96.0, 1000}}, 1280, 720, false).empty());
}

TEST(DisparityResults, StretchedDistancesScaleByTheTrueHeightRatio)
{
    const float plain = ComputeDeviceDistances(2.0f, 1, {{96.0, 1000}}, 1024, 768, false)[0].distance;
    // 1000 / 768 is 1.30, not the whole 1.
    EXPECT_NEAR(plain * 1000.0 / 768.0, ComputeDeviceDistances(2.0f, 1, {{96.0, 1000}}, 1024, 768, true)[0].distance,
                0.01);
    // A display lower than the frame shrinks the distance instead of zeroing it.
    EXPECT_NEAR(plain * 700.0 / 768.0, ComputeDeviceDistances(2.0f, 1, {{96.0, 700}}, 1024, 768, true)[0].distance,
                0.01);
    // A frame of unknown size is shown unstretched.
    const std::vector<SDeviceDistance> unknown = ComputeDeviceDistances(2.0f, 1, {{96.0, 1000}}, 0, 0, true);
    EXPECT_EQ(plain, unknown[0].distance);
    EXPECT_NEAR(96.2, unknown[1].distance, 0.05);
}

}  // namespace
