// The plug-in on a real view tab: its Zoom and Pan tool bar, and locking the
// tab's views (the lock flag and lock object in the tab's user data, the
// change event, copying scale and canvas shift from the active view, and
// exchangeable synchronisers).
#include "TabsWiring.h"

#include "DataViewPlugin.h"
#include "StandartLockSynchronizer.h"
#include "ViewLocker.h"

#include "ZoomPanToolbarWidget.h"
#include "tabs/ViewTabsArea.h"

#include <HostDouble.h>
#include <LayerSelection.h>
#include <StorageHosts.h>

#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tabstest;

namespace {

// Counts its calls and copies nothing.
class CCountingSynchronizer : public vk::ILockViewSynchronizer, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CCountingSynchronizer)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::ILockViewSynchronizer>(vk::ILockViewSynchronizer::IID(), this),
                                    qvl::QueryPart<vk::ILockViewSynchronizer>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::ILockViewSynchronizer>(qvl::IObjectBase::IID(), this)});
    }
    int Synchronize(qvl::IObject*, vk::IViewTab*) override
    {
        ++calls;
        return 0;
    }
    int calls = 0;
};

class TabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDataViewPlugin::GetInstance(&plugin);
        plugin->SetImport(
            "VariantFactory",
            qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(qvl::VariantFactory::Instance().Get())).Get());
        plugin->ViewsLockStateChanged(events.Get(), 0, true);
        views.emplace_back(new CTestView);
        ASSERT_EQ(area->AddTab(views.back()->View()), 0);
        area->GetTab(0, tab.OutParam());
        // Four views: the first and three made by the tab.
        qvl::QueryRef<vk::IViewTab3>(tab.Get())->SetViewLayoutType(2);
        ASSERT_EQ(tab->GetViewsCount(), 4);
        for (int i = 0; i < 4; ++i)
            At(i)->scale = 1.0f + i;
        tab->ActivateView(At(0)->View());
    }
    void TearDown() override
    {
        plugin->ViewsLockStateChanged(events.Get(), 0, false);
        plugin->ReleaseImports();
        area->RemoveAllTabs();
    }
    CTestView* At(int index)
    {
        qvl::Ref<qvl::IObject> view;
        tab->GetView(index, view.OutParam());
        return static_cast<CTestView*>(qvl::QueryRef<vk::IInternalDataView>(view.Get()).Get());
    }
    static void Deliver()
    {
        for (int i = 0; i < 3; ++i) {
            qvl::PumpNotificationMessages();
            QCoreApplication::processEvents();
        }
    }
    bool Locked()
    {
        bool locked = true;
        EXPECT_EQ(plugin->GetViewLockState(tab.Get(), &locked), 0);
        return locked;
    }

    TabsWiring wiring;
    qvl::Ref<CViewTabsArea> area{new CViewTabsArea};
    qvl::Ref<CEventLog> events{new CEventLog};
    std::vector<qvl::Ref<CTestView>> views;
    qvl::Ref<vk::IViewTab> tab;
    qvl::Ref<CDataViewPlugin> plugin;
};

TEST_F(TabTest, LockingCopiesTheActiveViewsScaleAndShiftAtOnce)
{
    EXPECT_FALSE(Locked());
    qvl::Ref<qvl::IUserDataContainer> data = qvl::QueryRef<qvl::IUserDataContainer>(tab.Get());
    EXPECT_TRUE(data->GetUserDataRef<qvl::IObject>(CViewLocker::LockerKey().c_str()));

    At(0)->shift[0] = 4.0f;
    At(0)->shift[1] = -2.0f;
    ASSERT_EQ(plugin->SetViewLockState(tab.Get(), true), 0);
    EXPECT_TRUE(Locked());
    for (int i = 1; i < 4; ++i) {
        EXPECT_FLOAT_EQ(At(i)->scale, 1.0f) << i;
        EXPECT_FLOAT_EQ(At(i)->shift[0], 4.0f) << i;
        EXPECT_FLOAT_EQ(At(i)->shift[1], -2.0f) << i;
    }
    EXPECT_EQ(events->Count("ViewsLockStateChanged"), 1);
    // The same state again raises nothing.
    EXPECT_EQ(plugin->SetViewLockState(tab.Get(), true), 0);
    EXPECT_EQ(events->Count("ViewsLockStateChanged"), 1);
}

