// The Display panel over a real data view: the stereo mode chosen in the
// panel, a mode the display lacks, the stereo frame distance and the locks.
#include "ViewDeckRig.h"

#include "DataViewControlPanel.h"
#include "ContextTranslator.h"
#include "HostDouble.h"
#include "LayersPanel.h"

#include <QSliderEx.h>

#include <qvl/utils/Utilities.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace viewdecktest;

namespace {

// The application's main window, where the panel finds the View menu.
class CWindowHost : public shelltest::CHostDouble {
public:
    int GetMainWindow(QMainWindow** out) override
    {
        *out = window;
        return window != nullptr ? 0 : -1;
    }
    QMainWindow* window = nullptr;
};

class DisplayPanelTest : public ShownView {
protected:
    int Mode()
    {
        int mode = -1;
        View()->GetStereoMode(&mode);
        return mode;
    }
    void SetStereo(bool on)
    {
        qvl::Ref<vk::IDataViewState> state;
        View()->GetState(state.OutParam());
        state->SetStereo(on);
        View()->PublishState(qvl::QueryRef<qvl::ISerializable>(state.Get()).Get());
        Deliver();
    }
    void Choose(DataViewControlPanel& panel, const char* label)
    {
        const int index = panel.StereoModes()->findText(label);
        ASSERT_GE(index, 0) << label;
        panel.StereoModes()->setCurrentIndex(index);
        Deliver();
    }

    // A main window with a View menu, reached through the application.
    void GiveMainWindow()
    {
        window = std::make_unique<QMainWindow>();
        window->menuBar()->addMenu("View")->setObjectName("menuView");
        host = new CWindowHost;
        host->window = window.get();
        imports.plugin->SetImport("Application", Services::proxy(host.Get()).Get());
    }

