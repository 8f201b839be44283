// The "Disparity" panel over the real tab area, the real disparity measurer
// and a simulated microscope: a check tints the blocks and writes the state
// sentences and viewing distances, the calibration shrinks the microscope's
// misalignment, and changes of the microscope's state discard the result.
// The measurer comes first: its threading headers name a function as Qt
// names a macro.
#include "DisparityMeasurer.h"
#include "VerticalDisparityPlugin.h"

#include "MicroscopeRig.h"
#include "OnlyRedrawEventFilter.h"
#include "layers/PictureDataViewLayer.h"
#include "layers/StereoPictureDataViewLayer.h"

#include <FramePileFactory.h>
#include <FramePileFactory2.h>
#include <ImageFactory.h>
#include <PictureKitWiring.h>
#include <ProxyDouble.h>
#include <SimpleMapFactory.h>
#include <ServiceTestDoubles.h>
#include <SettingsDouble.h>
#include <String.h>
#include <TypedKeys.h>
#include <VariantFactory.h>
#include <vk/stereo/IStereoOut.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>

using namespace toolstest;
using paralleltest::CMicroscopeData;
using paralleltest::CMicroscopeLayer;
using paralleltest::CMicroscopeSimulator;
using paralleltest::SGeometry;

namespace charttest {
int ComfortPixels(const QImage& chart);
}

namespace {

// The host as the shell is to a check that the operator starts: its own
// redraw-only filter holds the input back while installed.
class CFilteringHost : public CPlugInHost {
public:
    int InstallRedrawOnlyFilter() override
    {
        ++installs;
        qApp->installEventFilter(&filter);
        return 0;
    }
    int RemoveRedrawOnlyFilter() override
    {
        ++removals;
        qApp->removeEventFilter(&filter);
        return 0;
    }
    COnlyRedrawEventFilter filter;
    int installs = 0;
    int removals = 0;
};

class DisparityPanel : public paralleltest::CMicroscopeRig {
protected:
    qvl::Ref<CFilteringHost> host{new CFilteringHost};
    qvl::Ref<svctest::CTestSettings> settings{new svctest::CTestSettings};
    qvl::Ref<svctest::CRecordingLogger> logger{new svctest::CRecordingLogger};
    qvl::Ref<Correlator::CDisparityMeasurer> measurer;
    qvl::Ref<CVerticalDisparityPlugin> plugin;

    void SetUp() override
    {
        qvl::Ref<qvl::VariantFactory> variants;
        qvl::VariantFactory::GetInstance(&variants);
        qvl::Ref<qvl::StringFactory> strings;
        qvl::StringFactory::GetInstance(&strings);
        Correlator::CDisparityMeasurer::GetInstance(&measurer);
        qvltest::SetImport(measurer.Get(), "VariantFactory", static_cast<qvl::IVariantFactory*>(variants.Get()));
        qvltest::SetImport(measurer.Get(), "StringFactory", static_cast<qvl::IStringFactory*>(strings.Get()));
        const char* bin = std::getenv("QVL_BIN_DIR");
        measurer->SetCalibrationLibraryFolder(bin ? bin : "");
        ASSERT_EQ(0, measurer->OnImportsLoaded());

        HookAccordion();
        host->window = wiring.host->window;
        host->viewTabsArea = wiring.host->viewTabsArea;
        host->accordion = wiring.host->accordion;
        CVerticalDisparityPlugin::GetInstance(&plugin);
        qvltest::SetImport(plugin.Get(), "Application", static_cast<vk::IApplication8*>(host.Get()));
        qvltest::SetImport(plugin.Get(), "Logger", static_cast<qvl::ILogger*>(logger.Get()));
        qvltest::SetImport(plugin.Get(), "ConfigFactory", static_cast<config::IConfigFactory*>(settings.Get()));
        qvltest::SetImport(plugin.Get(), "VariantFactory", static_cast<qvl::IVariantFactory*>(variants.Get()));
        qvltest::SetImport(plugin.Get(), "DisparityMeasurer", static_cast<vk::IDisparityMeasurer*>(measurer.Get()));
        ASSERT_EQ(0, plugin->Initialize());

        ShowMicroscope(cv::Size(960, 720), {0.0, 0.0, -5.0});
    }
    void TearDown() override
    {
        plugin->Uninitialize();
        plugin->ReleaseImports();
        measurer->StopMeasurement();
        measurer->OnShutdown();
    }
    template <class W>
    W* Find(const char* name)
    {
        return plugin->Panel() ? plugin->Panel()->findChild<W*>(name) : nullptr;
    }
    // The panel's one spin box, the iteration number; it has no object name.
    QSpinBox* Iterations()
    {
        const QList<QSpinBox*> boxes =
            plugin->Panel() ? plugin->Panel()->findChildren<QSpinBox*>() : QList<QSpinBox*>();
        return boxes.size() == 1 && boxes[0]->objectName().isEmpty() ? boxes[0] : nullptr;
    }
    // A button by its text; the unnamed ones are found so.
    QPushButton* ButtonWithText(const char* text)
    {
        for (QPushButton* button :
             plugin->Panel() ? plugin->Panel()->findChildren<QPushButton*>() : QList<QPushButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }
    QString State()
    {
        auto* label = Find<QLabel>("stateLabel");
        return label ? label->text() : QString();
    }
    void Check()
    {
        auto* check = Find<QPushButton>("Check");
        ASSERT_NE(check, nullptr);
        WaitFor([&] { return check->isEnabled(); }, 2000);
        check->click();
        ASSERT_TRUE(WaitFor([&] { return plugin->CheckState() == 2; })) << State().toStdString();
    }
    // The check's log, "level:text" per line, from entry `from` on.
    std::vector<std::string> CheckLog(size_t from = 0)
    {
        std::vector<std::string> lines;
        for (size_t i = from; i < logger->entries.size(); ++i)
            if (logger->entries[i].channel == "Main")
                lines.push_back(std::to_string(logger->entries[i].level) + ":" + logger->entries[i].message);
        return lines;
    }
    // The overlay's pass in the followed view.
    std::unique_ptr<gridtest::CRecordingRenderer> Draw() { return DrawPass(plugin.Get()); }
};

TEST_F(DisparityPanel, CheckTintsTheBlocksAndWritesStatesAndDistances)
{
    ASSERT_NE(plugin->Panel(), nullptr);
    EXPECT_EQ("Disparity", accordion->titles.back());
    EXPECT_EQ(1, accordion->area.findChildren<QWidget*>("VerticalDisparity").size());
    EXPECT_EQ("No measuring yet", State().toStdString());
    EXPECT_TRUE(Draw()->rects.empty()) << "nothing is drawn before a check";
    auto* first = Find<QLabel>("tv0");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->text().endsWith(": optimal D > ? cm")) << first->text().toStdString();

