// The magnifier toggle over the real tab area with the simple magnifier
// manager: the button and its state, the magnifiers of the active tab, the
// magnified point under the mouse and the cross-hair, and closing a tab.
#include "LoupePanelPlugin.h"
#include "LoupeRig.h"
#include "MagnifierViewContext.h"
#include "SimpleLoupeManager.h"

#include <EventLog.h>
#include <ResourceRegistrations.h>
#include <ToolsWiring.h>
#include <ViewInput.h>

#include <qvl/helpers/ImportsContainerImpl.h>

#include <gtest/gtest.h>

#include <QToolButton>

using toolstest::Pump;
using toolstest::ToolsWiring;

namespace {

class CRendererDouble : public stereoout::IBasic2DRenderer {
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int QueryInterface(const char*, void**) override { return -3; }
    int QueryInterfaceAlias(const char*, void**) override { return -3; }
    bool IsUnique() override { return true; }
    int32_t GetRefCount() override { return 1; }
    int SetColor4f(float, float, float, float alpha) override
    {
        lastAlpha = alpha;
        return 0;
    }
    int SetColor3f(float, float, float) override { return 0; }
    int Reserved() override { return 0; }
    int FillRect(float, float, float, float) override { return 0; }
    int DrawRect(float, float, float, float) override { return 0; }
    int DrawLines(const float* coordinates, unsigned count) override
    {
        lines.assign(coordinates, coordinates + count);
        return 0;
    }
    int DrawText(float, float, const char*) override { return 0; }
    int DrawCircle(float, float, float) override { return 0; }
    std::vector<float> lines;
    float lastAlpha = 0.0f;
};

// A closing tab whose first view is already gone.
class CClosingTab : public vk::IViewTab, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CClosingTab)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IViewTab>(vk::IViewTab::IID(), this),
                                    qvl::QueryPart<vk::IViewTab>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IViewTab>(qvl::IObjectBase::IID(), this)});
    }
    int GetWidget(QWidget**) override { return -2; }
    int GetMainView(qvl::IObject**) override { return -2; }
    int GetViewsCount() override { return 2; }
    int SetViewsCount(int) override { return -2; }
    int GetView(int index, qvl::IObject** out) override
    {
        *out = nullptr;
        if (index != 1)
            return -7;
        *out = qvl::Ref<qvl::IObject>(remaining).Detach();
        return 0;
    }
    int GetVisibleViewsCount() override { return 2; }
    int PlaceView(qvl::IObject*) override { return -2; }
    int RemoveView(int) override { return -2; }
    int RemoveLastView() override { return -2; }
    int SetView(int, qvl::IObject*) override { return -2; }
    int GetActiveView(qvl::IObject**) override { return -2; }
    int ActivateView(qvl::IObject*) override { return -2; }
    void ViewAdded(qvl::INotifiable3*, uintptr_t, bool) override {}
    void ViewRemoved(qvl::INotifiable3*, uintptr_t, bool) override {}
    void ViewActivated(qvl::INotifiable3*, uintptr_t, bool) override {}
    void ViewDeactivated(qvl::INotifiable3*, uintptr_t, bool) override {}
    qvl::IObject* remaining = nullptr;
};

class LoupePanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        CLoupePanelPlugin::GetInstance(&plugin);
        CSimpleLoupeManager::GetInstance(&manager);
        qvltest::SetImport(plugin.Get(), "Application", wiring.Application());
        qvltest::SetImport(plugin.Get(), "LoupeManager", static_cast<vk::ILoupeManager*>(manager.Get()));
        ASSERT_EQ(plugin->Initialize(), 0);
    }
    void TearDown() override
    {
        wiring.area->RemoveAllTabs();
        Pump();
        plugin->Uninitialize();
        plugin->ReleaseImports();
        manager->OnShutdown();
    }
    QToolButton* Button()
    {
        QWidget* widget = nullptr;
        if (plugin->Toolbar() == nullptr || plugin->Toolbar()->GetWidget(&widget) < 0 || widget == nullptr)
            return nullptr;
        return widget->findChild<QToolButton*>("MagnifierVisibility");
    }
    qvl::Ref<vk::IMagnifierView> MagnifierOf(qvl::IObject* view)
    {
        qvl::Ref<vk::IMagnifierView> magnifier;
        manager->CreateMagnifier(view, magnifier.OutParam());
        return magnifier;
    }
    static bool Visible(vk::IMagnifierView* magnifier)
    {
        bool visible = false;
        magnifier->IsVisible(&visible);
        return visible;
    }

    loupetest::LoupeImports imports{false};
    ToolsWiring wiring;
    qvl::Ref<CLoupePanelPlugin> plugin;
    qvl::Ref<CSimpleLoupeManager> manager;
};

