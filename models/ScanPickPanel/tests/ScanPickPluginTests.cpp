// The plug-in over a real video controller whose frames carry recorded motor
// positions and a real 3D model holding the ball scan: frame changes from any
// thread are handled on the plug-in's thread, move the highlight, and send
// the stage to where the frame was recorded.
#include "ScanPickPanelPlugin.h"
#include "SectionHighlight.h"
#include "ScanVideo.h"
#include "StageMotorsStandIn.h"

#include <ClipSourceWiring.h>
#include <ModelGraphs.h>
#include <VolumeRenderRig.h>

#include <qvl/Delivery.h>
#include <qvl/platform/Platform.h>

#include <QApplication>
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <thread>

using scanpicktest::CStandInMotors;

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "ScanPickPanelTests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

void Deliver()
{
    for (int i = 0; i < 3; ++i) {
        qvl::PumpNotificationMessages();
        QCoreApplication::processEvents();
    }
}

float SectionOf(osg::Group* root)
{
    for (unsigned i = 0; i < root->getNumChildren(); ++i)
        if (root->getChild(i)->getName() == scanpick::kSectionNodeName) {
            float value = -100.0f;
            auto* node = root->getChild(i)->asGroup();
            node->getChild(0)->getStateSet()->getUniform("sectionNumValue")->get(value);
            return value;
        }
    return -100.0f;
}

struct PluginRig {
    // A scan of size^3 voxels recorded as a video of size frames.
    explicit PluginRig(int size = 8)
    {
        App();
        qvl::platform::CreateThreadMessageQueue();
        root = volumetest::MakeBallScan(size);
        model = modeltest::MakeModel(root.get(), "scan");
        video = new scanpicktest::ScanVideo(size);
        controller = cliptest::AttachController(video.Get());
        motors = new CStandInMotors;
        plugin = new CScanPickPanelPlugin;
        plugin->Initialize();
        plugin->SetHardware(static_cast<CStandInMotors::Microscope*>(motors.Get()));
    }
    ~PluginRig()
    {
        plugin->Uninitialize();
        Deliver();
    }
    osg::ref_ptr<osg::Group> root;
    qvl::Ref<vk::ITriModel> model;
    qvl::Ref<scanpicktest::ScanVideo> video;
    qvl::Ref<vk::IVideoDataController3> controller;
    qvl::Ref<CStandInMotors> motors;
    qvl::Ref<CScanPickPanelPlugin> plugin;
};

}  // namespace

// Without its registry and application each of the five connections
// reports itself and is skipped; Initialize still succeeds.
TEST(ScanPickPlugin, ConnectionsThatCannotBeMadeAreReportedAndSkipped)
{
    App();
    qvl::Ref<CScanPickPanelPlugin> plugin(new CScanPickPanelPlugin);
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, plugin->Initialize());
    const std::string printed = testing::internal::GetCapturedStdout();
    size_t reports = 0;
    for (size_t at = printed.find("QVL_RETURN_FAIL_IF_FAILED"); at != std::string::npos;
         at = printed.find("QVL_RETURN_FAIL_IF_FAILED", at + 1))
        ++reports;
    EXPECT_EQ(reports, 5u) << printed;
    plugin->Uninitialize();
}

TEST(ScanPickPlugin, FrameChangesFromAWorkerAreHandledOnThePluginThread)
{
    PluginRig rig;
    ASSERT_EQ(rig.plugin->Bind(rig.model.Get(), rig.controller.Get()), 0);
    EXPECT_EQ(SectionOf(rig.root.get()), 0.0f);
    std::thread worker([&] {
        rig.controller->StepForward(false);
        rig.controller->StepForward(false);
    });
    worker.join();
    // Nothing ran on the worker: the section is still the first one.
    EXPECT_EQ(SectionOf(rig.root.get()), 0.0f);
    Deliver();
    EXPECT_EQ(rig.plugin->LastFrameThread(), std::this_thread::get_id());
    EXPECT_EQ(SectionOf(rig.root.get()), 2.0f);
}

TEST(ScanPickPlugin, TheSectionOfTheCurrentFrameShowsHighlightedInTheVolume)
{
    PluginRig rig(32);
    ASSERT_EQ(rig.plugin->Bind(rig.model.Get(), rig.controller.Get()), 0);
    // Frame 0 lies outside the ball: nothing shows.
    osg::ref_ptr<osg::Image> picture = volumetest::RenderScene(rig.root.get());
    const unsigned char* centre = volumetest::Pixel(picture.get(), 32, 32);
    EXPECT_EQ(centre[0] + centre[1] + centre[2], 0);
    for (int i = 0; i < 16; ++i)
        rig.controller->StepForward(false);
    Deliver();
    picture = volumetest::RenderScene(rig.root.get());
    centre = volumetest::Pixel(picture.get(), 32, 32);
    EXPECT_GT(centre[0], 200);
    EXPECT_GT(centre[1], 200);
    EXPECT_LT(centre[2], 30);
}

