// The "Sharpness Measure" panel over the real tab area and the Correlator
// plug-in's own measure object, following a simulated microscope: "Measure"
// measures the shown frame and the overlay marks the points; tracking
// measures on each change of the recorded microscope state and shows the
// tracker's sentence.
#include "SharpnessPanelRig.h"

#include "ScopedEnvironment.h"

#include <ScratchFolder.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

class SharpnessPanel : public focustest::CSharpnessPanelRig {
protected:
    std::unique_ptr<gridtest::CRecordingRenderer> Draw() { return DrawPass(plugin.Get()); }
};

TEST_F(SharpnessPanel, MeasureMarksThePointsOfTheShownFrame)
{
    ASSERT_NE(plugin->Panel(), nullptr);
    EXPECT_EQ(accordion->titles.back(), "Sharpness Measure");
    EXPECT_EQ(accordion->ids.back(), "com.velquor.vk.client.panel.sharpnessmeasure/1.0");
    EXPECT_EQ(Text("CurrentState"), "Not measured yet. ");
    EXPECT_TRUE(view->HoldsOverlay(static_cast<vk::IOverlay*>(plugin.Get())));
    EXPECT_TRUE(Draw()->lines.empty()) << "nothing measured, nothing drawn";

    auto* measure = Find<QPushButton>("MeasureSharpnessButton");
    ASSERT_NE(measure, nullptr);
    measure->click();
    ASSERT_TRUE(WaitFor([&] { return plugin->ResultsValid() && !plugin->Worker()->isRunning(); }));
    EXPECT_GT(plugin->Worker()->GetGradientSharpness(), 0.0f);
    EXPECT_TRUE(Text("WorkingTime").startsWith("Algorithm working time: ")) << Text("WorkingTime").toStdString();
    EXPECT_GT(plugin->Points()->GetCount(), 0) << "the measured points are in the list the overlay marks";
    // The number is the sum of the gradient and the tracker sharpness, shown
    // only when both have a value.
    const float g = plugin->Worker()->GetGradientSharpness();
    const float t = plugin->Worker()->GetTrackerSharpness();
    auto drawn = Draw();
    if (t != -1.0f && g != -1.0f) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "sharpness = %.3f", static_cast<double>(t + g));
        EXPECT_EQ(drawn->Texts(), std::vector<std::string>{expected});
    } else {
        EXPECT_TRUE(drawn->Texts().empty());
    }
}

TEST_F(SharpnessPanel, TrackingMeasuresOnEveryStateChangeAndShowsTheTrackersSentence)
{
    // The worker's results reach the plug-in's two slots, the tracker's
    // sentence as the text itself.
    const QMetaObject* meta = plugin->metaObject();
    EXPECT_GE(meta->indexOfSlot("OnSharpnessAreaFound()"), 0);
    EXPECT_GE(meta->indexOfSlot("OnMessageFromTracker(char*)"), 0);
    EXPECT_EQ(2, meta->methodCount() - meta->methodOffset());
    auto* tracking = Find<QCheckBox>("SharpnessTracking");
    auto* measure = Find<QPushButton>("MeasureSharpnessButton");
    auto* autodetection = Find<QCheckBox>("sharpnessAutodetection");
    ASSERT_TRUE(tracking && measure && autodetection);
    tracking->setChecked(true);
    EXPECT_FALSE(measure->isEnabled());
    EXPECT_FALSE(autodetection->isEnabled());

    // The first frame is only remembered; a zoom step beyond its tolerance
    // is a change, which the tracker measures.
    layer->NextFrame(2.0);
    toolstest::Pump();
    EXPECT_FALSE(plugin->Worker()->isRunning());
    EXPECT_EQ(Text("CurrentState"), "Not measured yet. ");
    layer->NextFrame(2.5);
    toolstest::Pump();
    ASSERT_TRUE(WaitFor([&] { return Text("CurrentState").contains("too few results"); }))
        << Text("CurrentState").toStdString();
    // A zoom step within the tolerance starts nothing.
    plugin->Worker()->wait();
    toolstest::Pump();
    const QString before = Text("WorkingTime");
    layer->NextFrame(2.55);
    toolstest::Pump();
    EXPECT_FALSE(plugin->Worker()->isRunning());

    tracking->setChecked(false);
    EXPECT_TRUE(Text("CurrentState").contains("can't detect"));
    EXPECT_TRUE(Text("CurrentState").contains("color:#FFFF00"));
    EXPECT_TRUE(measure->isEnabled());
    EXPECT_TRUE(autodetection->isEnabled());
    EXPECT_FALSE(plugin->ResultsValid());
}