TEST_F(LoupePanel, TheButtonShowsTheActiveViewsMagnifierAndFollowsTheActiveView)
{
    qvl::Ref<vk::IViewTab7> tab = wiring.AddTab(2);
    // A magnifier counts as visible only while its view is on screen.
    ToolsWiring::TabWidget(tab.Get())->show();
    Pump();
    QToolButton* button = Button();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(button->shortcut(), QKeySequence(Qt::Key_M));
    qvl::Ref<qvl::IObject> first = ToolsWiring::View(tab.Get(), 0);
    qvl::Ref<qvl::IObject> second = ToolsWiring::View(tab.Get(), 1);
    tab->ActivateView(first.Get());
    Pump();

    button->click();
    Pump();
    EXPECT_TRUE(plugin->MagnifierVisibleState());
    EXPECT_TRUE(Visible(MagnifierOf(first.Get()).Get()));

    tab->ActivateView(second.Get());
    Pump();
    EXPECT_FALSE(Visible(MagnifierOf(first.Get()).Get()));
    EXPECT_TRUE(Visible(MagnifierOf(second.Get()).Get()));
    EXPECT_TRUE(button->isChecked());

    // Another caller hides it: the button follows.
    MagnifierOf(second.Get())->SetVisible(false);
    Pump();
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(plugin->MagnifierVisibleState());
}

TEST_F(LoupePanel, EveryViewOfTheTabGetsAMagnifierAndAViewThatTheLayoutHidesShowsNone)
{
    // Four views in a one-view layout: the views beyond the layout's cells
    // get hidden magnifiers as well.
    qvl::Ref<vk::IViewTab7> tab = wiring.AddTab(4);
    ASSERT_EQ(tab->SetViewLayoutType(1), 0);
    ASSERT_EQ(tab->GetViewsCount(), 4);
    wiring.area->ActivateTab(tab.Get());
    Pump();
    EXPECT_EQ(manager->MagnifierCount(), 4u);

    // A view beyond the cells whose magnifier another caller showed: the
    // next view activation hides it, so a larger layout does not bring it
    // back beside the active view's.
    ToolsWiring::TabWidget(tab.Get())->show();
    qvl::Ref<qvl::IObject> first = ToolsWiring::View(tab.Get(), 0);
    qvl::Ref<qvl::IObject> last = ToolsWiring::View(tab.Get(), 3);
    ASSERT_EQ(MagnifierOf(last.Get())->SetVisible(true), 0);
    qvl::Ref<vk::IViewTab7> other = wiring.AddTab(1);
    wiring.area->ActivateTab(other.Get());
    Pump();
    wiring.area->ActivateTab(tab.Get());
    Pump();
    ASSERT_EQ(tab->SetViewLayoutType(4), 0);
    Pump();
    EXPECT_FALSE(Visible(MagnifierOf(last.Get()).Get()));

    // Closing the tab drops the magnifiers of all its views.
    const size_t before = manager->MagnifierCount();
    wiring.area->RemoveTab(tab.Get());
    tab.Reset();
    Pump();
    EXPECT_EQ(manager->MagnifierCount(), before - 4);
}

