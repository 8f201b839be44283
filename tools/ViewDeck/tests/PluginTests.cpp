// The plug-in object as an overlay on a real view (wheel zoom through the
// zoom steps, pan gesture) and the Zoom and Pan tool bar on that view.
#include "ViewDeckRig.h"

#include "AccordionDouble.h"
#include "ContextTranslator.h"
#include "HostDouble.h"
#include "ServiceTestDoubles.h"

#include "ViewPanInstrument.h"
#include "ZoomPanToolbarWidget.h"

#include <QMenu>
#include <QPointer>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace viewdecktest;

namespace {

class PluginTest : public ShownView {
protected:
    void SetUp() override
    {
        ShownView::SetUp();
        if (IsSkipped())
            return;
        plugin = imports.plugin;
        qvl::NotifyData added{nullptr, nullptr, nullptr, static_cast<vk::IInternalDataView*>(view.Get()), 0};
        plugin->OnViewAdded(added);
        plugin->OnViewActivated(added);
        ASSERT_EQ(plugin->ActiveView().Get(), View());
    }
    void TearDown() override
    {
        if (plugin) {
            // The one process-wide plug-in keeps what the wheel inserted.
            for (float inserted : {0.8f, 1.2f})
                plugin->Zooms()->Remove(inserted);
            qvl::NotifyData none{nullptr, nullptr, nullptr, nullptr, 0};
            plugin->OnViewActivated(none);
        }
    }