    Check();
    // The right camera sees everything 5 px higher: horizontally fine,
    // vertically between the two thresholds.
    EXPECT_EQ(
        "<font color='#00FF00'>Reasonable horizontal disparity</font><br><font color='#FFFF00'>Some problems "
        "with vertical disparity</font>",
        State().toStdString());
    // Every block is filled once, yellow at a quarter opacity.
    const std::unique_ptr<gridtest::CRecordingRenderer> pass = Draw();
    ASSERT_EQ(25u, pass->rects.size());
    ASSERT_EQ(25u, pass->colours.size());
    for (const auto& colour : pass->colours)
        EXPECT_EQ((std::vector<float>{1.0f, 1.0f, 0.0f, 0.25f}), colour);
    EXPECT_EQ((std::vector<float>{0.0f, 144.0f, 192.0f, 144.0f}), pass->rects[1]) << "5 x 5 blocks over 960 x 720";

    float maxVertical = 0.0f;
    measurer->GetMaxDisparity(1, &maxVertical);
    EXPECT_NEAR(5.0f, std::fabs(maxVertical), 0.5f);
    const double dpi = static_cast<int>(QGuiApplication::primaryScreen()->physicalDotsPerInchX());
    ASSERT_FALSE(plugin->DeviceDistances().empty());
    EXPECT_NEAR(std::fabs(maxVertical) / (dpi * 0.00165) * 2.54, plugin->DeviceDistances()[0].distance, 0.05);
    EXPECT_EQ(QString("Current device: optimal D > %1 cm").arg(plugin->DeviceDistances()[0].distance, 0, 'f', 1),
              first->text());
    EXPECT_FALSE(microscope->autoMode == false) << "the automatic mode is back on after the check";
    EXPECT_EQ(1, host->installs) << "the shell held the input back while the check ran";
    EXPECT_EQ(1, host->removals) << "and gives it back now";