TEST(ScanPickPlugin, EveryFrameChangeMovesTheStageToTheRecordedPositions)
{
    PluginRig rig(16);
    // The binding applies the current frame at once. Frame 0: dX 0 and dY 1
    // against a stage at 0, 0: one axis alone.
    ASSERT_EQ(rig.plugin->Bind(rig.model.Get(), rig.controller.Get()), 0);
    EXPECT_EQ(rig.motors->calls, (std::vector<std::string>{"MoveAxis false"}));
    EXPECT_EQ(rig.motors->moved, (std::map<int, double>{{1, 1.0}}));

    // Frame 5 recorded dX 20 and dY 1: both axes move together, to the
    // positions as recorded; how far an axis can travel is the motor
    // controller's business.
    rig.motors->calls.clear();
    for (int i = 0; i < 5; ++i)
        rig.controller->StepForward(false);
    Deliver();
    ASSERT_GE(rig.motors->calls.size(), 2u);
    EXPECT_EQ(rig.motors->calls.back(), "MoveAxes true");
    EXPECT_EQ(rig.motors->calls[rig.motors->calls.size() - 2], "PrepareMultiAxisMove");
    EXPECT_EQ(rig.motors->moved, (std::map<int, double>{{0, 20.0}, {1, 1.0}}));

    // A stage already there, within 0.001, is not asked to move; a value
    // that is no number moves nothing either.
    const struct {
        const char* name;
        std::map<int, double> stage;
        std::map<std::string, double> recorded;
    } still[] = {
        {"already there", {{0, 12.0}, {1, 1.0005}}, {{"VK/1.0\\Motors\\dX", 12.0}, {"VK/1.0\\Motors\\dY", 1.0}}},
        {"not a number", {{0, 0.0}, {1, 1.0}}, {{"VK/1.0\\Motors\\dX", std::nan("")}, {"VK/1.0\\Motors\\dY", 1.0}}},
        {"endless", {{0, 0.0}, {1, 1.0}}, {{"VK/1.0\\Motors\\dX", HUGE_VAL}, {"VK/1.0\\Motors\\dY", 1.0}}},
    };
    unsigned frame = 5;
    for (const auto& c : still) {
        rig.video->recorded[++frame] = c.recorded;
        rig.motors->positions = c.stage;
        rig.motors->calls.clear();
        rig.controller->StepForward(false);
        Deliver();
        EXPECT_TRUE(rig.motors->calls.empty()) << c.name;
    }
}

// Any value the microscope recorded with a frame lets the stage be sent,
// even when no axis is among them (nothing is then to be moved); a frame
// without any is refused.
TEST(ScanPickPlugin, OnlyAFrameThatRecordedNothingOfTheMicroscopeIsRefused)
{
    struct Case {
        const char* name;
        std::map<std::string, double> recorded;
        int result;
    };
    const Case cases[] = {
        {"microscope values but no axis", {{"VK/1.0\\Image\\Transform", 1.0}, {"VK/1.0\\Motors", 2.0}}, 0},
        {"values of something else", {{"Camera\\Gain", 3.0}}, -1},
        {"no values", {}, -1},
    };
    PluginRig rig;
    for (unsigned i = 0; i < std::size(cases); ++i)
        rig.video->recorded[i + 1] = cases[i].recorded;
    ASSERT_EQ(rig.plugin->Bind(rig.model.Get(), rig.controller.Get()), 0);
    for (const Case& c : cases) {
        rig.controller->StepForward(false);
        Deliver();
        rig.motors->calls.clear();
        EXPECT_EQ(rig.plugin->MoveHardwareToFrame(), c.result) << c.name;
        EXPECT_TRUE(rig.motors->calls.empty()) << c.name;
    }
}

// The microscope is asked as "com.velquor.vk.server.IStereoWZoomWFocusHardware/0.15"
// for its motors: without that interface the move fails, a failure to give
// the motors is the result, and no motors means nothing to move.
TEST(ScanPickPlugin, TheMicroscopeGivesTheMotorsOrTheMoveFails)
{
    struct Case {
        const char* name;
        bool answersMicroscope;
        int controllerResult;
        bool withMotors;
        int result;
        int asked;
    };
    const Case cases[] = {
        {"no microscope interface", false, 0, true, -1, 0},
        {"the motors refused", true, -11, true, -11, 1},
        {"no motors", true, 0, false, 0, 1},
        {"motors", true, 0, true, 0, 1},
    };
    PluginRig rig;
    ASSERT_EQ(rig.plugin->Bind(rig.model.Get(), rig.controller.Get()), 0);
    for (const Case& c : cases) {
        rig.motors->answersMicroscope = c.answersMicroscope;
        rig.motors->controllerResult = c.controllerResult;
        rig.motors->withMotors = c.withMotors;
        rig.motors->positions = {{0, 5.0}};
        rig.motors->controllerAsked = 0;
        rig.motors->calls.clear();
        EXPECT_EQ(rig.plugin->MoveHardwareToFrame(), c.result) << c.name;
        EXPECT_EQ(rig.motors->controllerAsked, c.asked) << c.name;
        EXPECT_EQ(rig.motors->calls.empty(), c.result < 0 || !c.withMotors) << c.name;
    }
}

TEST(ScanPickPlugin, LeavingTheTabHidesTheSectionAndLetsGo)
{
    PluginRig rig;
    ASSERT_EQ(rig.plugin->Bind(rig.model.Get(), rig.controller.Get()), 0);
    qvl::NotifyData none{nullptr, nullptr, nullptr, nullptr, 0};
    rig.plugin->OnTabDeactivated(none);
    EXPECT_EQ(SectionOf(rig.root.get()), -10.0f);
    rig.controller->StepForward(false);
    Deliver();
    EXPECT_EQ(SectionOf(rig.root.get()), -10.0f) << "the controller was let go";
}
