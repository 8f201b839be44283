// The Display panel over a real data view: the stereo mode chosen in the
// panel, a mode the display lacks, the stereo frame distance and the locks.
#include "ViewDeckRig.h"

#include "DataViewControlPanel.h"

#include <QSliderEx.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace viewdecktest;

namespace {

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

    PluginImports imports;
    qvl::Ref<CZooms> zooms{new CZooms};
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

TEST_F(DisplayPanelTest, AModeTheDisplayLacksIsRefusedWithAVisibleReason)
{
    DataViewControlPanel panel(View(), false, zooms.Get());
    panel.show();
    Choose(panel, "Anaglyph (Red/Blue)");
    SetStereo(true);
    EXPECT_EQ(Mode(), 1);
    EXPECT_FALSE(panel.Refusal()->isVisible());

    // Xvfb offers no quad-buffer visual.
    Choose(panel, "Graphics Driver");
    EXPECT_NE(Mode(), 3);
    EXPECT_TRUE(panel.Refusal()->isVisible());
    EXPECT_TRUE(panel.Refusal()->text().contains("cannot show the stereo mode \"Graphics Driver\""))
        << panel.Refusal()->text().toStdString();
    EXPECT_EQ(panel.StereoModes()->currentData().toInt(), Mode());

    Choose(panel, "Interlaced (Polarized)");
    EXPECT_EQ(Mode(), 2);
    EXPECT_FALSE(panel.Refusal()->isVisible());

    // Chosen while stereo is off, the mode is tried when stereo comes on.
    SetStereo(false);
    Choose(panel, "Graphics Driver");
    EXPECT_FALSE(panel.Refusal()->isVisible());
    SetStereo(true);
    EXPECT_NE(Mode(), 3);
    EXPECT_TRUE(panel.Refusal()->isVisible());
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

    // The user's own slider moves still set whole pixels.
    panel.ShiftSlider()->setValue(-1000);
    EXPECT_FLOAT_EQ(View()->StereoHorizontalShift(), -1000.0f);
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