TEST_F(LoupePanel, TheCrossMarksTheMagnifiedPointInTheMagnifiersPassesOnly)
{
    qvl::Ref<vk::IViewTab7> tab = wiring.AddTab(1);
    Pump();
    qvl::Ref<qvl::IObject> view = ToolsWiring::View(tab.Get(), 0);
    tab->ActivateView(view.Get());
    Pump();
    ASSERT_NE(plugin->CurrentMagnifier(), nullptr);
    auto internal = qvl::QueryRef<vk::IInternalMagnifierView>(plugin->CurrentMagnifier());

    // A magnifier's pass at scale 2, shifted by (3, -4).
    qvl::Ref<CMagnifierViewContext> context(new CMagnifierViewContext(internal.Get()));
    const float shift[2] = {3.0f, -4.0f};
    context->SetScale(2.0f);
    context->SetCanvasShift(shift);
    context->SetViewport(vk::RectF{0, 0, 200, 100});
    CRendererDouble renderer;
    ASSERT_EQ(plugin->Draw(&renderer, context.Get()), 0);
    const std::vector<float> cross{-8, 4, 2, 4, -3, -1, -3, 9};
    EXPECT_EQ(renderer.lines, cross);
    EXPECT_FLOAT_EQ(renderer.lastAlpha, 0.75f);
    EXPECT_EQ(plugin->Draw(nullptr, context.Get()), -7);

    // A pass that is not a magnifier's draws nothing.
    qvl::Ref<CMagnifierViewContext> other(new CMagnifierViewContext(nullptr));
    CRendererDouble untouched;
    EXPECT_EQ(plugin->Draw(&untouched, other.Get()), 0);
    EXPECT_TRUE(untouched.lines.empty());
    EXPECT_EQ(plugin->OnMouseWheel(0, 120, context.Get()), -11);

    // The overlay's "Updated" is raised only on request, to its subscribers.
    qvl::Ref<shelltest::CEventLog> log(new shelltest::CEventLog);
    plugin->Updated(log.Get(), 0, true);
    plugin->FireUpdated(nullptr);
    plugin->Updated(log.Get(), 0, false);
    EXPECT_EQ(log->Count("Updated"), 1);
}

TEST_F(LoupePanel, ClosingATabDropsTheMagnifiersOfItsViewsAndNothingElse)
{
    qvl::Ref<vk::IViewTab7> first = wiring.AddTab(2);
    qvl::Ref<vk::IViewTab7> second = wiring.AddTab(1);
    wiring.area->ActivateTab(first.Get());
    Pump();
    wiring.area->ActivateTab(second.Get());
    Pump();
    // Every view of the tabs, also those beyond the layouts' cells.
    ASSERT_EQ(manager->MagnifierCount(), size_t(first->GetViewsCount() + second->GetViewsCount()));
    wiring.area->RemoveTab(first.Get());
    first.Reset();
    Pump();
    EXPECT_EQ(manager->MagnifierCount(), 1u);

    // A view that cannot be had any more goes to the manager as null, which
    // it refuses; the views that can be had lose their magnifiers.
    qvl::Ref<CClosingTab> closing(new CClosingTab);
    qvl::Ref<qvl::IObject> kept = ToolsWiring::View(second.Get(), 0);
    closing->remaining = kept.Get();
    testing::internal::CaptureStdout();
    wiring.area->Events().Fire(vk::IViewTabsArea::IID(), "TabRemoved",
                               static_cast<vk::IViewTabsArea8*>(wiring.area.Get()),
                               static_cast<vk::IViewTab*>(closing.Get()));
    Pump();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(manager->MagnifierCount(), 0u);
    EXPECT_NE(printed.find("QVL_RETURN_EPOINTER_IF_NULL: ["), std::string::npos) << printed;
    EXPECT_NE(printed.find("LoupeManager/GenericLoupeManager.cpp"), std::string::npos) << printed;

    // The plug-in's own check lines name its source as "Src/LoupePanel".
    testing::internal::CaptureStdout();
    wiring.area->Events().Fire(vk::IViewTabsArea::IID(), "TabRemoved",
                               static_cast<vk::IViewTabsArea8*>(wiring.area.Get()), nullptr);
    Pump();
    const std::string own = testing::internal::GetCapturedStdout();
    EXPECT_EQ(own.rfind("QVL_ASSERT_AND_RETURN_IF_NULL: [Src/LoupePanel:", 0), 0u) << own;
}