    // Showing no blocks draws nothing; a new zoom discards the result.
    Find<QCheckBox>("ShowResultBlocks")->setChecked(false);
    EXPECT_TRUE(Draw()->rects.empty());
    Find<QCheckBox>("ShowResultBlocks")->setChecked(true);
    EXPECT_EQ(25u, Draw()->rects.size());
    layer->NextFrame(2.0);
    Pump();
    EXPECT_EQ(2, plugin->CheckState()) << "the same state keeps the result";
    layer->NextFrame(2.5);
    Pump();
    EXPECT_EQ(0, plugin->CheckState());
    EXPECT_EQ("No measuring yet", State().toStdString());
    EXPECT_TRUE(Draw()->rects.empty());
}

TEST_F(DisparityPanel, ResultAndOverlayGoWithTheLayer)
{
    Check();
    // Fired on the GUI thread, the state change discards the result at once;
    // from another thread, at the next tick of the status timer.
    microscope->FireStateChanged();
    EXPECT_EQ(0, plugin->CheckState());
    EXPECT_TRUE(Draw()->rects.empty());
    Check();
    std::thread([&] { microscope->FireStateChanged(); }).join();
    ASSERT_TRUE(WaitFor([&] { return plugin->CheckState() == 0; }, 2000));
    EXPECT_TRUE(Draw()->rects.empty());

    // Another layer: no panel; the overlay stays in the view but draws
    // nothing there.
    qvl::Ref<tabstest::CTestLayer> plain(new tabstest::CTestLayer("plain"));
    view->AddLayer(plain.Get());
    Select(plain.Get());
    EXPECT_EQ(nullptr, plugin->Panel());
    EXPECT_TRUE(view->HoldsOverlay(static_cast<vk::IOverlay*>(plugin.Get())));
    Select(layer->AsLayer());
    ASSERT_NE(nullptr, plugin->Panel());
    EXPECT_EQ(1, accordion->area.findChildren<QWidget*>("VerticalDisparity").size());
    EXPECT_EQ(1u, view->overlays.size()) << "the overlay is in its view once";

    // The same microscope in a second tab: the overlay joins that view too,
    // and the result checked there is drawn there alone.
    qvl::Ref<CMicroscopeLayer> second(new CMicroscopeLayer(microscope.Get(), data.Get()));
    wiring.AddTab(1);
    CTestView* secondView = wiring.firstViews.back().Get();
    secondView->AddLayer(second->AsLayer());
    qvl::Ref<qvl::ICollection> list(new qvl::Collection);
    list->Add(second->AsLayer());
    secondView->SelectLayers(list.Get(), true);
    Pump();
    const auto overlay = static_cast<vk::IOverlay*>(plugin.Get());
    EXPECT_TRUE(secondView->HoldsOverlay(overlay));
    EXPECT_TRUE(view->HoldsOverlay(overlay));
    Check();
    EXPECT_TRUE(Draw()->rects.empty()) << "the first view shows no result of the second";
    gridtest::CRecordingRenderer renderer;
    qvl::Ref<layertest::CContext> context(new layertest::CContext(1));
    context->view = qvl::QueryRef<vk::IDataView>(secondView->View());
    EXPECT_EQ(0, overlay->Draw(&renderer, context.Get()));
    EXPECT_EQ(25u, renderer.rects.size());
}

// The panel follows the microscope without keeping it: once the microscope
// goes, the panel lets go of it and of its state event.
TEST_F(DisparityPanel, TheMicroscopeIsFollowedWithoutBeingKeptAlive)
{
    EXPECT_TRUE(MicroscopeGoesWhenLetGo()) << "only the panel would hold it";

    qvl::Ref<tabstest::CTestLayer> plain(new tabstest::CTestLayer("plain"));
    view->AddLayer(plain.Get());
    Select(plain.Get());
    EXPECT_EQ(nullptr, plugin->Panel());
}

// The status timer runs from the start to the end of the plug-in's life;
// a new start replaces the timers of the one before.
TEST_F(DisparityPanel, TheTimersLastUntilTheEndAndANewStartReplacesThem)
{
    auto timers = [&] {
        return static_cast<QObject*>(plugin.Get())->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    };
    ASSERT_EQ(0, plugin->Uninitialize());
    ASSERT_EQ(2, timers().size());
    int running = 0;
    for (QTimer* timer : timers())
        running += timer->isActive() ? 1 : 0;
    EXPECT_EQ(1, running) << "the status timer";
    ASSERT_EQ(0, plugin->Initialize());
    EXPECT_EQ(2, timers().size());
}

// The iteration number typed with the keys, under a locale that writes a
// decimal comma and under one that writes a point, takes no separator: only
// the digits before it, and none below the box's least, 1 (a group
// separator would make 2417 of "2,417", which the box refuses, and 2 of
// "0.002"). A number past its most, 10, is refused key by key.
TEST_F(DisparityPanel, ATypedIterationNumberTakesTheDigitsBeforeAnySeparator)
{
    const int taken[] = {5, 5, 2, 1, 1, 1};
    static_assert(sizeof(taken) / sizeof(taken[0]) == qvltest::kTypedNumberCount);
    QSpinBox* iterations = Iterations();
    ASSERT_NE(iterations, nullptr);
    for (const char* locale : {"de_DE", "C"}) {
        SCOPED_TRACE(locale);
        const qvltest::QtUserLocale user(locale);
        for (int k = 0; k < qvltest::kTypedNumberCount; ++k) {
            SCOPED_TRACE(qvltest::kTypedNumbers[k]);
            iterations->setValue(5);
            qvltest::TypeNumber(iterations, qvltest::kTypedNumbers[k]);
            EXPECT_EQ(taken[k], iterations->value());
            EXPECT_EQ(QString::number(taken[k]), iterations->text());
        }
    }
}

// The iterations run on the GUI thread, the measurer in batch mode, each
// measuring the frame that the live microscope delivers at that moment and
// writing half the correction it finds; a check of the corrected geometry
// follows and keeps its result, although every frame now records another
// correction than the frames before the calibration.
TEST_F(DisparityPanel, CalibrationShrinksTheMisalignmentAtEachIteration)
{
    microscope->misalignment = {0.6, 5.0, -4.0};
    layer->live = true;
    layer->NextFrame();
    Pump();
    auto* calibrate = Find<QPushButton>("Calibrate");
    ASSERT_NE(calibrate, nullptr);
    ASSERT_TRUE(calibrate->isEnabled());
    Iterations()->setValue(3);

    auto residual = [&] {
        const SGeometry shown = microscope->Shown();
        return std::fabs(shown.rotationDegrees) * 10.0 + std::hypot(shown.shiftX, shown.shiftY);
    };
    std::vector<double> residuals{residual()};
    microscope->written = [&] {
        if (microscope->writes % 3 == 0)
            residuals.push_back(residual());
    };
    const size_t mark = logger->entries.size();
    calibrate->click();
    microscope->written = nullptr;
    ASSERT_EQ(4u, residuals.size()) << "three iterations of three writes each";
    for (size_t i = 1; i < residuals.size(); ++i)
        EXPECT_LT(residuals[i], residuals[i - 1] * 0.75) << "iteration " << i;
    bool batchMode = true;
    measurer->GetBatchMode(&batchMode);
    EXPECT_FALSE(batchMode) << "the measurer's batch mode is given back";
    const std::string trace = std::to_string(qvl::LOG_TRACE) + ":";
    const std::vector<std::string> log = CheckLog(mark);
    ASSERT_GE(log.size(), 5u) << ::testing::PrintToString(log);
    EXPECT_EQ(trace + "Start calibration geometry...", log[0]);
    EXPECT_EQ(trace + "Prepare disparities measurements...", log[1]);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(trace + "Calibration iteration: " + std::to_string(i), log[1 + i]);

    ASSERT_TRUE(WaitFor([&] {
        layer->NextFrame();
        return plugin->CheckState() == 2;
    })) << State().toStdString();
    // More frames of the corrected microscope leave the result on show.
    for (int i = 0; i < 5; ++i)
        layer->NextFrame();
    Pump();
    EXPECT_EQ(2, plugin->CheckState());
    EXPECT_TRUE(microscope->autoMode);
}

TEST_F(DisparityPanel, RefusedWriteEndsTheCalibrationAndGivesTheMicroscopeBack)
{
    microscope->misalignment = {0.6, 5.0, -4.0};
    microscope->refuseWrites = true;
    layer->live = true;
    layer->NextFrame();
    Pump();
    Iterations()->setValue(3);
    const size_t mark = logger->entries.size();
    Find<QPushButton>("Calibrate")->click();
    EXPECT_EQ(0, plugin->CheckState());
    EXPECT_EQ(0.0, microscope->correction.shiftX);
    EXPECT_EQ(0.0, microscope->correction.rotationDegrees);
    EXPECT_TRUE(microscope->autoMode);
    EXPECT_EQ(host->installs, host->removals);
    bool batchMode = true;
    measurer->GetBatchMode(&batchMode);
    EXPECT_FALSE(batchMode);
    const std::vector<std::string> log = CheckLog(mark);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(0u, log.back().find(std::to_string(qvl::LOG_ERROR) + ":Calibration of stereo geometry was failed!\n"))
        << log.back();
    EXPECT_EQ(log.end(),
              std::find(log.begin(), log.end(), std::to_string(qvl::LOG_TRACE) + ":Calibration iteration: 2"))
        << "the first refused write ends it";
    // The operator can check again at once.
    Check();
}

// A microscope whose transform object takes no corrections: every iteration
// succeeds without writing anything, and the check follows.
TEST_F(DisparityPanel, WithoutAFrameTransformTheCalibrationWritesNothing)
{
    microscope->misalignment = {0.0, 4.0, -4.0};
    microscope->correction = SGeometry{0.5, 1.0, 1.0};
    microscope->withoutFrameTransform = true;
    layer->live = true;
    layer->NextFrame();
    Pump();
    Iterations()->setValue(2);
    const size_t mark = logger->entries.size();
    Find<QPushButton>("Calibrate")->click();
    EXPECT_EQ(0, microscope->writes);
    const std::vector<std::string> log = CheckLog(mark);
    EXPECT_NE(log.end(),
              std::find(log.begin(), log.end(), std::to_string(qvl::LOG_TRACE) + ":Calibration iteration: 2"))
        << ::testing::PrintToString(log);
    for (const std::string& line : log)
        EXPECT_NE(std::to_string(qvl::LOG_ERROR) + ":", line.substr(0, 2)) << line;
    ASSERT_TRUE(WaitFor([&] {
        layer->NextFrame();
        return plugin->CheckState() == 2;
    })) << State().toStdString();
}

TEST_F(DisparityPanel, ClearingARunningCheckGivesTheInputBack)
{
    auto* check = Find<QPushButton>("Check");
    ASSERT_TRUE(WaitFor([&] { return check->isEnabled(); }, 2000));
    auto* blocks = Find<QCheckBox>("ShowResultBlocks");
    const QPoint centre = blocks->rect().center();
    check->click();
    ASSERT_EQ(1, plugin->CheckState());
    // While the check runs, the shell holds the operator's clicks back ...
    EXPECT_EQ(1, host->installs);
    QTest::mouseClick(blocks, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_TRUE(blocks->isChecked());
    EXPECT_FALSE(microscope->autoMode);
    // ... and a reset that stops the check gives them back, though the
    // measurer reports nothing for the stopped measurement.
    plugin->OnClear();
    EXPECT_EQ(0, plugin->CheckState());
    EXPECT_EQ(1, host->removals);
    QTest::mouseClick(blocks, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_FALSE(blocks->isChecked());
    EXPECT_TRUE(microscope->autoMode);
}

TEST_F(DisparityPanel, SettingsControlsShowTheValuesAndTuneTheMeasurer)
{
    const struct {
        const char* label;
        const char* slider;
        const char* text;
        int position;
    } controls[] = {
        {"horizontalDisparityLowThresholdLabel", "horizontalDisparityLowThreshold",
         "Horizontal disparity low threshold:   10", 100},
        {"horizontalDisparityHighThresholdLabel", "horizontalDisparityHighThreshold",
         "Horizontal disparity high threshold:   25", 250},
        {"verticalDisparityLowThresholdLabel", "verticalDisparityLowThreshold",
         "Vertical disparity low threshold:    3", 30},
        {"verticalDisparityHighThresholdLabel", "verticalDisparityHighThreshold",
         "Vertical disparity high threshold:    8", 80},
        {"netResolutionLabel", "cellsNumber", "Net resolution:    5", 5},
        {"reliabilityLabel", "reliability", "Keypoint number threshold for reliabily:   10", 10},
    };
    for (const auto& c : controls) {
        auto* label = Find<QLabel>(c.label);
        auto* slider = Find<QSlider>(c.slider);
        ASSERT_TRUE(label && slider) << c.slider;
        EXPECT_EQ(c.text, label->text().toStdString());
        EXPECT_EQ(c.position, slider->value()) << c.slider;
    }
    // The panel's frames from the top: the state, the check controls, the
    // settings controls, a second settings frame left empty, the distances.
    QLayout* frames = plugin->Panel()->layout();
    ASSERT_EQ(5, frames->count());
    EXPECT_EQ(frames->itemAt(2)->widget(), Find<QSlider>("cellsNumber")->parentWidget());
    auto* second = qobject_cast<QFrame*>(frames->itemAt(3)->widget());
    ASSERT_NE(nullptr, second);
    EXPECT_TRUE(second->children().isEmpty());
    EXPECT_EQ(frames->itemAt(4)->widget(), Find<QLabel>("tv0")->parentWidget());

    auto parameter = [&](const char* key) {
        qvl::Ref<qvl::IVariant> value;
        measurer->GetParameter(key, value.OutParam());
        float f = -1.0f;
        int i = -1;
        if (value && value->GetFloat(&f) < 0)
            value->GetInt(&i), f = static_cast<float>(i);
        return f;
    };
    Find<QSlider>("verticalDisparityLowThreshold")->setValue(25);
    EXPECT_FLOAT_EQ(2.5f, parameter("VerticalDisparityLowThreshold"));
    EXPECT_EQ("Vertical disparity low threshold:  2.5",
              Find<QLabel>("verticalDisparityLowThresholdLabel")->text().toStdString());
    Find<QSlider>("cellsNumber")->setValue(4);
    EXPECT_EQ(4.0f, parameter("HorizontalCellResolution"));
    EXPECT_EQ(4.0f, parameter("VerticalCellResolution"));
    Find<QSlider>("reliability")->setValue(12);
    EXPECT_EQ(12.0f, parameter("KeypointRequiredAmount"));

    // A check measures the 4 x 4 grid now.
    Check();
    vk::SGridSize cells{0, 0};
    ASSERT_EQ(0, measurer->GetGrid(&cells, nullptr));
    EXPECT_EQ(4, cells.width);
    EXPECT_EQ(4, cells.height);
}

TEST_F(DisparityPanel, ClearTransformationsEmptiesTheMicroscopesCorrection)
{
    microscope->correction = SGeometry{1.5, 2.0, -3.0};
    auto* clear = ButtonWithText("Clear transformations");
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->objectName().isEmpty());
    EXPECT_TRUE(clear->isEnabled()) << "the layer's data leads to a microscope";
    clear->click();
    EXPECT_EQ(0.0, microscope->correction.rotationDegrees);
    EXPECT_EQ(0.0, microscope->correction.shiftX);
    EXPECT_EQ(0.0, microscope->correction.shiftY);
}

// A transform object that does not answer as a frame transform is not used
// as one: the stored corrections stay.
TEST_F(DisparityPanel, ClearTransformationsNeedsAFrameTransform)
{
    microscope->correction = SGeometry{1.5, 2.0, -3.0};
    microscope->withoutFrameTransform = true;
    ButtonWithText("Clear transformations")->click();
    EXPECT_EQ(1.5, microscope->correction.rotationDegrees);
    EXPECT_EQ(2.0, microscope->correction.shiftX);
    EXPECT_EQ(-3.0, microscope->correction.shiftY);
}

TEST_F(DisparityPanel, AutoCheckChecksOnItsOwnUntilSwitchedOff)
{
    auto* autoCheck = Find<QCheckBox>("AutoCheckDisparity");
    ASSERT_NE(autoCheck, nullptr);
    EXPECT_EQ("No measuring yet", State().toStdString());
    autoCheck->setChecked(true);
    ASSERT_TRUE(WaitFor([&] { return plugin->CheckState() == 2; })) << State().toStdString();
    EXPECT_NE("No measuring yet", State().toStdString());
    EXPECT_EQ(0, host->installs) << "an automatic check leaves the operator's input alone";
    autoCheck->setChecked(false);
    EXPECT_FALSE(autoCheck->isChecked());
}

// Switched off while its check runs, the automatic check stops the measurer;
// the measurer's word on the stopped measurement ends the check, once.
TEST_F(DisparityPanel, SwitchingTheAutoCheckOffEndsItsRunningCheckOnce)
{
    auto* autoCheck = Find<QCheckBox>("AutoCheckDisparity");
    ASSERT_NE(autoCheck, nullptr);
    autoCheck->setChecked(true);
    ASSERT_TRUE(WaitFor([&] { return plugin->CheckState() == 1; }));
    const size_t mark = logger->entries.size();
    autoCheck->setChecked(false);
    EXPECT_EQ(0, plugin->CheckState());
    const std::string canceled = std::to_string(qvl::LOG_TRACE) + ":Disparities measurements have been canceled";
    ASSERT_TRUE(WaitFor([&] { return !CheckLog(mark).empty(); }, 10000));
    RunTicks(50, 6);
    const std::vector<std::string> log = CheckLog(mark);
    EXPECT_EQ(1, std::count(log.begin(), log.end(), canceled)) << ::testing::PrintToString(log);
    EXPECT_FALSE(plugin->AutoCheckPending());
    EXPECT_EQ(0, plugin->CheckState());
}

// A check that cannot start ends as cancelled at once, with the measurer's
// or the stream's own answer: the panel is idle again, the operator has the
// input and the microscope its automatic mode back, and the log says so.
TEST_F(DisparityPanel, ACheckThatCannotStartEndsCancelled)
{
    const std::string trace = std::to_string(qvl::LOG_TRACE) + ":";
    const struct {
        const char* what;
        std::function<void()> spoil;
        int result;
    } cases[] = {
        {"a stream without a frame hands the measurer no stack", [&] { layer->frame = nullptr; }, -4},
        {"a frame of one image", [&] { layer->frame = microscope->Render(2.0, false); }, -7},
        {"a stream that throws", [&] { layer->throwing = true; }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t mark = logger->entries.size();
        const int installs = host->installs;
        c.spoil();
        const int result = plugin->OnMeasureDisparity();
        layer->throwing = false;
        layer->frame = microscope->Render();
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(0, plugin->CheckState());
        EXPECT_EQ(installs + 1, host->installs);
        EXPECT_EQ(host->installs, host->removals);
        EXPECT_TRUE(microscope->autoMode);
        const std::vector<std::string> log = CheckLog(mark);
        ASSERT_EQ(4u, log.size()) << ::testing::PrintToString(log);
        EXPECT_EQ(trace + "Disparities measurements have been canceled", log[2]);
        EXPECT_EQ(std::to_string(qvl::LOG_WARN) + ":", log[3].substr(0, 2));
    }
}

// Without a main window there is no panel. A check still finishes and its
// blocks are drawn, but its end stops at the result widgets it cannot show:
// the input is given back before that, and nothing is logged after it.
TEST_F(DisparityPanel, WithoutAPanelACheckEndsAtTheWidgetsItCannotShow)
{
    const std::string trace = std::to_string(qvl::LOG_TRACE) + ":";
    plugin->OnShowResultBlocksToggled(true);
    host->window = nullptr;
    Select(layer->AsLayer());
    ASSERT_EQ(nullptr, plugin->Panel());
    const size_t mark = logger->entries.size();
    plugin->OnMeasureDisparity();
    ASSERT_TRUE(WaitFor([&] { return plugin->CheckState() == 2; }));
    EXPECT_EQ(host->installs, host->removals);
    EXPECT_TRUE(microscope->autoMode);
    EXPECT_FALSE(Draw()->rects.empty());
    const std::vector<std::string> log = CheckLog(mark);
    EXPECT_EQ((std::vector<std::string>{trace + "Start disparities measurements...",
                                        trace + "Prepare disparities measurements..."}),
              log);
}

// An accordion that takes no panel: the panel built for it is not left
// behind as a widget that nothing shows or deletes.
TEST_F(DisparityPanel, APanelTheAccordionRefusesIsNotLeftBehind)
{
    EXPECT_EQ(0, PanelsLeftWhenTheDockRefuses(host.Get(), "VerticalDisparity"));
    EXPECT_EQ(nullptr, plugin->Panel());
}

// A start that failed half-way (the settings store cannot be had) left the
// timers uncreated, so that the end cannot switch the automatic check off:
// the end still lets go of what the start took, the tab area among it,
// instead of leaving it to be released when its library is already gone.
TEST_F(DisparityPanel, AStartThatFailedHalfWayIsUndoneByItsEnd)
{
    class CNoAppSettings : public svctest::CTestSettings {
    public:
        int GetAppConfig(config::IConfig1**) override { return -1; }
    };
    qvl::Ref<CNoAppSettings> unavailable(new CNoAppSettings);
    // A second object of the class, which reads the imports of the one the
    // library registers: that one gets its own store back at the end.
    qvl::Ref<CVerticalDisparityPlugin> fresh(new CVerticalDisparityPlugin);
    qvltest::SetImport(plugin.Get(), "ConfigFactory", static_cast<config::IConfigFactory*>(unavailable.Get()));
    qvl::Ref<vk::IViewTabsArea> area;
    ASSERT_EQ(0, host->GetViewTabsArea(area.OutParam()));
    const int held = area->GetRefCount();
    EXPECT_EQ(-1, fresh->Initialize());
    EXPECT_GT(area->GetRefCount(), held);
    EXPECT_EQ(-7, fresh->Uninitialize());
    EXPECT_EQ(held, area->GetRefCount());
    qvltest::SetImport(plugin.Get(), "ConfigFactory", static_cast<config::IConfigFactory*>(settings.Get()));
}

// Every new frame of the followed stream is timed on the performance channel,
// at the timer's level, INFO.
TEST_F(DisparityPanel, EveryNewFrameIsTimed)
{
    auto timings = [&] {
        int count = 0;
        for (const auto& entry : logger->entries) {
            const std::string& text = entry.message;
            const std::string start = "Executed [CVerticalDisparityPlugin::OnNewFrame] in [";
            if (entry.channel == "Performance" && entry.level == qvl::LOG_INFO &&
                entry.source == "com.velquor.vk.CVerticalDisparityPlugin/2.0" && text.rfind(start, 0) == 0 &&
                text.size() > start.size() + 4 && text.compare(text.size() - 4, 4, " ms]") == 0)
                ++count;
        }
        return count;
    };
    const int before = timings();
    for (int i = 0; i < 3; ++i)
        layer->NextFrame();
    EXPECT_TRUE(WaitFor([&] { return timings() >= before + 3; }));
    EXPECT_EQ(before + 3, timings());
}

// Without a frame to read, a frame that fails (a damaged file's) or none at
// all, each tick of the status timer asks the stream again, keeps "Check"
// and "Clear" disabled and prints the failure's check lines; a readable
// frame brings the check back.
TEST_F(DisparityPanel, WithoutAFrameEachTickAsksAgainAndTellsTheFailure)
{
    auto* check = Find<QPushButton>("Check");
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(WaitFor([&] { return check->isEnabled(); }));
    const qvl::Ref<vk::server::IConstFramePile> readable = layer->frame;
    struct SCase {
        const char* name;
        bool unreadable;
        // The line each tick prints where the frame is asked for its image.
        const char* line;
    } cases[] = {
        {"a frame that fails", true, "QVL_FORWARD_FAILURE: ["},
        {"no frame", false, "QVL_RETURN_FAIL_IF_NULL: ["},
    };
    for (const SCase& c : cases) {
        layer->unreadable = c.unreadable;
        if (!c.unreadable)
            layer->frame = nullptr;
        // The first tick without the frame disables the buttons; from then
        // on the ticks are counted.
        ASSERT_TRUE(WaitFor([&] { return !check->isEnabled(); })) << c.name;
        layer->reads = 0;
        ::testing::internal::CaptureStdout();
        RunTicks(200, 10);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        size_t lines = 0;
        for (size_t at = printed.find(c.line); at != std::string::npos; at = printed.find(c.line, at + 1))
            ++lines;
        // Ten ticks of the test's timer span at least eight of the panel's;
        // each asks the stream for the count of images and for the size.
        EXPECT_GE(layer->reads, 16) << c.name;
        EXPECT_GE(lines, 8u) << c.name << "\n" << printed;
        EXPECT_FALSE(check->isEnabled()) << c.name;
        EXPECT_FALSE(Find<QPushButton>("Clear")->isEnabled()) << c.name;

        layer->unreadable = false;
        layer->frame = readable;
        layer->NextFrame();
        EXPECT_TRUE(WaitFor([&] { return check->isEnabled(); })) << c.name << ": a readable frame is taken up again";
    }
}

// The image pool that the still picture layers take their images from: the real
// image factory, counting the images made in it.
class CCountingPool : public qvl::IImageFactory, public qvl::ObjectImpl {
public:
    CCountingPool() { qvl::ImageFactory::CreateInterface(m_images.OutParam()); }
    QVL_IMPLEMENT_OBJECT(CCountingPool)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IImageFactory>(qvl::IImageFactory::IID(), this),
                                    qvl::QueryPart<qvl::IImageFactory>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IImageFactory>(qvl::IObjectBase::IID(), this)});
    }
    int CreateImage(int width, int height, int format, int repres, int orientation, qvl::IImage** out) override
    {
        ++made;
        return m_images->CreateImage(width, height, format, repres, orientation, out);
    }
    int CreateImageCopy(qvl::IConstImage* source, qvl::IImage** out) override
    {
        ++made;
        return m_images->CreateImageCopy(source, out);
    }
    int CreateConstImageCopy(qvl::IConstImage* source, qvl::IConstImage** out) override
    {
        ++made;
        return m_images->CreateConstImageCopy(source, out);
    }
    int ToConstImage(qvl::IImage* image, qvl::IConstImage** out) override { return m_images->ToConstImage(image, out); }
    int ToImage(qvl::IConstImage* image, qvl::IImage** out) override { return m_images->ToImage(image, out); }

