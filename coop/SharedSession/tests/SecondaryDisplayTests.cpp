// The secondary display: a view shown there, outside every tab, has no slot
// of a room, yet its own state changes and those of its layers are committed
// while it is shown, the layers followed as they come and go; before, after
// the display stops and once the plug-in is uninitialised they are not.
#include "RealViews.h"
#include "SecondaryDisplay.h"

#include <DataTestDoubles.h>

#include <gtest/gtest.h>

using namespace coop;
using qvl::Ref;
using sstest::CCoopLayer;
using sstest::CTestSecondaryDisplay;
using sstest::PluginStation;
using sstest::RealViews;

namespace {

// True when a change of the view's scale, which the view raises and leaves
// to be committed, was committed.
bool ScaleCommitted(CDataView* view, float scale)
{
    Ref<vk::IDataViewState> state;
    view->GetState(state.OutParam());
    qvl::QueryRef<vk::IDataViewState1>(state.Get())->SetScale(scale);
    view->PublishState(qvl::QueryRef<qvl::ISerializable>(state.Get()).Get());
    float now = 0.0f;
    view->GetScale(&now);
    return now == scale;
}

}  // namespace

TEST(SecondaryDisplay, TheShownViewAndItsLayersCommitTheirChangesWithoutSlotsWhileShown)
{
    PluginStation station;
    RealViews views(station);
    Ref<CSharedSession>& session = station.session;
    // A tab of the application, whose listeners the display leaves alone.
    Ref<CDataView> tabView = RealViews::ViewWithLayer();
    RealViews::AddTab(station.wiring, tabView.Get());

    // The view is bound when the display says it has started, not before.
    Ref<CTestSecondaryDisplay> display(new CTestSecondaryDisplay);
    Ref<CDataView> view(new CDataView());
    // Layers without data have no state to share, on the display as in a
    // tab.
    Ref<datatest::CTestData> stoneA = datatest::Item("a"), stoneB = datatest::Item("b");
    Ref<CCoopLayer> a(new CCoopLayer("a", stoneA->Data())), b(new CCoopLayer("b", stoneB->Data()));
    Ref<CCoopLayer> bare(new CCoopLayer("bare"));
    ASSERT_EQ(view->AddLayer(bare->AsLayer()), 0);
    ASSERT_EQ(view->AddLayer(a->AsLayer()), 0);
    display->shown = static_cast<vk::IInternalDataView*>(view.Get());
    qvltest::SetImport(session.Get(), "SecondaryDisplay", static_cast<vk::ISecondaryDisplay*>(display.Get()));
    ASSERT_TRUE(station.Initialize());
    const size_t ofTabs = session->CooperableListenersCount();
    EXPECT_EQ(session->SecondaryListenersCount(), 0u);
    ASSERT_FALSE(ScaleCommitted(view.Get(), 1.5f)) << "nobody commits before the display has started";
    display->Show(static_cast<vk::IInternalDataView*>(view.Get()));
    EXPECT_EQ(session->SecondaryListenersCount(), 3u);
    EXPECT_TRUE(ScaleCommitted(view.Get(), 2.0f));
    EXPECT_TRUE(a->Change("a1"));
    EXPECT_FALSE(bare->Change("bare1"));
    ASSERT_EQ(view->RemoveLayer(bare->AsLayer()), 0);

    // Layers follow as they come and go; nothing of it is a slot of a tab.
    ASSERT_EQ(view->AddLayer(b->AsLayer()), 0);
    EXPECT_TRUE(b->Change("b1"));
    ASSERT_EQ(view->RemoveLayer(a->AsLayer()), 0);
    EXPECT_FALSE(a->Change("a2"));
    EXPECT_EQ(session->SecondaryListenersCount(), 2u);
    EXPECT_EQ(session->CooperableListenersCount(), ofTabs);

    // Stopped, or showing no view: nothing is committed.
    display->Stop();
    EXPECT_EQ(session->SecondaryListenersCount(), 0u);
    EXPECT_FALSE(ScaleCommitted(view.Get(), 3.0f));
    EXPECT_FALSE(b->Change("b2"));
    display->Show(nullptr);
    EXPECT_EQ(session->SecondaryListenersCount(), 0u);

    // Another view shown, then the plug-in uninitialised: unbound.
    Ref<CDataView> other(new CDataView());
    ASSERT_EQ(other->AddLayer(b->AsLayer()), 0);
    display->Show(static_cast<vk::IInternalDataView*>(other.Get()));
    EXPECT_TRUE(b->Change("b3"));
    EXPECT_FALSE(ScaleCommitted(view.Get(), 3.5f));
    ASSERT_EQ(session->Uninitialize(), 0);
    EXPECT_FALSE(b->Change("b4"));
    display->Show(static_cast<vk::IInternalDataView*>(view.Get()));
    EXPECT_FALSE(ScaleCommitted(view.Get(), 4.0f));
}