    PluginImports imports;
    qvl::Ref<CZooms> zooms{new CZooms};
    std::unique_ptr<QMainWindow> window;
    qvl::Ref<CWindowHost> host;
};

TEST_F(DisplayPanelTest, TheModeChosenInThePanelIsTheViewsMode)
{
    DataViewControlPanel panel(View(), false, zooms.Get());
    EXPECT_EQ(panel.StereoModes()->count(), 5);
    Choose(panel, "Horizontal Anamorphic");
    EXPECT_EQ(Mode(), 4);
    Choose(panel, "Anaglyph (Red/Blue)");
    EXPECT_EQ(Mode(), 1);
    // A mode set elsewhere shows in the panel without being set again.
    View()->SetStereoMode(5);
    Deliver();
    EXPECT_EQ(panel.StereoModes()->currentText(), "Vertical Anamorphic");
    EXPECT_EQ(Mode(), 5);
}

TEST_F(DisplayPanelTest, AModeTheDisplayLacksShowsAsTheModeTheViewTakes)
{
    GiveMainWindow();
    DataViewControlPanel panel(View(), false, zooms.Get());
    panel.show();
    Choose(panel, "Anaglyph (Red/Blue)");
    SetStereo(true);
    EXPECT_EQ(Mode(), 1);

    // Xvfb offers no quad-buffer visual: the view takes another mode, and
    // the combo box and the menu show that one once the view reports it.
    // The panel warns only of modes meant for full screen.
    Choose(panel, "Graphics Driver");
    EXPECT_NE(Mode(), 3);
    EXPECT_EQ(panel.StereoModes()->currentData().toInt(), Mode());
    for (QAction* action : panel.StereoModeMenu()->actions())
        EXPECT_EQ(action->isChecked(), action->data().toInt() == Mode()) << action->text().toStdString();
    EXPECT_FALSE(panel.Warning()->isVisible());

    // The output falls back to the next lower mode it takes (interlaced where
    // the context has a stencil buffer); a mode it takes is shown as chosen.
    Choose(panel, "Anaglyph (Red/Blue)");
    EXPECT_EQ(Mode(), 1);
    EXPECT_EQ(panel.StereoModes()->currentData().toInt(), 1);

    // Chosen while stereo is off, the mode is tried when stereo comes on.
    SetStereo(false);
    Choose(panel, "Graphics Driver");
    SetStereo(true);
    EXPECT_NE(Mode(), 3);
    EXPECT_EQ(panel.StereoModes()->currentData().toInt(), Mode());
}

TEST_F(DisplayPanelTest, ARefreshKeepsAFractionalFrameDistance)
{
    DataViewControlPanel panel(View(), false, zooms.Get());
    View()->SetStereoHorizontalShift(12.5f);
    Deliver();
    EXPECT_EQ(panel.ShiftLabel()->text(), "12.5");
    EXPECT_EQ(panel.ShiftSlider()->value(), 12);
    EXPECT_FLOAT_EQ(View()->StereoHorizontalShift(), 12.5f);

    panel.IncreaseShiftAction()->trigger();
    EXPECT_FLOAT_EQ(View()->StereoHorizontalShift(), 13.5f);
    panel.DecreaseShiftAction()->trigger();
    panel.DecreaseShiftAction()->trigger();
    EXPECT_FLOAT_EQ(View()->StereoHorizontalShift(), 11.5f);

    // A distance beyond the slider's range stays the view's: the slider
    // rests at its end.
    View()->SetStereoHorizontalShift(1500.0f);
    Deliver();
    EXPECT_EQ(panel.ShiftSlider()->value(), 1000);
    EXPECT_FLOAT_EQ(View()->StereoHorizontalShift(), 1500.0f);

    // The user's own slider moves still set whole pixels.
    panel.ShiftSlider()->setValue(-1000);
    EXPECT_FLOAT_EQ(View()->StereoHorizontalShift(), -1000.0f);
}

// The anamorphic modes are meant for full screen: with stereo on the panel
// warns with the format filled for them; anaglyph has no warning and an empty
// text. Each frame rate the view reports shows in decimal.
TEST_F(DisplayPanelTest, FullScreenModesWarnAndTheFrameRateShows)
{
    DataViewControlPanel panel(View(), true, zooms.Get());
    for (int mode : {4, 5}) {
        View()->SetStereoMode(mode);
        SetStereo(true);
        EXPECT_FALSE(panel.Warning()->isHidden()) << mode;
        EXPECT_EQ(panel.Warning()->text(), "You should use this stereo mode only in full-screen mode") << mode;
        SetStereo(false);
        EXPECT_TRUE(panel.Warning()->isHidden()) << mode;
    }
    View()->SetStereoMode(1);
    SetStereo(true);
    EXPECT_TRUE(panel.Warning()->isHidden());
    EXPECT_EQ(panel.Warning()->text(), "");
    SetStereo(false);

    qvl::Ref<qvl::IVariant> rate;
    TheServices().variants->CreateInt(25, rate.OutParam());
    static_cast<qvl::ObjectImpl*>(view.Get())
        ->Events()
        .Fire(vk::IDataView3::IID(), "FPSChanged", static_cast<vk::IDataView3*>(View()), rate.Get());
    EXPECT_EQ(panel.FpsValue()->text(), "25");
}

TEST_F(DisplayPanelTest, LockedLayersDisableTheStereoSwapAndMonoSwitches)
{
    DataViewControlPanel panel(View(), false, zooms.Get());
    View()->SetLayersLocked(true);
    Deliver();
    EXPECT_FALSE(panel.StereoAction()->isEnabled());
    EXPECT_FALSE(panel.SwapAction()->isEnabled());
    EXPECT_FALSE(panel.MonoButton(0)->isEnabled());
    View()->SetLayersLocked(false);
    Deliver();
    EXPECT_TRUE(panel.StereoAction()->isEnabled());
    EXPECT_TRUE(panel.MonoButton(2)->isEnabled());
}

TEST_F(DisplayPanelTest, StereoSwapAndMonoGoThroughTheViewState)
{
    DataViewControlPanel panel(View(), true, zooms.Get());
    EXPECT_FALSE(panel.StatsBox()->isHidden());
    panel.MonoButton(1)->setChecked(true);
    Deliver();
    qvl::Ref<vk::IDataViewState> state;
    View()->GetState(state.OutParam());
    int mono = -1;
    state->GetMonoOption(&mono);
    EXPECT_EQ(mono, 1);

    panel.SwapAction()->trigger();
    // The stereo button is the stereo action.
    auto* stereoButton = panel.findChild<QToolButton*>("idStereoToolButton");
    ASSERT_NE(stereoButton, nullptr);
    EXPECT_EQ(stereoButton->defaultAction(), panel.StereoAction());
    QTest::mouseClick(stereoButton, Qt::LeftButton);
    Deliver();
    EXPECT_TRUE(stereoButton->isChecked());
    state.Reset();
    View()->GetState(state.OutParam());
    bool invert = false, stereo = false;
    state->GetInvertMode(&invert);
    state->GetStereo(&stereo);
    EXPECT_TRUE(invert);
    EXPECT_TRUE(stereo);
    // Mono options are for stereo switched off.
    EXPECT_FALSE(panel.MonoButton(0)->parentWidget()->isEnabled());

    panel.onToggleFullScreenStereo(true);
    EXPECT_TRUE(panel.FullScreenAction()->shortcuts().contains(QKeySequence(Qt::Key_Escape)));
    panel.onToggleFullScreenStereo(false);
    EXPECT_FALSE(panel.FullScreenAction()->shortcuts().contains(QKeySequence(Qt::Key_Escape)));
}

}  // namespace