TEST_F(LoupePanel, TheButtonComesWithTheFirstTabAndFollowsTwoPressesOfM)
{
    // Initialised before any tab: no button yet.
    EXPECT_EQ(Button(), nullptr);
    qvl::Ref<vk::IViewTab7> tab = wiring.AddTab(1);
    ToolsWiring::TabWidget(tab.Get())->show();
    Pump();
    QToolButton* button = Button();
    ASSERT_NE(button, nullptr);

    // The area announces that no view is active: there is no current
    // magnifier, so the button toggles alone, with the precondition's line.
    wiring.area->EmitViewActivated(nullptr);
    Pump();
    ASSERT_EQ(plugin->CurrentMagnifier(), nullptr);
    testing::internal::CaptureStdout();
    button->click();
    Pump();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("QVL_CHECK_PRECOND: [Src/LoupePanel:", 0), 0u) << printed;
    EXPECT_TRUE(button->isChecked());
    EXPECT_FALSE(plugin->MagnifierVisibleState());
    // The next view activation sets the button back to its magnifier.
    qvl::Ref<qvl::IObject> view = ToolsWiring::View(tab.Get(), 0);
    wiring.area->EmitViewActivated(view.Get());
    Pump();
    EXPECT_FALSE(button->isChecked());

    button->click();
    Pump();
    EXPECT_TRUE(Visible(MagnifierOf(view.Get()).Get()));
    EXPECT_TRUE(button->isChecked());
    button->click();
    Pump();
    EXPECT_FALSE(Visible(MagnifierOf(view.Get()).Get()));
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(plugin->MagnifierVisibleState());
}

TEST_F(LoupePanel, TheButtonMovesWithTheTabAndAViewActivatedTwiceHoldsOneOverlay)
{
    qvl::Ref<vk::IViewTab7> first = wiring.AddTab(1);
    ToolsWiring::TabWidget(first.Get())->show();
    Pump();
    qvl::Ref<qvl::IObject> firstView = ToolsWiring::View(first.Get(), 0);
    first->ActivateView(firstView.Get());
    Pump();
    Button()->click();
    Pump();
    ASSERT_TRUE(plugin->MagnifierVisibleState());

    // Another tab: the first tab's button goes, the new one follows the
    // magnifier of the new tab's active view, and the state is that view's.
    QPointer<QToolButton> firstButton = Button();
    qvl::Ref<vk::IViewTab7> second = wiring.AddTab(1);
    ToolsWiring::TabWidget(second.Get())->show();
    Pump();
    EXPECT_TRUE(firstButton.isNull());
    ASSERT_NE(Button(), nullptr);
    qvl::Ref<qvl::IObject> secondView = ToolsWiring::View(second.Get(), 0);
    const bool shown = Visible(MagnifierOf(secondView.Get()).Get());
    EXPECT_EQ(Button()->isChecked(), shown);
    EXPECT_EQ(plugin->MagnifierVisibleState(), shown);
    wiring.area->ActivateTab(first.Get());
    Pump();
    EXPECT_EQ(plugin->MagnifierVisibleState(), Visible(MagnifierOf(firstView.Get()).Get()));

    // The same view activated twice holds the toggle's overlay once.
    first->ActivateView(firstView.Get());
    wiring.area->EmitViewActivated(firstView.Get());
    Pump();
    qvl::Ref<qvl::ICollection> overlays;
    qvl::QueryRef<vk::IDataView8>(firstView.Get())->GetOverlays(overlays.OutParam());
    int held = 0;
    for (int i = 0; overlays && i < overlays->GetCount(); ++i)
        held += qvl::SameObject(overlays->GetItemRef<qvl::IObject>(i).Get(), static_cast<vk::IOverlay*>(plugin.Get()));
    EXPECT_EQ(held, 1);
}