TEST_F(TabTest, ALockedTabFollowsTheActiveViewAndOnlyIt)
{
    plugin->SetViewLockState(tab.Get(), true);
    // A zoom of the active view reaches the others through the message loop.
    At(0)->scale = 6.0f;
    At(0)->Fire(vk::IDataView2::IID(), "ScaleChanged", nullptr);
    EXPECT_FLOAT_EQ(At(1)->scale, 1.0f);
    Deliver();
    EXPECT_FLOAT_EQ(At(1)->scale, 6.0f);
    EXPECT_FLOAT_EQ(At(3)->scale, 6.0f);

    // A zoom of another view changes nothing.
    At(2)->scale = 9.0f;
    At(2)->Fire(vk::IDataView2::IID(), "ScaleChanged", nullptr);
    Deliver();
    EXPECT_FLOAT_EQ(At(1)->scale, 6.0f);

    // Another active view becomes the source at once.
    tab->ActivateView(At(2)->View());
    EXPECT_FLOAT_EQ(At(0)->scale, 9.0f);
    EXPECT_FLOAT_EQ(At(1)->scale, 9.0f);

    // Unlocked, nothing is copied any more.
    plugin->SetViewLockState(tab.Get(), false);
    EXPECT_EQ(events->Count("ViewsLockStateChanged"), 2);
    At(2)->scale = 2.5f;
    At(2)->Fire(vk::IDataView2::IID(), "CanvasShiftChanged", nullptr);
    Deliver();
    EXPECT_FLOAT_EQ(At(0)->scale, 9.0f);
}

TEST_F(TabTest, ASynchroniserReplacesTheCopyingAndNullRestoresIt)
{
    qvl::Ref<CCountingSynchronizer> counting(new CCountingSynchronizer);
    ASSERT_EQ(plugin->SetLockSynchronizer(tab.Get(), counting.Get()), 0);
    plugin->SetViewLockState(tab.Get(), true);
    EXPECT_EQ(counting->calls, 1);
    EXPECT_FLOAT_EQ(At(1)->scale, 2.0f);

    ASSERT_EQ(plugin->SetLockSynchronizer(tab.Get(), nullptr), 0);
    At(0)->Fire(vk::IDataView2::IID(), "ScaleChanged", nullptr);
    Deliver();
    EXPECT_EQ(counting->calls, 1);
    EXPECT_FLOAT_EQ(At(1)->scale, 1.0f);
}