namespace {

// The scale presets of the View menu check the view's scale and no other;
// choosing the preset in force again leaves it checked.
TEST_F(DisplayPanelTest, TheScalePresetsCheckTheViewsScaleOnly)
{
    GiveMainWindow();
    DataViewControlPanel panel(View(), false, zooms.Get());
    ASSERT_NE(panel.ScaleMenu(), nullptr);
    auto checked = [&] {
        QStringList names;
        for (QAction* action : panel.ScaleMenu()->actions())
            if (action->isChecked())
                names << action->text();
        return names;
    };
    QAction* full = nullptr;
    for (QAction* action : panel.ScaleMenu()->actions())
        if (action->text() == "Scale 100%")
            full = action;
    ASSERT_NE(full, nullptr);

    const struct {
        float scale;
        QStringList expected;
    } cases[] = {{0.5f, {"Scale 50%"}}, {0.4f, {}}, {0.33f, {"Scale 33%"}}, {2.0f, {"Scale 200%"}}};
    for (const auto& c : cases) {
        View()->SetScale(c.scale);
        Deliver();
        EXPECT_EQ(checked(), c.expected) << c.scale;
    }
    full->trigger();
    Deliver();
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_EQ(checked(), QStringList{"Scale 100%"});
    full->trigger();
    Deliver();
    EXPECT_EQ(checked(), QStringList{"Scale 100%"});
}

// The texts of the Display and Layers panels, menu entries among them, are
// translated in each panel's own context.
TEST_F(DisplayPanelTest, PanelTextsAreTranslatedInTheirOwnContexts)
{
    shelltest::CContextTranslator translator({"DataViewControlPanel", "CLayersPanel"});
    GiveMainWindow();
    DataViewControlPanel display(View(), false, zooms.Get());
    CLayersPanel layers(View());
    ASSERT_NE(display.StereoModeMenu(), nullptr);
    QStringList modes;
    for (QAction* action : display.StereoModeMenu()->actions())
        modes << action->text();
    EXPECT_EQ(modes,
              (QStringList{"[DataViewControlPanel]Anaglyph (Red/Blue)", "[DataViewControlPanel]Interlaced (Polarized)",
                           "[DataViewControlPanel]Horizontal Anamorphic", "[DataViewControlPanel]Vertical Anamorphic",
                           "[DataViewControlPanel]Graphics Driver"}));
    EXPECT_EQ(display.StereoModes()->itemText(4), "[DataViewControlPanel]Graphics Driver");
    const struct {
        const char* name;
        const char* text;
    } buttons[] = {{"toolButtonMoveLayerUp", "[CLayersPanel]Up"},
                   {"toolButtonMoveLayerDown", "[CLayersPanel]Down"},
                   {"toolButtonDeleteLayer", "[CLayersPanel]Del"}};
    for (const auto& b : buttons) {
        auto* button = layers.findChild<QToolButton*>(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), b.text);
        // The shell's icon, named whether or not these tests registered it.
        EXPECT_FALSE(button->icon().isNull()) << b.name;
    }
    EXPECT_EQ(display.windowTitle(), "[DataViewControlPanel]DataViewControlPanel");
    EXPECT_EQ(layers.windowTitle(), "[CLayersPanel]CLayersPanel");
}

