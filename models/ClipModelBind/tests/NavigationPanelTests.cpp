// The "3D Navigation" panel over a real trackball: what it shows of the
// trackball's mode, what it asks for, and when its controls are usable.
#include "3DSpaceNavigationSettings.h"
#include "MultiLayerTrackballController.h"

#include "RendererRig.h"
#include "TestApplication.h"

#include <VariantFactory.h>
#include <qvl/platform/Platform.h>

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using clipmodelbind::C3DSpaceNavigationSettings;
using clipmodelbind::CMultiLayerTrackballController;
using Controller = vk::I3DSpaceTrackballViewController;
using qvl::Ref;

// The trackball asks a function for its variant factory instead of taking a ready one. The mode is
// set before the trackball is returned, so a panel built over it starts out with that mode to
// show.
Ref<CMultiLayerTrackballController> NewTrackball(int mode)
{
    Ref<CMultiLayerTrackballController> controller(new CMultiLayerTrackballController([] {
        Ref<qvl::VariantFactory> variants;
        qvl::VariantFactory::GetInstance(&variants);
        // The returned reference is counted on its own, so it stays good after variants is
        // released here.
        return Ref<qvl::IVariantFactory>(static_cast<qvl::IVariantFactory*>(variants.Get()));
    }));
    controller->SetTrackballMode(mode);
    return controller;
}

void Pump()
{
    // Runs to its limit, as the condition never holds, so that both the expected mode message and
    // a surplus one have time to arrive.
    renderertest::Pump([] { return false; }, 5);
}

class NavigationPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs an application object before a widget is made.
        TestApplication();
        // The trackball's mode reaches the panel as a message of this thread.
        qvl::platform::CreateThreadMessageQueue();
    }
};

// The object names by which ViewButton finds the buttons. The order has to match the list of
// signals in the standard view test, which pairs the two by index.
const char* const kButtons[] = {"toolButtonViewFront", "toolButtonViewBack", "toolButtonViewLeft",
                                "toolButtonViewRight", "toolButtonViewTop",  "toolButtonViewBottom"};

TEST_F(NavigationPanel, ShowsTheTrackballsModeWithoutAskingForIt)
{
    struct Case {
        int mode;
        int index;
        const char* text;
    };
    for (const Case& c : {Case{Controller::ORIGIN, 0, "Origin"}, Case{Controller::SELECTED_NODE, 1, "Selected node"}}) {
        Ref<CMultiLayerTrackballController> controller = NewTrackball(c.mode);
        C3DSpaceNavigationSettings panel(controller.Get());
        // Listening before the pump catches a request raised by the mode message when it reaches
        // the box.
        QSignalSpy asked(&panel, &C3DSpaceNavigationSettings::trackballModeChanged);
        Pump();
        EXPECT_EQ("Navigation3DSpaceSettings", panel.objectName().toStdString());
        ASSERT_NE(nullptr, panel.ModeBox());
        EXPECT_EQ(c.index, panel.ModeBox()->currentIndex()) << c.text;
        EXPECT_EQ(c.text, panel.ModeBox()->currentText().toStdString());
        EXPECT_EQ(0, asked.count()) << c.text;
    }
}