    std::atomic<int> made{0};

private:
    qvl::Ref<qvl::IImageFactory> m_images;
};

// A still picture's layer makes its frame anew on every request, a copy of the whole
// picture. The status timer counts the frame's images on the picture itself and makes no
// copy on its ticks: a picture gives one image and leaves "Check" off, a stereo pair two
// and turns it on. The live microscope's frame is still counted as it is held.
TEST_F(DisparityPanel, StillPicturesAreCountedWithoutCopyingThem)
{
    qvl::Ref<qvl::IImageFactory> images;
    qvl::ImageFactory::CreateInterface(images.OutParam());
    qvl::Ref<PictureKit::CPictureKit> kit;
    PictureKit::CPictureKit::GetInstance(&kit);
    const char* bin = std::getenv("QVL_BIN_DIR");
    ASSERT_EQ(0, testing_support::WirePictureKit(kit.Get(), images.Get(), bin != nullptr ? bin : ""));
    qvl::Ref<qvl::CSimpleMapFactory> maps;
    qvl::CSimpleMapFactory::GetInstance(&maps);
    qvl::Ref<qvl::CollectionFactory> collections;
    qvl::CollectionFactory::GetInstance(&collections);
    qvl::Ref<vk::server::CFramePileFactory2> piles;
    vk::server::CFramePileFactory2::GetInstance(&piles);
    qvl::Ref<vk::server::CFramePileFactory> firstPiles;
    vk::server::CFramePileFactory::GetInstance(&firstPiles);
    for (qvl::IImportsContainer* factory :
         {static_cast<qvl::IImportsContainer*>(piles.Get()), static_cast<qvl::IImportsContainer*>(firstPiles.Get())}) {
        factory->SetImport("CollectionFactory",
                           qvltest::ProxyOf(static_cast<qvl::ICollectionFactory*>(collections.Get())).Get());
        factory->SetImport("SimpleMap", qvltest::ProxyOf(static_cast<qvl::IFactory*>(maps.Get())).Get());
    }
    qvl::Ref<CCountingPool> pool(new CCountingPool);
    wiring.tabs.Import("ImageUtils", static_cast<PictureKit::IPictureKit3*>(kit.Get()));
    wiring.tabs.Import("ImagePool", static_cast<qvl::IImageFactory*>(pool.Get()));
    wiring.tabs.Import("FramePileFactory", static_cast<vk::server::IFramePileFactory2*>(piles.Get()));

    auto picture = [&](int seed) {
        cv::Mat1b pixels(480, 640);
        for (int y = 0; y < pixels.rows; ++y)
            for (int x = 0; x < pixels.cols; ++x)
                pixels(y, x) = static_cast<uchar>(x * 7 + y * 13 + seed);
        return qvl::Ref<qvl::IConstImage>(new paralleltest::CGreyImage(pixels));
    };
    qvl::Ref<layertest::CPicture> mono(new layertest::CPicture(picture(0).Get()));
    qvl::Ref<CPictureDataViewLayer> monoLayer(new CPictureDataViewLayer);
    ASSERT_EQ(0, monoLayer->SetPictureData(mono.Get()));
    qvl::Ref<layertest::CStereo> pair(new layertest::CStereo(picture(0).Get(), picture(5).Get()));
    qvl::Ref<CStereoPictureDataViewLayer> pairLayer(new CStereoPictureDataViewLayer);
    ASSERT_EQ(0, pairLayer->SetStereoImage(pair.Get()));
    view->AddLayer(monoLayer.Get());
    view->AddLayer(pairLayer.Get());

    const struct {
        const char* name;
        vk::IDataViewLayer* layer;
        bool checkable;
    } cases[] = {
        {"a picture", monoLayer.Get(), false},
        {"a stereo pair", pairLayer.Get(), true},
        {"the live microscope", layer->AsLayer(), true},
    };
    for (const auto& c : cases) {
        Select(c.layer);
        ASSERT_NE(plugin->Panel(), nullptr) << c.name;
        auto* check = Find<QPushButton>("Check");
        ASSERT_NE(check, nullptr) << c.name;
        // The first ticks find the count and set the buttons; later ones find no change.
        RunTicks(200, 3);
        const int made = pool->made;
        RunTicks(200, 10);
        EXPECT_EQ(made, pool->made) << c.name << ": images made while the frame was counted";
        EXPECT_EQ(c.checkable, check->isEnabled()) << c.name;
        EXPECT_EQ(c.checkable, Find<QPushButton>("Clear")->isEnabled()) << c.name;
    }
}