// A frame that cannot be read (a damaged file's) is asked for at every tick
// of the refresh while tracking, and each failure prints its check line; the
// controls stay disabled until a frame can be read again.
TEST_F(SharpnessPanel, AFrameThatCannotBeReadIsAskedForAtEveryTick)
{
    auto* tracking = Find<QCheckBox>("SharpnessTracking");
    ASSERT_NE(tracking, nullptr);
    layer->unreadable = true;
    tracking->setChecked(true);
    ASSERT_TRUE(WaitFor([&] { return !tracking->isEnabled(); }));
    layer->reads = 0;
    ::testing::internal::CaptureStdout();
    RunTicks(200, 10);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // The image count's check of the frame it could not read.
    const std::string line = "QVL_RETURN_FAIL_IF: [";
    size_t lines = 0;
    for (size_t at = printed.find(line); at != std::string::npos; at = printed.find(line, at + 1))
        ++lines;
    // Ten ticks of the test's timer span at least eight of the panel's.
    EXPECT_GE(layer->reads, 8);
    EXPECT_GE(lines, 8u) << printed;
    EXPECT_FALSE(tracking->isEnabled());

    layer->unreadable = false;
    layer->NextFrame(2.0);
    EXPECT_TRUE(WaitFor([&] { return tracking->isEnabled(); })) << "a readable frame is taken up again";
    tracking->setChecked(false);
}

// "Inform us about mistake" while a measurement runs writes the case once
// that measurement is over, instead of nothing.
TEST_F(SharpnessPanel, AMistakeReportedDuringAMeasurementIsWrittenAfterIt)
{
    qvltest::ScratchFolder scratch("mistake");
    correlatortest::CScopedEnvironment logDir("QVL_LOG_DIR", scratch.String());
    auto* measure = Find<QPushButton>("MeasureSharpnessButton");
    auto* mistake = Find<QPushButton>("MeasureSharpnessMistakeButton");
    ASSERT_NE(measure, nullptr);
    ASSERT_NE(mistake, nullptr);
    measure->click();
    ASSERT_TRUE(plugin->Worker()->isRunning());
    mistake->click();
    plugin->Worker()->wait();
    std::vector<std::filesystem::path> cases;
    if (std::filesystem::is_directory(scratch / "cases"))
        for (const auto& entry : std::filesystem::directory_iterator(scratch / "cases"))
            cases.push_back(entry.path());
    ASSERT_EQ(1u, cases.size());
    EXPECT_TRUE(std::filesystem::exists(cases.front() / "info.txt"));
    EXPECT_TRUE(std::filesystem::exists(cases.front() / "imageLeft.png"));
}

TEST_F(SharpnessPanel, ASecondSelectionLeavesOnePanelAndTheOverlayInTheViewOnce)
{
    Select(layer->AsLayer());
    ASSERT_NE(plugin->Panel(), nullptr);
    EXPECT_EQ(accordion->area.findChildren<QWidget*>("SharpnessMeasure").size(), 1);
    EXPECT_TRUE(view->HoldsOverlay(static_cast<vk::IOverlay*>(plugin.Get())));
    EXPECT_EQ(view->overlays.size(), 1u);
}

// The panel follows the microscope without keeping it: once the microscope
// goes, the panel lets go of it.
TEST_F(SharpnessPanel, TheMicroscopeIsFollowedWithoutBeingKeptAlive)
{
    EXPECT_TRUE(MicroscopeGoesWhenLetGo()) << "only the panel would hold it";
}

// A layer that is no video stream leaves the panel without a stream: the
// frame's images and their count are refused as such.
TEST_F(SharpnessPanel, WithoutAStreamThereIsNoFrameToRead)
{
    qvl::Ref<tabstest::CTestLayer> plain(new tabstest::CTestLayer("plain"));
    view->AddLayer(plain.Get());
    Select(plain.Get());
    EXPECT_EQ(plugin->Panel(), nullptr);
    EXPECT_TRUE(view->HoldsOverlay(static_cast<vk::IOverlay*>(plugin.Get())));
    EXPECT_EQ(plugin->GetFrameImageCount(), -4);
    qvl::Ref<qvl::IConstImage> image;
    EXPECT_EQ(plugin->GetFrameImage(true, image.OutParam()), -4);
    EXPECT_FALSE(image);
}

TEST_F(SharpnessPanel, ShutdownWaitsForAMeasurementInProgress)
{
    auto* measure = Find<QPushButton>("MeasureSharpnessButton");
    ASSERT_NE(measure, nullptr);
    measure->click();
    plugin->OnShutdown();
    // The measure object and the lists go with the Correlator's module.
    EXPECT_FALSE(plugin->Worker()->isRunning());
    EXPECT_EQ(plugin->Panel(), nullptr);
}

}  // namespace