// The item index is not the mode: each item carries its mode.
TEST_F(NavigationPanel, AChosenPivotIsAskedForOnceAndFollowsTheTrackball)
{
    Ref<CMultiLayerTrackballController> controller = NewTrackball(Controller::ORIGIN);
    C3DSpaceNavigationSettings panel(controller.Get());
    // The signal is a request; this connection carries it out by passing the mode to the
    // trackball, whose answer then comes back to the panel.
    QObject::connect(&panel, &C3DSpaceNavigationSettings::trackballModeChanged,
                     [&](int mode) { controller->SetTrackballMode(mode); });
    QSignalSpy asked(&panel, &C3DSpaceNavigationSettings::trackballModeChanged);
    struct Step {
        int index;
        int mode;
    };
    // The panel opens on index 0, so the steps begin with 1: setting a combo box to the index it
    // already has raises no signal.
    for (const Step& s : {Step{1, Controller::SELECTED_NODE}, Step{0, Controller::ORIGIN}}) {
        asked.clear();
        panel.ModeBox()->setCurrentIndex(s.index);
        // The pump lets the trackball's own message return, so the count of 1 also shows that this
        // echo does not ask again.
        Pump();
        ASSERT_EQ(1, asked.count()) << s.index;
        EXPECT_EQ(s.mode, asked.at(0).at(0).toInt());
        int mode = -1;
        controller->GetTrackballMode(&mode);
        EXPECT_EQ(s.mode, mode);
        EXPECT_EQ(s.index, panel.ModeBox()->currentIndex());
    }
    // A mode set elsewhere is shown, and not asked for in return.
    asked.clear();
    // The loop ended on ORIGIN at index 0, so the box really has to move to 1.
    controller->SetTrackballMode(Controller::SELECTED_NODE);
    Pump();
    EXPECT_EQ(1, panel.ModeBox()->currentIndex());
    EXPECT_EQ(0, asked.count());
}

TEST_F(NavigationPanel, EachStandardViewIsAskedForWhenItsButtonGoesDown)
{
    Ref<CMultiLayerTrackballController> controller = NewTrackball(Controller::SELECTED_NODE);
    C3DSpaceNavigationSettings panel(controller.Get());
    using Signal = void (C3DSpaceNavigationSettings::*)();
    const Signal requests[] = {&C3DSpaceNavigationSettings::onViewFront, &C3DSpaceNavigationSettings::onViewBack,
                               &C3DSpaceNavigationSettings::onViewLeft,  &C3DSpaceNavigationSettings::onViewRight,
                               &C3DSpaceNavigationSettings::onViewTop,   &C3DSpaceNavigationSettings::onViewBottom};
    for (size_t i = 0; i < 6; ++i) {
        // QSignalSpy cannot be copied, so the vector holds pointers. New spies for each button
        // start from 0.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (Signal request : requests)
            spies.emplace_back(new QSignalSpy(&panel, request));
        QToolButton* button = panel.ViewButton(kButtons[i]);
        ASSERT_NE(nullptr, button) << kButtons[i];
        QTest::mousePress(button, Qt::LeftButton);
        for (size_t j = 0; j < 6; ++j)
            EXPECT_EQ(i == j ? 1 : 0, spies[j]->count()) << kButtons[i] << " pressed, signal " << j;
        QTest::mouseRelease(button, Qt::LeftButton);
        // Still 1 after the release, so the request belongs to the press and not to a completed
        // click.
        EXPECT_EQ(1, spies[i]->count()) << kButtons[i] << " released";
    }
}

TEST_F(NavigationPanel, LockedLayersDisableEveryControl)
{
    Ref<CMultiLayerTrackballController> controller = NewTrackball(Controller::SELECTED_NODE);
    C3DSpaceNavigationSettings panel(controller.Get());
    // Going through the states twice shows that unlocking restores the controls and that they can
    // be locked again.
    for (bool locked : {true, false, true, false}) {
        panel.SetLayersLocked(locked);
        for (const char* name : kButtons)
            EXPECT_EQ(!locked, panel.ViewButton(name)->isEnabled()) << name << " locked=" << locked;
        EXPECT_EQ(!locked, panel.ModeBox()->isEnabled()) << "locked=" << locked;
    }
}

TEST_F(NavigationPanel, WithoutATrackballThePanelIsEmptyAndInert)
{
    C3DSpaceNavigationSettings empty(nullptr);
    EXPECT_TRUE(empty.findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(nullptr, empty.ModeBox());
    empty.SetLayersLocked(true);
    EXPECT_EQ(0, empty.UpdateFromController());

    // A trackball that goes away leaves the panel as it was.
    Ref<CMultiLayerTrackballController> controller = NewTrackball(Controller::ORIGIN);
    C3DSpaceNavigationSettings orphan(controller.Get());
    controller.Reset();
    EXPECT_EQ(0, orphan.UpdateFromController());
    // The box keeps the entry for ORIGIN that it showed while the trackball was there.
    EXPECT_EQ(0, orphan.ModeBox()->currentIndex());
}

}  // namespace