// Every panel asks for the display adapter as it is built: what one question
// prints (on a machine without display devices, its check line) comes with
// each panel, not with the first one alone.
TEST_F(DisplayPanelTest, EachPanelAsksForTheAdapter)
{
    testing::internal::CaptureStdout();
    Utilities::IsNvidiaGeForceGpu();
    const std::string asked = testing::internal::GetCapturedStdout();
    for (int i = 0; i < 2; ++i) {
        testing::internal::CaptureStdout();
        DataViewControlPanel panel(View(), false, zooms.Get());
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find(asked), std::string::npos) << i << ": " << printed;
    }
}

// A panel given no view has nothing to follow: each of its eleven
// subscriptions prints its failed connection and is passed over.
TEST_F(DisplayPanelTest, ALayersPanelWithoutAViewReportsItsSubscriptions)
{
    testing::internal::CaptureStdout();
    CLayersPanel layers(nullptr);
    const std::string printed = testing::internal::GetCapturedStdout();
    size_t failed = 0;
    for (size_t at = printed.find("QVL_RETURN_FAIL_IF_FAILED: [qvl/Helpers/NotifyRef:"); at != std::string::npos;
         at = printed.find("QVL_RETURN_FAIL_IF_FAILED: [qvl/Helpers/NotifyRef:", at + 1))
        ++failed;
    EXPECT_EQ(failed, 11u) << printed;
    EXPECT_EQ(layers.Model()->rowCount(), 0);
}

// A panel takes every View-menu entry it added with it, its separators too:
// the menu of a program that activated many views does not grow.
TEST_F(DisplayPanelTest, APanelLeavesTheViewMenuAsItFoundIt)
{
    GiveMainWindow();
    QMenu* viewMenu = window->menuBar()->findChild<QMenu*>("menuView");
    ASSERT_NE(viewMenu, nullptr);
    viewMenu->addAction("Own entry");
    for (int i = 0; i < 2; ++i) {
        auto panel = std::make_unique<DataViewControlPanel>(View(), false, zooms.Get());
        EXPECT_GT(viewMenu->actions().size(), 1);
    }
    ASSERT_EQ(viewMenu->actions().size(), 1);
    EXPECT_EQ(viewMenu->actions().front()->text(), "Own entry");

    // Its check lines name the panel's source.
    qvl::Ref<CWindowHost> bare(new CWindowHost);
    imports.plugin->SetImport("Application", Services::proxy(bare.Get()).Get());
    testing::internal::CaptureStdout();
    DataViewControlPanel withoutMenu(View(), false, zooms.Get());
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("QVL_RETURN_FAIL_IF_NULL: [Src/dataviewcontrolpanel:"), 0u);
}

TEST_F(DisplayPanelTest, StereoControlsCanBeHidden)
{
    DataViewControlPanel panel(View(), false, zooms.Get());
    panel.SetControlsVisible(false);
    EXPECT_FALSE(panel.StereoAction()->isVisible());
    EXPECT_FALSE(panel.SwapAction()->isVisible());
    panel.SetControlsVisible(true);
    EXPECT_TRUE(panel.StereoAction()->isVisible());
}

}  // namespace
