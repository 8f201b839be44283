// The "Video Source" panel over a stand-in video layer with the real view
// state: what a state shows in the form, what the controls write, and Half
// Time and Round excluding each other. The panel learns of every applied
// state inside the call that applies it: its own writes come back before
// they return, with nothing waiting in the GUI thread's queue.
#include "SettingsWidgetQT.h"
#include "TestApplication.h"
#include "TestViews.h"
#include "VideoDoubles.h"

#include <QSliderEx.h>
#include <TypedKeys.h>

#include <qvl/platform/Platform.h>

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace cliptest;

class SourcePanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        qvl::platform::CreateThreadMessageQueue();
        view = new tabstest::CTestView;
    }
    // A panel for a movie of `frames` frames whose state `prepare` sets up.
    void Open(int frames, const std::function<void(vk::IVideoDataViewState*)>& prepare = {})
    {
        controller = Movie(frames, 0);
        if (prepare)
            prepare(controller->state.Get());
        layer = new CLayer(controller.Get());
        panel = std::make_unique<SettingsWidgetQT>(view->View(), static_cast<vk::IVideoDataViewLayer1*>(layer.Get()));
    }
    vk::IVideoDataViewState* State() { return controller->state.Get(); }

    Ref<tabstest::CTestView> view;
    Ref<CController> controller;
    Ref<CLayer> layer;
    std::unique_ptr<SettingsWidgetQT> panel;
};

TEST_F(SourcePanel, StateShowsInTheFormWithoutBeingWrittenBack)
{
    struct Case {
        int split;
        bool fromMovie;
        const char* checked;  // object name of the checked split button, or ""
        bool othersEnabled;
        bool shiftRow;
    } cases[] = {{-1, false, "", true, false},
                 {1, true, "radSideBySide", false, false},
                 {2, false, "radFrameShift", true, true},
                 {3, false, "radOverUnder", true, false}};
    for (const Case& c : cases) {
        Open(21, [&](vk::IVideoDataViewState* s) { s->SetSplitType(c.split, c.fromMovie)->SetFps(100); });
        std::string checked;
        bool othersEnabled = true;
        for (QRadioButton* radio : {panel->radMono, panel->radSideBySide, panel->radFrameShift, panel->radOverUnder}) {
            if (radio->isChecked())
                checked += radio->objectName().toStdString();
            else
                othersEnabled = othersEnabled && radio->isEnabled();
        }
        EXPECT_EQ(checked, c.checked) << c.split;
        EXPECT_EQ(othersEnabled, c.othersEnabled) << c.split;
        EXPECT_EQ(panel->widgetFramesShift->isEnabled(), c.shiftRow) << c.split;
        // The spin box holds the rate within its range; the state keeps its own.
        EXPECT_EQ(panel->txtFPS->value(), 80);
        EXPECT_EQ(State()->GetFps(), 100);
        EXPECT_EQ(layer->applied, 0) << "showing a state writes nothing";
    }
}

// A state that comes to name no split type, or one that the panel does not
// know, leaves none of the four choices shown as the movie's layout; one
// that the movie named leaves none open either.
TEST_F(SourcePanel, AStateWithoutAKnownSplitTypeShowsNoneChecked)
{
    Open(21, [](vk::IVideoDataViewState* s) { s->SetSplitType(2, false); });
    ASSERT_TRUE(panel->radFrameShift->isChecked());
    const struct {
        int split;
        bool fromMovie;
        bool enabled;
    } cases[] = {{-1, false, true}, {7, false, true}, {7, true, false}};
    for (const auto& c : cases) {
        State()->SetSplitType(c.split, c.fromMovie);
        panel->updateFromState(State());
        for (QRadioButton* radio : {panel->radMono, panel->radSideBySide, panel->radFrameShift, panel->radOverUnder}) {
            EXPECT_FALSE(radio->isChecked()) << c.split << " " << radio->objectName().toStdString();
            EXPECT_EQ(radio->isEnabled(), c.enabled) << c.split << " " << radio->objectName().toStdString();
        }
        EXPECT_FALSE(panel->widgetFramesShift->isEnabled()) << c.split;
    }
    EXPECT_EQ(layer->applied, 0) << "showing a state writes nothing";
}

