// The state sentences and the viewing distances of a finished check.
#include "DisparityResults.h"

#include <gtest/gtest.h>

using namespace parallax;

namespace {

// A state picks the colour of its own sentence only: 1 gives green, 2 yellow, 3 red, and 4 leaves
// the sentence without a font tag. The horizontal sentence comes first and a <br> joins the two.
TEST(DisparityResults, StateTextColoursEachSentenceByItsGrade)
{
    struct SCase {
        const char* horizontal;
        int horizontalState;
        const char* vertical;
        int verticalState;
        const char* text;
    };
    // The first two rows pass the same sentence twice, with state -1 or 0, and expect it once,
    // uncoloured and without <br>. The last row mixes grades: 2 wraps its half in yellow while 4
    // leaves the other half bare.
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
    // Two screens plus three televisions make five. A longer list would run the loop past the end
    // of names, so a wrong size has to stop the test here.
    ASSERT_EQ(5u, list.size());
    const char* names[] = {"Current device0", "Current device1", "TV 46'' 1280x720", "TV 49'' 1280x720",
                           "TV 49'' 1920x1080"};
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(names[i], list[i].name);
        EXPECT_EQ(0.0f, list[i].distance);
    }
}

TEST(DisparityResults, EachScreensDistanceFollowsTheComfortAngle)
{
    // Each pair is a screen's dots per inch and its height in pixels; the frame's height and the
    // stretch flag follow. Unlike the initial list, these names carry no index.
    const std::vector<SDeviceDistance> list = CurrentDeviceDistances(2.0f, {{96.0, 1000}, {96.7, 1000}}, 720, false);
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ("Current device", list[0].name);
    EXPECT_NEAR(32.07, list[0].distance, 0.01);
    EXPECT_EQ("Current device", list[1].name);
    // The screens differ only in the fraction, so equal distances show that 96.7 is cut to 96 and
    // not rounded to 97.
    EXPECT_NEAR(32.07, list[1].distance, 0.01) << "the dots per inch are taken whole";
    // A screen that reports no size in inches has no distance to give: 0,
    // not an infinite one.
    EXPECT_EQ(0.0f, CurrentDeviceDistances(2.0f, {{0.0, 1000}}, 720, false)[0].distance);
}

TEST(DisparityResults, StretchedDistancesScaleByTheTrueHeightRatio)
{
    // The unstretched distance is the baseline, so the checks below pin the ratio alone: about
    // 1.302 for 1000 / 768 and 0.911 for 700 / 768.
    const float plain = CurrentDeviceDistances(2.0f, {{96.0, 1000}}, 768, false)[0].distance;
    // 1000 / 768 is 1.30, not the whole 1.
    EXPECT_NEAR(plain * 1000.0 / 768.0, CurrentDeviceDistances(2.0f, {{96.0, 1000}}, 768, true)[0].distance, 0.01);
    // A display lower than the frame shrinks the distance instead of zeroing it.
    EXPECT_NEAR(plain * 700.0 / 768.0, CurrentDeviceDistances(2.0f, {{96.0, 700}}, 768, true)[0].distance, 0.01);
    // A frame of unknown size is shown unstretched.
    EXPECT_EQ(plain, CurrentDeviceDistances(2.0f, {{96.0, 1000}}, 0, true)[0].distance);
}

}  // namespace