// Initialised on the tabs area, the plug-in follows its events: a tab
// activated twice gives each view the overlay once, and a selected layer's
// data becomes the data servers' selection, which a message without a sender
// or without a layer clears.
TEST_F(TabTest, InitializedItFollowsTheTabsAreaAndTheLayerSelection)
{
    qvl::Ref<shelltest::CHostDouble> host(new shelltest::CHostDouble);
    host->viewTabsArea = [this](vk::IViewTabsArea** out) {
        *out = qvl::Ref<vk::IViewTabsArea>(static_cast<vk::IViewTabsArea9*>(area.Get())).Detach();
        return 0;
    };
    qvl::Ref<CStorageHosts> hosts(new CStorageHosts);
    plugin->SetImport("Application", qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(host.Get())).Get());
    plugin->SetImport(
        "StorageHosts",
        qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(static_cast<vk::IStorageHosts4*>(hosts.Get()))).Get());
    ASSERT_EQ(plugin->Initialize(), 0);

    for (int i = 0; i < 2; ++i) {
        area->EmitTabActivated(tab.Get());
        Deliver();
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(At(i)->overlays.size(), 1u) << i;
    EXPECT_NE(plugin->ZoomPanToolbar(), nullptr);

    qvl::Ref<datatest::CTestData> gem = datatest::Item("gem");
    qvl::Ref<tabstest::CTestLayer> layer(new tabstest::CTestLayer("gem", gem->Data()));
    qvl::IObject* view = At(0)->View();
    const auto selected = [&] {
        qvl::Ref<vk::IData> data;
        hosts->GetSelectedData(data.OutParam());
        return data.Get();
    };
    const auto select = [&](qvl::IObject* sender, qvl::IObject* item) {
        area->EmitViewLayerSelected(qvl::Ref<qvl::IObject>(new shelltest::CLayerSelection(sender, item)).Get());
    };
    select(view, static_cast<vk::IDataViewLayer*>(layer.Get()));
    EXPECT_EQ(selected(), gem->Data());
    select(nullptr, static_cast<vk::IDataViewLayer*>(layer.Get()));
    EXPECT_EQ(selected(), nullptr);
    select(view, static_cast<vk::IDataViewLayer*>(layer.Get()));
    select(view, nullptr);
    EXPECT_EQ(selected(), nullptr);
    // A layer without data leaves the selection as it was.
    select(view, static_cast<vk::IDataViewLayer*>(layer.Get()));
    qvl::Ref<tabstest::CTestLayer> empty(new tabstest::CTestLayer("empty"));
    testing::internal::CaptureStdout();
    select(view, static_cast<vk::IDataViewLayer*>(empty.Get()));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("QVL_ASSERT_AND_RETURN_IF_NULL: [Src/DataViewPlugin:"),
              std::string::npos);
    EXPECT_EQ(selected(), gem->Data());

    EXPECT_EQ(plugin->Uninitialize(), 0);
    EXPECT_EQ(plugin->ZoomPanToolbar(), nullptr);
    select(nullptr, nullptr);
    EXPECT_EQ(selected(), gem->Data());
}

// Without a tabs area the plug-in reports it once and stays inert.
TEST_F(TabTest, WithoutATabsAreaInitializeFailsWithOneCheckLine)
{
    qvl::Ref<shelltest::CHostDouble> host(new shelltest::CHostDouble);
    plugin->SetImport("Application", qvl::Ref<shelltest::CProxy>(new shelltest::CProxy(host.Get())).Get());
    QWidget* const toolbar = plugin->ZoomPanToolbar();
    testing::internal::CaptureStdout();
    EXPECT_EQ(plugin->Initialize(), -4);
    const std::string printed = testing::internal::GetCapturedStdout();
    const size_t check = printed.find("QVL_RETURN_EPOINTER_IF_NULL: [Src/DataViewPlugin:");
    ASSERT_NE(check, std::string::npos) << printed;
    EXPECT_EQ(printed.find("QVL_"), check) << printed;
    EXPECT_EQ(printed.find("QVL_", check + 1), std::string::npos) << printed;
    area->EmitTabActivated(tab.Get());
    Deliver();
    EXPECT_EQ(plugin->ZoomPanToolbar(), toolbar);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(At(i)->overlays.empty()) << i;
    EXPECT_EQ(plugin->Uninitialize(), 0);
}