// The television presets follow the largest vertical disparity of a check,
// and with "Distances for stretched image" the frame's size: the set's
// height over the frame's diagonal.
TEST_F(DisparityPanel, TheTelevisionPresetsFollowTheCheckAndTheStretch)
{
    const size_t screens = QGuiApplication::screens().size();
    const char* names[] = {"TV 46'' 1280x720", "TV 49'' 1280x720", "TV 49'' 1920x1080"};
    const double divisors[] = {0.0528, 0.0495, 0.07425};
    const float stretch[] = {32.0f, 30.0f, 45.0f};
    const float inches[] = {46.0f, 49.0f, 49.0f};

    // Not wanted (a vertical grade that is hard to answer): nothing added.
    const size_t before = plugin->DeviceDistances().size();
    ASSERT_EQ(0, plugin->AddTvPresets(2.0f, false));
    EXPECT_EQ(before, plugin->DeviceDistances().size());
    ASSERT_EQ(0, plugin->AddTvPresets(2.0f, true));
    ASSERT_EQ(before + 3, plugin->DeviceDistances().size());
    EXPECT_NEAR(96.2, plugin->DeviceDistances()[before].distance, 0.05);

    Check();
    float maxVertical = 0.0f;
    measurer->GetMaxDisparity(1, &maxVertical);
    ASSERT_EQ(screens + 3, plugin->DeviceDistances().size());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(names[i], plugin->DeviceDistances()[screens + i].name);
        EXPECT_NEAR(maxVertical / divisors[i] * 2.54, plugin->DeviceDistances()[screens + i].distance, 0.05)
            << names[i];
    }

    QCheckBox* stretched = nullptr;
    for (QCheckBox* box : plugin->Panel()->findChildren<QCheckBox*>())
        if (box->text() == "Distances for stretched image")
            stretched = box;
    ASSERT_NE(stretched, nullptr);
    const float plain = plugin->DeviceDistances()[screens].distance;
    // Checking the box starts a new check.
    stretched->setChecked(true);
    ASSERT_TRUE(WaitFor([&] {
        return plugin->CheckState() == 2 && plugin->DeviceDistances().size() == screens + 3 &&
               plugin->DeviceDistances()[screens].distance != plain;
    }));
    measurer->GetMaxDisparity(1, &maxVertical);
    // The simulated microscope's frames are 960 x 720: a diagonal of 1200.
    const float e = std::sin(std::atan(0.5625f));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(maxVertical / divisors[i] * (stretch[i] / e * inches[i] / 1200.0f) * 2.54,
                    plugin->DeviceDistances()[screens + i].distance, 0.05)
            << names[i];
}

