// The sharpness panel's decisions that need no window: when the recorded
// microscope state changed, the state sentence's colour and text, and which
// controls a mode and a frame allow.
#include "SharpnessMicroscopeState.h"
#include "TrackingDisplay.h"

#include <MetadataMaps.h>

#include <gtest/gtest.h>

using stereotest::MapOf;

namespace {

// The rows sit on both sides of each limit: a Zoom step from 2.00 to 2.05 is no change and one to
// 2.15 is, so its tolerance lies between 0.05 and 0.15. Keys outside the compared set stay
// unchanged however far the value moves, as with Magn from 1 to 9, and the lower-case zoom row
// shows that key names are case-sensitive.
TEST(SharpnessMicroscopeState, OwnTolerancesDecideAChange)
{
    struct Case {
        const char* key;
        const char* before;
        const char* after;
        bool changed;
    } cases[] = {
        {"Zoom", "2.00", "2.05", false},
        {"Zoom", "2.00", "2.15", true},
        {"Aperture", "3", "3.9", false},
        {"Aperture", "3", "4", true},
        {"ZPos", "0.2", "0.2005", false},
        {"ZPos", "0.2", "0.202", true},
        {"LeftGain", "4", "4", false},
        {"RightGain", "4", "4.01", true},
        // A difference equal to the tolerance is no change.
        {"LeftExpTime", "10", "11", false},
        {"RightExpTime", "10", "11.5", true},
        {"Stage\\dX", "1", "1.004", false},
        {"Stage\\dRY", "1", "1.01", true},
        // The stereo transform is the disparity panel's business.
        {"Magn", "1", "9", false},
        {"BasisRight\\SpinX", "0", "0.5", false},
        {"BasisRight\\TransY", "0.5", "3", false},
        {"zoom", "1", "9", false},
        {"Zoom", "2", "not a number", true},
    };
    for (const Case& c : cases) {
        // Title is equal in both maps, so neither map is empty and only the key under test can
        // cause a change.
        EXPECT_EQ(FocusGauge::HasMicroscopeStateChanged(MapOf({{"Title", "t"}, {c.key, c.before}}),
                                                        MapOf({{"Title", "t"}, {c.key, c.after}})),
                  c.changed)
            << c.key << " " << c.before << " -> " << c.after;
    }
    // A compared value that the newer frame no longer records is a change.
    EXPECT_TRUE(FocusGauge::HasMicroscopeStateChanged(MapOf({{"Zoom", "2"}}), MapOf({{"Title", "t"}})));
    // A real tolerance is a distance and can't be negative, so -1 can't be mistaken for one. A
    // null name must get the same answer as an empty one.
    EXPECT_EQ(FocusGauge::GetStateValueTolerance(nullptr), -1.0);
    EXPECT_EQ(FocusGauge::GetStateValueTolerance(""), -1.0);
}

// The match is on the exact text: "ok" in lower case and "OK " with a trailing space get no
// colour, and neither does an unlisted sentence.
TEST(TrackingDisplay, StateSentencesHaveTheirColours)
{
    struct Case {
        const char* text;
        const char* colour;
    } cases[] = {
        {"OK", "#10A030"},
        {"sharpness is increasing", "#00FF00"},
        {"sharpness is decreasing", "#FF0000"},
        {"can't detect", "#FFFF00"},
        {"too few results", ""},
        {"too diffuse image", ""},
        {"ok", ""},
        {"OK ", ""},
        {"", ""},
    };
    // For a sentence without a colour the label must still hold its whole style rule, with nothing
    // between "color:" and the semicolon. The expected text is HTML-escaped, so a sentence with
    // markup characters has to appear as plain text.
    for (const Case& c : cases) {
        EXPECT_EQ(FocusGauge::StateColour(c.text), QString(c.colour)) << c.text;
        const QString label = FocusGauge::StateLabelText(c.text, c.colour);
        EXPECT_TRUE(label.contains(QString("a {color:%1; text-decoration:none;}").arg(c.colour))) << c.text;
        EXPECT_TRUE(label.contains(QString("<body><a>%1</a></body></html>").arg(QString(c.text).toHtmlEscaped())))
            << c.text;
        // The hover colour is the same for all states, including those without a colour of their
        // own.
        EXPECT_TRUE(label.contains("a:hover {color:#f9e699; text-decoration:underline;}")) << c.text;
    }
}

// With two or more images the two modes decide, and three images give the same controls as two.
// With one image the controls are off, and the cannot-detect notice appears once a mode is on. A
// count of zero or below turns everything off without a notice.
TEST(TrackingDisplay, ControlsFollowTheModesAndTheFramesImageCount)
{
    struct Case {
        bool autodetection;
        bool tracking;
        int count;
        bool measure, trackingBox, autodetectionBox, mistake, cannotDetect;
    } cases[] = {
        {false, false, 2, true, true, true, true, false},
        {true, false, 2, false, false, true, false, false},
        {false, true, 2, false, true, false, false, false},
        {true, true, 2, false, false, false, false, false},
        {false, false, 3, true, true, true, true, false},
        // One image per frame: nothing to compare, nothing to measure.
        {true, false, 1, false, false, false, false, true},
        {false, true, 1, false, false, false, false, true},
        {false, false, 0, false, false, false, false, false},
        // No stream or no frame.
        {false, false, -1, false, false, false, false, false},
        {true, false, -4, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        const FocusGauge::ControlStates s = FocusGauge::ControlStatesFor(c.autodetection, c.tracking, c.count);
        const std::string label = "auto " + std::to_string(c.autodetection) + " tracking " +
                                  std::to_string(c.tracking) + " images " + std::to_string(c.count);
        EXPECT_EQ(s.measure, c.measure) << label;
        EXPECT_EQ(s.tracking, c.trackingBox) << label;
        EXPECT_EQ(s.autodetection, c.autodetectionBox) << label;
        EXPECT_EQ(s.measureMistake, c.mistake) << label;
        EXPECT_EQ(s.cannotDetect, c.cannotDetect) << label;
    }
}

// A stored count of 0 means the rules must still be applied, so 0 to 0 applies them. After that
// only a different count does: -1 to -1 leaves the controls alone, while 2 to -1 sets them again.
TEST(TrackingDisplay, ARefreshAppliesTheRulesFirstAndOnEveryChangeOfCount)
{
    struct Case {
        int stored;
        int now;
        bool applies;
    } cases[] = {
        {0, 2, true}, {0, 0, true}, {2, 2, false}, {2, 1, true}, {1, 2, true}, {-1, -1, false}, {2, -1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FocusGauge::RefreshAppliesRules(c.stored, c.now), c.applies) << c.stored << " -> " << c.now;
}

}  // namespace