    PluginImports imports;
    qvl::Ref<CDataViewPlugin> plugin;
};

TEST_F(PluginTest, CtrlWheelStepsTheScaleFromTheScaleTheViewHas)
{
    Wheel(120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(Scale(), 1.5f);
    Wheel(240, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(Scale(), 3.0f);
    Wheel(-120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(Scale(), 2.0f);

    // 0.8 (after a fit, say) is no step: it joins the list first.
    View()->SetScale(0.8f);
    Wheel(120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    Wheel(-120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(Scale(), 0.8f);
    EXPECT_TRUE(plugin->Zooms()->Contains(0.8f, 1e-4f));

    // A second such scale takes its place; a fine wheel makes no step.
    View()->SetScale(1.2f);
    Wheel(60, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(Scale(), 1.2f);
    EXPECT_FALSE(plugin->Zooms()->Contains(0.8f, 1e-4f));
    EXPECT_EQ(plugin->Zooms()->Steps().size(), 20u);
}

TEST_F(PluginTest, OnlyCtrlOrTheRightButtonZoom)
{
    Wheel(120, Qt::ControlModifier | Qt::ShiftModifier);
    Wheel(120, Qt::NoModifier);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    Wheel(120, Qt::NoModifier, Qt::RightButton);
    EXPECT_FLOAT_EQ(Scale(), 1.5f);
}

TEST_F(PluginTest, MiddleDragOrShiftRightDragPansTheActiveView)
{
    View()->SetScale(2.0f);
    Drag(Qt::MiddleButton, QPoint(100, 100), QPoint(140, 100));
    EXPECT_NEAR(Shift().first, 20.0f, 1e-4);
    Drag(Qt::RightButton, QPoint(100, 100), QPoint(100, 120), Qt::ShiftModifier);
    EXPECT_NEAR(Shift().second, -10.0f, 1e-4);
    // Neither a left drag nor a plain right drag pans.
    Drag(Qt::LeftButton, QPoint(100, 100), QPoint(180, 180));
    Drag(Qt::RightButton, QPoint(100, 100), QPoint(180, 180));
    EXPECT_NEAR(Shift().first, 20.0f, 1e-4);
    EXPECT_NEAR(Shift().second, -10.0f, 1e-4);
}

// The middle button pans whatever modifiers are held; Shift with the right
// button and Ctrl is no pan. A drag end reaches the pan instrument whichever
// buttons made the drag.
TEST_F(PluginTest, GesturesCompareButtonsAndModifiersExactly)
{
    View()->SetScale(2.0f);
    Drag(Qt::MiddleButton, QPoint(100, 100), QPoint(140, 100), Qt::ControlModifier);
    EXPECT_NEAR(Shift().first, 20.0f, 1e-4);
    Drag(Qt::RightButton, QPoint(100, 100), QPoint(100, 160), Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_NEAR(Shift().second, 0.0f, 1e-4);

    qvl::Ref<CViewPanInstrument> pan;
    CViewPanInstrument::GetInstance(&pan);
    ASSERT_EQ(pan->StartPan(View(), 0, 0), 0);
    const QCursor* cursor = nullptr;
    pan->GetCurrentCursor(&cursor);
    ASSERT_EQ(cursor->shape(), Qt::ClosedHandCursor);
    Drag(Qt::LeftButton, QPoint(100, 100), QPoint(180, 180));
    pan->GetCurrentCursor(&cursor);
    EXPECT_EQ(cursor->shape(), Qt::OpenHandCursor);
}

// The stereo controls hidden before any view is active stay hidden on the
// first Display panel; a view that is no 3.10 view gets no panels, and the
// overlay then has no view to zoom or pan.
class CAccordionHost : public shelltest::CHostDouble {
public:
    int GetAccordion(const char*, vk::IAccordion** out) override
    {
        *out = qvl::Ref<vk::IAccordion>(accordion.Get()).Detach();
        return 0;
    }
    qvl::Ref<toolstest::CAccordion> accordion{new toolstest::CAccordion};
};

TEST_F(PluginTest, PanelsFollowTheActiveViewAndTheControlsVisibility)
{
    qvl::Ref<CAccordionHost> host(new CAccordionHost);
    plugin->SetImport("Application", Services::proxy(host.Get()).Get());
    qvl::NotifyData none{nullptr, nullptr, nullptr, nullptr, 0};
    plugin->OnViewActivated(none);
    plugin->SetControlsVisible(false);
    qvl::NotifyData added{nullptr, nullptr, nullptr, static_cast<vk::IInternalDataView*>(view.Get()), 0};
    plugin->OnViewActivated(added);
    ASSERT_NE(plugin->DisplayPanel(), nullptr);
    EXPECT_FALSE(plugin->DisplayPanel()->StereoAction()->isVisible());
    EXPECT_FALSE(plugin->DisplayPanel()->SwapAction()->isVisible());
    plugin->SetControlsVisible(true);
    EXPECT_TRUE(plugin->DisplayPanel()->StereoAction()->isVisible());

    // The statistics box follows the "showStats" setting of the panels built
    // after it; a value that is no boolean keeps the setting as it was.
    const auto configure = [&](const char* value) {
        return plugin->SetConfig(
            qvl::Ref<qvl::IConfig>(new svctest::CTestConfig(std::map<std::string, std::string>{{"showStats", value}}))
                .Get());
    };
    const auto statsShown = [&] {
        plugin->OnViewActivated(added);
        return !plugin->DisplayPanel()->StatsBox()->isHidden();
    };
    EXPECT_FALSE(statsShown());
    EXPECT_EQ(configure("true"), 0);
    EXPECT_TRUE(statsShown());
    EXPECT_EQ(configure("maybe"), 0);
    EXPECT_TRUE(statsShown());
    EXPECT_EQ(configure("false"), 0);
    EXPECT_FALSE(statsShown());
    EXPECT_EQ(plugin->SetConfig(nullptr), -4);

    QPointer<DataViewControlPanel> display = plugin->DisplayPanel();
    QPointer<CLayersPanel> layers = plugin->LayersPanel();
    qvl::NotifyData other{nullptr, nullptr, nullptr, layer->AsLayer(), 0};
    plugin->OnViewActivated(other);
    EXPECT_TRUE(display.isNull());
    EXPECT_TRUE(layers.isNull());
    EXPECT_EQ(plugin->ActiveView().Get(), nullptr);
    Wheel(120, Qt::ControlModifier);
    Drag(Qt::MiddleButton, QPoint(100, 100), QPoint(140, 100));
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_EQ(Shift(), std::make_pair(0.0f, 0.0f));
}

TEST_F(PluginTest, ToolbarLabelFollowsTheViewAndItsButtonsActOnIt)
{
    CZoomPanToolbarWidget toolbar(nullptr);
    ASSERT_EQ(toolbar.SetView(View()), 0);
    EXPECT_EQ(toolbar.PresetsButton()->text(), "100%");
    EXPECT_EQ(toolbar.ScaleSlider()->value(), -319);

    // Handing the same view again follows it once, not twice.
    const size_t connections = toolbar.ViewConnectionCount();
    toolbar.SetView(View());
    toolbar.SetView(View());
    EXPECT_EQ(toolbar.ViewConnectionCount(), connections);

    // A change made elsewhere moves the label and is not written back.
    Wheel(120, Qt::ControlModifier);
    Deliver();
    EXPECT_EQ(toolbar.PresetsButton()->text(), "150%");
    EXPECT_FLOAT_EQ(Scale(), 1.5f);

    QAction* third = toolbar.PresetsMenu()->actions().at(3);
    EXPECT_EQ(third->text(), "33%");
    third->trigger();
    EXPECT_FLOAT_EQ(Scale(), 0.33f);
    Deliver();
    EXPECT_EQ(toolbar.PresetsButton()->text(), "33%");

    const float shifted[2] = {7.0f, -3.0f};
    View()->SetCanvasShift(shifted);
    QTest::mousePress(toolbar.ResetButton(), Qt::LeftButton);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_EQ(Shift(), std::make_pair(0.0f, 0.0f));

    QTest::mousePress(toolbar.FitButton(), Qt::LeftButton);
    // The 200 x 100 layer fits the widget: the width decides.
    int viewport[4] = {0, 0, 0, 0};
    View()->GetViewport(nullptr, viewport);
    EXPECT_NEAR(Scale(), std::min(viewport[2] / 200.0f, viewport[3] / 100.0f), 1e-3);
}

// Every text of the tool bar's form, the preset button's first label among
// them, is translated in the tool bar's own context.
TEST_F(PluginTest, ToolbarTextsAreTranslatedInTheirOwnContext)
{
    shelltest::CContextTranslator translator({"CZoomPanToolbarWidget"});
    CZoomPanToolbarWidget toolbar(nullptr);
    const struct {
        const char* name;
        const char* text;
        const char* tip;
    } buttons[] = {
        {"toolButtonResetShift", "R", "Reset canvas zoom and pan"},
        {"toolButtonLockViews", "...", "Synchronize views zoom and pan"},
        {"toolButton_Fit", "Fit", "Fit all view layers to view"},
        {"toolButton_Fill", "Fill", "Fill all view layers in view"},
        {"buttonZoomPresets", "10000%", "Zoom"},
    };
    const QString mark = "[CZoomPanToolbarWidget]";
    for (const auto& b : buttons) {
        auto* button = toolbar.findChild<QToolButton*>(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), mark + b.text) << b.name;
        EXPECT_EQ(button->toolTip(), mark + b.tip) << b.name;
        EXPECT_EQ(button->statusTip(), mark + b.tip) << b.name;
        EXPECT_EQ(button->whatsThis(), mark + b.tip) << b.name;
    }
    EXPECT_EQ(toolbar.ScaleSlider()->toolTip(), mark + "Zoom");
    ASSERT_NE(toolbar.PresetsMenu(), nullptr);
    ASSERT_FALSE(toolbar.PresetsMenu()->actions().isEmpty());
    EXPECT_EQ(toolbar.PresetsMenu()->actions().first()->text(), mark + "10%");
    EXPECT_EQ(toolbar.windowTitle(), mark + "CZoomPanToolbarWidget");
}

TEST_F(PluginTest, ToolbarWithoutAViewDoesNothing)
{
    CZoomPanToolbarWidget toolbar(nullptr);
    EXPECT_EQ(toolbar.SetView(nullptr), -7);
    toolbar.ScaleSlider()->setValue(500);
    toolbar.PresetsMenu()->actions().at(0)->trigger();
    QTest::mousePress(toolbar.ResetButton(), Qt::LeftButton);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

}  // namespace