TEST_F(DisparityPanel, TheDistanceChartDrawsTheComfortCurveAfterACheck)
{
    auto* chart = Find<QLabel>("labelWithGraphics");
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->size(), QSize(270, 150));
    EXPECT_EQ(charttest::ComfortPixels(chart->pixmap(Qt::ReturnByValue).toImage()), 0) << "no result, no curve";
    Check();
    EXPECT_GT(charttest::ComfortPixels(chart->pixmap(Qt::ReturnByValue).toImage()), 0) << State().toStdString();
}

// The life of a check as the operator sees it in the log, and the automatic
// check: it waits while a result is on show and comes back after a reset.
TEST_F(DisparityPanel, ChecksAreLoggedAndTheAutomaticCheckWaitsForAReset)
{
    const std::string trace = std::to_string(qvl::LOG_TRACE) + ":";
    Check();
    std::vector<std::string> log = CheckLog();
    ASSERT_EQ(4u, log.size()) << ::testing::PrintToString(log);
    EXPECT_EQ(trace + "Start disparities measurements...", log[0]);
    EXPECT_EQ(trace + "Prepare disparities measurements...", log[1]);
    EXPECT_EQ(trace + "Disparities measurements have been finished", log[2]);
    EXPECT_EQ(std::to_string(qvl::LOG_INFO) + ":", log[3].substr(0, 2)) << "the measurer's last error text";

    // Switched on while a result is on show, the automatic check waits.
    auto* autoCheck = Find<QCheckBox>("AutoCheckDisparity");
    autoCheck->setChecked(true);
    EXPECT_FALSE(plugin->AutoCheckPending());
    EXPECT_EQ(2, plugin->CheckState());

    // "Clear" cancels the result and starts the wait for the next check.
    size_t mark = logger->entries.size();
    Find<QPushButton>("Clear")->click();
    EXPECT_TRUE(plugin->AutoCheckPending());
    ASSERT_TRUE(WaitFor([&] { return CheckLog(mark).size() >= 2; })) << ::testing::PrintToString(CheckLog(mark));
    log = CheckLog(mark);
    EXPECT_EQ(trace + "Disparities measurements have been canceled", log[0]);
    EXPECT_EQ(std::to_string(qvl::LOG_WARN) + ":", log[1].substr(0, 2));

    // The automatic check runs, and a finished one leaves the timer stopped.
    mark = logger->entries.size();
    ASSERT_TRUE(WaitFor([&] { return plugin->CheckState() == 2; })) << State().toStdString();
    log = CheckLog(mark);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(trace + "Start auto checking disparities...", log[0]);
    EXPECT_FALSE(plugin->AutoCheckPending());
    autoCheck->setChecked(false);
}

}  // namespace