TEST_F(SourcePanel, ControlsWriteTheStateAndShowWhatItKept)
{
    Open(21);
    panel->radFrameShift->click();
    EXPECT_EQ(State()->GetSplitType(), 2);
    EXPECT_TRUE(panel->widgetFramesShift->isEnabled());

    panel->sldFrameShift->setValue(-7);
    EXPECT_EQ(State()->GetMonoFramesShift(), -7);
    EXPECT_EQ(panel->lblFrameShift->text(), "-7");
    // 21 frames allow a shift of 20 at most: the state keeps 20 and the
    // slider and its label follow it.
    panel->sldFrameShift->setValue(30);
    EXPECT_EQ(State()->GetMonoFramesShift(), 20);
    EXPECT_EQ(panel->sldFrameShift->value(), 20);
    EXPECT_EQ(panel->lblFrameShift->text(), "20");

    panel->txtFPS->setValue(33);
    EXPECT_EQ(State()->GetFps(), 33);
}

// The rate typed with the keys, under a locale that writes a decimal comma
// and under one that writes a point, takes no separator: the state gets the
// digits before it, and keeps its rate where those are below the box's
// least, 1 ("0.002" would be 2 with the separator dropped).
TEST_F(SourcePanel, ATypedRateTakesTheDigitsBeforeAnySeparator)
{
    const int taken[] = {25, 25, 2, 1, 1, 12};
    static_assert(sizeof(taken) / sizeof(taken[0]) == qvltest::kTypedNumberCount);
    for (const char* locale : {"de_DE", "C"}) {
        SCOPED_TRACE(locale);
        const qvltest::QtUserLocale user(locale);
        Open(21);
        for (int k = 0; k < qvltest::kTypedNumberCount; ++k) {
            SCOPED_TRACE(qvltest::kTypedNumbers[k]);
            panel->txtFPS->setValue(25);
            qvltest::TypeNumber(panel->txtFPS, qvltest::kTypedNumbers[k]);
            EXPECT_EQ(State()->GetFps(), taken[k]);
            EXPECT_EQ(panel->txtFPS->text(), QString::number(taken[k]));
        }
    }
}

TEST_F(SourcePanel, HalfTimeAndRoundExcludeEachOther)
{
    Open(21, [](vk::IVideoDataViewState* s) { s->SetRound(true); });
    EXPECT_TRUE(panel->chkRound->isEnabled());
    panel->chkHalf->click();
    EXPECT_TRUE(State()->GetHalfTime());
    EXPECT_FALSE(State()->GetRound());
    EXPECT_FALSE(panel->chkRound->isChecked());
    EXPECT_FALSE(panel->chkRound->isEnabled());
    // A Round change that still arrives while half time is on writes round off.
    panel->chkRound->setChecked(true);
    EXPECT_FALSE(State()->GetRound());
    EXPECT_FALSE(panel->chkRound->isChecked());
    // Switching Half Time off leaves Round as it is, and Round can be
    // switched on again.
    panel->chkHalf->click();
    EXPECT_FALSE(State()->GetHalfTime());
    EXPECT_FALSE(State()->GetRound());
    EXPECT_TRUE(panel->chkRound->isEnabled());
    panel->chkRound->click();
    EXPECT_TRUE(State()->GetRound());
}

TEST_F(SourcePanel, HalfTimeTakenFromTheMovieCannotBeChanged)
{
    Open(21, [](vk::IVideoDataViewState* s) { s->SetHalfTime(true, true); });
    EXPECT_TRUE(panel->chkHalf->isChecked());
    EXPECT_FALSE(panel->chkHalf->isEnabled());
}

TEST_F(SourcePanel, NothingIsWrittenOnceTheMenuEntriesAreGone)
{
    // A panel without a layer stays empty and names its source.
    testing::internal::CaptureStdout();
    SettingsWidgetQT empty(view->View(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("QVL_ASSERT_AND_RETURN_IF_NULL: [src/settingswidgetqt:"), 0u);

    Open(21);
    panel->removeMenuEntries();
    panel->radOverUnder->click();
    panel->chkHalf->click();
    EXPECT_EQ(layer->applied, 0);
}

}  // namespace