TEST_F(TabTest, ServicesRefuseAMissingTab)
{
    bool locked = false;
    EXPECT_EQ(plugin->SetViewLockState(nullptr, true), -7);
    EXPECT_EQ(plugin->GetViewLockState(nullptr, &locked), -7);
    EXPECT_EQ(plugin->GetViewLockState(tab.Get(), nullptr), -7);
    // The lookup refuses the tab first, then the service reports no lock object.
    testing::internal::CaptureStdout();
    EXPECT_EQ(plugin->SetLockSynchronizer(nullptr, nullptr), -4);
    const std::string printed = testing::internal::GetCapturedStdout();
    const size_t precond = printed.find("QVL_CHECK_PRECOND: [Src/DataViewPlugin:");
    ASSERT_NE(precond, std::string::npos) << printed;
    EXPECT_NE(printed.find("QVL_RETURN_EPOINTER_IF_NULL: [Src/DataViewPlugin:", precond), std::string::npos) << printed;
    qvl::Ref<CStandartLockSynchronizer> standard(new CStandartLockSynchronizer);
    testing::internal::CaptureStdout();
    EXPECT_EQ(standard->Synchronize(nullptr, tab.Get()), -4);
    EXPECT_EQ(standard->Synchronize(At(0)->View(), nullptr), -4);
    EXPECT_EQ(CViewLocker::SetLockState(nullptr, true), -7);
    const std::string lockObjects = testing::internal::GetCapturedStdout();
    EXPECT_EQ(lockObjects.find("QVL_RETURN_EPOINTER_IF_NULL: [Src/CStandartLockSynchronization:"), 0u) << lockObjects;
    EXPECT_NE(lockObjects.find("QVL_CHECK_PRECOND: [Src/CViewLocker:"), std::string::npos) << lockObjects;
    EXPECT_EQ(events->Count("ViewsLockStateChanged"), 0);

    // The lock object lookup refuses a null out pointer with -4 alone.
    testing::internal::CaptureStdout();
    EXPECT_EQ(plugin->GetOrCreateViewLocker(tab.Get(), nullptr), -4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace

namespace {

TEST_F(TabTest, EachActivationOfATabGivesItOneFreshToolbar)
{
    qvl::NotifyData activated{nullptr, nullptr, nullptr, tab.Get(), 0};
    plugin->OnTabActivated(activated);
    QPointer<QWidget> first = plugin->ZoomPanToolbar();
    ASSERT_TRUE(first);
    EXPECT_TRUE(qobject_cast<CZoomPanToolbarWidget*>(first.data()));
    QWidget* tabWidget = nullptr;
    tab->GetWidget(&tabWidget);
    EXPECT_TRUE(tabWidget->isAncestorOf(first));

    plugin->OnTabActivated(activated);
    QPointer<QWidget> second = plugin->ZoomPanToolbar();
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);

    // The lock button shows and sets the tab's lock state.
    auto* lock = second->findChild<QToolButton*>("toolButtonLockViews");
    lock->setChecked(true);
    EXPECT_TRUE(Locked());
    EXPECT_FLOAT_EQ(At(1)->scale, 1.0f);

    qvl::NotifyData none{nullptr, nullptr, nullptr, nullptr, 0};
    plugin->OnTabActivated(none);
    EXPECT_FALSE(second);
    EXPECT_EQ(plugin->ZoomPanToolbar(), nullptr);
}

TEST_F(TabTest, ATabWithoutAnActiveViewGetsItsToolbarWhichReportsTheMissingView)
{
    // The rig's tab cannot record the change in a state, but no view is active.
    tab->ActivateView(nullptr);
    qvl::Ref<qvl::IObject> active;
    tab->GetActiveView(active.OutParam());
    ASSERT_FALSE(active);
    qvl::NotifyData activated{nullptr, nullptr, nullptr, tab.Get(), 0};
    testing::internal::CaptureStdout();
    plugin->OnTabActivated(activated);
    const std::string printed = testing::internal::GetCapturedStdout();
    const size_t line = printed.find("QVL_CHECK_PRECOND: [");
    ASSERT_NE(line, std::string::npos) << printed;
    EXPECT_NE(printed.substr(line, printed.find('\n', line) - line).find("ZoomPanToolbarWidget.cpp:"),
              std::string::npos)
        << printed;
    auto* toolbar = qobject_cast<CZoomPanToolbarWidget*>(plugin->ZoomPanToolbar());
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->PresetsButton()->text(), "10000%");

    // The view comes with the next activation of one.
    tab->ActivateView(At(2)->View());
    qvl::NotifyData view{nullptr, nullptr, nullptr, At(2)->View(), 0};
    plugin->OnViewActivated(view);
    EXPECT_EQ(toolbar->PresetsButton()->text(), "300%");
    qvl::NotifyData none{nullptr, nullptr, nullptr, nullptr, 0};
    plugin->OnViewActivated(none);
}

}  // namespace