// The tab area announces a newly active tab's view before the tab: each tab
// still keeps its own state, read from its own magnifiers, both ways.
TEST_F(LoupePanel, EachTabKeepsItsOwnStateWhenTheActiveTabChanges)
{
    qvl::Ref<vk::IViewTab7> first = wiring.AddTab(1);
    ToolsWiring::TabWidget(first.Get())->show();
    Pump();
    qvl::Ref<qvl::IObject> firstView = ToolsWiring::View(first.Get(), 0);
    Button()->click();
    Pump();
    ASSERT_TRUE(plugin->MagnifierVisibleState());

    qvl::Ref<vk::IViewTab7> second = wiring.AddTab(1);
    ToolsWiring::TabWidget(second.Get())->show();
    Pump();
    qvl::Ref<qvl::IObject> secondView = ToolsWiring::View(second.Get(), 0);
    EXPECT_FALSE(plugin->MagnifierVisibleState());
    EXPECT_FALSE(Visible(MagnifierOf(secondView.Get()).Get()));
    ASSERT_NE(Button(), nullptr);
    EXPECT_FALSE(Button()->isChecked());

    // Off in the first tab, on in the second: back in the first, it is off.
    wiring.area->ActivateTab(first.Get());
    Pump();
    Button()->click();
    Pump();
    ASSERT_FALSE(plugin->MagnifierVisibleState());
    wiring.area->ActivateTab(second.Get());
    Pump();
    Button()->click();
    Pump();
    ASSERT_TRUE(plugin->MagnifierVisibleState());
    wiring.area->ActivateTab(first.Get());
    Pump();
    EXPECT_FALSE(plugin->MagnifierVisibleState());
    EXPECT_FALSE(Visible(MagnifierOf(firstView.Get()).Get()));
    EXPECT_FALSE(Button()->isChecked());
}

TEST_F(LoupePanel, TheMagnifiedPointFollowsEveryMouseEventButADragStart)
{
    qvl::Ref<vk::IViewTab7> tab = wiring.AddTab(1);
    Pump();
    qvl::Ref<qvl::IObject> view = ToolsWiring::View(tab.Get(), 0);
    tab->ActivateView(view.Get());
    Pump();
    auto internal = qvl::QueryRef<vk::IInternalMagnifierView>(plugin->CurrentMagnifier());
    ASSERT_TRUE(internal);
    qvl::Ref<CMagnifierViewContext> context(new CMagnifierViewContext(nullptr));
    const float shift[2] = {3.0f, -4.0f};
    context->SetCanvasShift(shift);
    context->SetViewport(vk::RectF{0, 0, 200, 100});
    auto shiftNow = [&] {
        std::vector<float> xy(2);
        internal->GetMagnifierShift(xy.data());
        return xy;
    };
    const float start[2] = {7.0f, 8.0f};
    internal->SetMagnifierShift(start);
    toolstest::CViewInput dragStart(view.Get(), 5, vk::BUTTON_LEFT, 150, 20);
    EXPECT_EQ(plugin->OnMouseEvent(dragStart.Mouse(), context.Get()), 0);
    EXPECT_EQ(shiftNow(), (std::vector<float>{7.0f, 8.0f}));
    for (int kind : {1, 2, 4, 6, 8}) {
        toolstest::CViewInput input(view.Get(), kind, vk::BUTTON_LEFT, 150 + kind, 20);
        EXPECT_EQ(plugin->OnMouseEvent(input.Mouse(), context.Get()), 0) << kind;
        float canvas[2] = {0.0f, 0.0f};
        context->ScreenToCanvas(vk::PointF{150.0f + kind, 20.0f}, canvas);
        EXPECT_EQ(shiftNow(), (std::vector<float>{canvas[0] + shift[0], canvas[1] + shift[1]})) << kind;
        EXPECT_FALSE(input.handled) << "the event goes on to the layers";
    }
    // The views never hand a null event; one would have been read through.
    EXPECT_EQ(plugin->OnMouseEvent(nullptr, context.Get()), qvl::STATUS_PRECONDITION);
}

// The icon is there before the plug-in's object is made and goes only after
// the object and the export table have gone.
TEST(LoupePanelLibrary, RegistersItsIconBeforeItsObjectAndUnregistersItAfter)
{
    const toolstest::PluginLifeLines lines =
        toolstest::LoadAndUnload(QVL_PLUGIN_DIR, "LoupePanel.qvllib", [](void* handle) {
            toolstest::ExpectOneObjectPerExport(handle, {"com.velquor.vk.CLoupePanelPlugin/1.0"},
                                                "com.velquor.vk.client.IGUIPlugin/1.0");
        });
    ASSERT_TRUE(lines.loaded) << dlerror();
    EXPECT_EQ(lines.load, "resources registered 3\nPlugDLL created\n");
    EXPECT_EQ(lines.unload, "PlugDLL deleted\nresources unregistered 3\n");
}

}  // namespace
