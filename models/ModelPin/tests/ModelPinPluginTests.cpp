// The model locker plug-in on a real tab area: it follows the active tab and
// view, chooses the leading model layer, and runs the pass when the tab is
// locked, when the leader turns and when the current view gains a layer.
#include "ModelPin.h"

#include "LockedTabRig.h"

#include <ClipSourceWiring.h>
#include <MetadataMovies.h>
#include <vk/client/IVideoDataViewLayer.h>

namespace {

using namespace modelpintest;

class ModelPinTest : public LockedTabTest {
protected:
    void SetUp() override
    {
        LockedTabTest::SetUp();
        CViewTabsArea* tabs = area.Get();
        wiring.host->viewTabsArea = [tabs](vk::IViewTabsArea** out) {
            *out = Ref<vk::IViewTabsArea>(static_cast<vk::IViewTabsArea*>(tabs)).Detach();
            return 0;
        };
        CModelPin::GetInstance(&pin);
        pin->SetImport(
            "DataViewsGUI",
            Ref<shelltest::CProxy>(new shelltest::CProxy(static_cast<vk::IDataViewsGUI*>(lock.Get()))).Get());
        ASSERT_EQ(0, pin->Initialize(static_cast<vk::IApplication*>(wiring.host.Get())));
    }
    void TearDown() override
    {
        pin->OnShutdown();
        pin->ReleaseImports();
        LockedTabTest::TearDown();
    }

    // Makes the tab and its view the active ones again, as the operator does.
    void Activate(int viewIndex)
    {
        Ref<vk::IDataView> other;
        CViewTab::CreateEmptyView(&other);
        area->AddTab(other.Get());
        area->ActivateTab(tab.Get());
        tab->ActivateView(View((viewIndex + 1) % 4));
        tab->ActivateView(View(viewIndex));
        Deliver();
    }

    bool SameTurn(vk::I3DModelDataViewLayer7* a, vk::I3DModelDataViewLayer7* b)
    {
        const osg::Matrixd ma = MainCamera(a), mb = MainCamera(b);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                if (std::abs(ma(row, column) - mb(row, column)) > 1e-9)
                    return false;
        return true;
    }

    Ref<CModelPin> pin;
};

TEST_F(ModelPinTest, ALockedTabTurnsWithTheLeaderAndUnlockingStopsIt)
{
    Ref<vk::I3DModelDataViewLayer7> leader = AddModelLayer(0), follower = AddModelLayer(2);
    Ref<clipmodelbind::CMultiLayerTrackballController> turn = Trackball({leader});
    Trackball({follower});
    turn->ViewLeft();
    Activate(0);
    EXPECT_EQ(leader.Get(), pin->LeadingLayer());
    EXPECT_EQ(tab.Get(), pin->CurrentTab());
    EXPECT_FALSE(SameTurn(leader.Get(), follower.Get()));

    // Locking runs one pass at once.
    ASSERT_EQ(0, lock->SetViewLockState(tab.Get(), true));
    EXPECT_TRUE(pin->Locked());
    EXPECT_TRUE(SameTurn(leader.Get(), follower.Get()));

    // The leader's turns reach the other views through the event loop.
    turn->ViewTop();
    Deliver();
    EXPECT_TRUE(SameTurn(leader.Get(), follower.Get()));

    ASSERT_EQ(0, lock->SetViewLockState(tab.Get(), false));
    const osg::Matrixd kept = MainCamera(follower.Get());
    turn->ViewFront();
    Deliver();
    EXPECT_EQ(kept, MainCamera(follower.Get()));
    EXPECT_FALSE(SameTurn(leader.Get(), follower.Get()));
}

TEST_F(ModelPinTest, TheFirstVisibleModelLayerLeads)
{
    Ref<vk::I3DModelDataViewLayer7> hiddenFirst = AddModelLayer(0), visibleSecond = AddModelLayer(0);
    View(0)->SetLayerVisible(qvl::QueryRef<vk::IDataViewLayer>(hiddenFirst.Get()).Get(), false);
    Activate(0);
    EXPECT_EQ(visibleSecond.Get(), pin->LeadingLayer());

    // All hidden: no leader, and locking turns nobody.
    View(0)->SetLayerVisible(qvl::QueryRef<vk::IDataViewLayer>(visibleSecond.Get()).Get(), false);
    Ref<vk::I3DModelDataViewLayer7> follower = AddModelLayer(1);
    Trackball({follower})->ViewBottom();
    Activate(0);
    EXPECT_EQ(nullptr, pin->LeadingLayer());
    const osg::Matrixd before = MainCamera(follower.Get());
    lock->SetViewLockState(tab.Get(), true);
    EXPECT_EQ(before, MainCamera(follower.Get()));
}

TEST_F(ModelPinTest, ALayerAddedToTheCurrentViewOfALockedTabRunsAPass)
{
    Ref<vk::I3DModelDataViewLayer7> follower = AddModelLayer(3);
    Trackball({follower})->ViewRight();
    Activate(0);
    lock->SetViewLockState(tab.Get(), true);
    EXPECT_EQ(nullptr, pin->LeadingLayer());

    Ref<vk::I3DModelDataViewLayer7> leader = AddModelLayer(0);
    Trackball({leader})->ViewBack();
    EXPECT_FALSE(SameTurn(leader.Get(), follower.Get()));
    Deliver();
    EXPECT_EQ(leader.Get(), pin->LeadingLayer());
    EXPECT_TRUE(SameTurn(leader.Get(), follower.Get()));
}

// A movie in the view drives its models by the recorded motion: wherever it
// lies in the layer order, the view has no leading model layer.
TEST_F(ModelPinTest, AViewHoldingAMovieHasNoLeader)
{
    cliptest::Wire();
    const std::string movie = testing_support::MakeMetadataMovie((folder.Path() / "stone.mp4").string());
    Ref<vk::CVideoDataLoader> loader;
    vk::CVideoDataLoader::GetInstance(&loader);
    Ref<vk::IData> video;
    ASSERT_EQ(0, loader->LoadData(movie.c_str(), video.OutParam()));

    Ref<vk::I3DModelDataViewLayer7> follower = AddModelLayer(1);
    Trackball({follower})->ViewRight();
    for (bool movieFirst : {true, false}) {
        SCOPED_TRACE(movieFirst ? "movie below the model" : "movie above the model");
        Ref<qvl::ICollection> old;
        View(0)->GetLayers(old.OutParam());
        while (old->GetCount() > 0) {
            View(0)->RemoveLayer(old->GetItemRef<vk::IDataViewLayer>(0).Get());
            View(0)->GetLayers(old.OutParam());
        }
        Ref<vk::IDataViewLayer> videoLayer;
        Ref<CDataViewLayerFactory> factory(new CDataViewLayerFactory());
        ASSERT_EQ(0, factory->CreateLayer(video.Get(), videoLayer.OutParam()));
        ASSERT_TRUE(qvl::QueryRef<vk::IVideoDataViewLayer>(videoLayer.Get()));
        if (movieFirst)
            View(0)->AddLayer(videoLayer.Get());
        Ref<vk::I3DModelDataViewLayer7> model = AddModelLayer(0);
        if (!movieFirst)
            View(0)->AddLayer(videoLayer.Get());
        Ref<clipmodelbind::CMultiLayerTrackballController> turn = Trackball({model});
        turn->ViewLeft();
        Activate(0);
        EXPECT_EQ(nullptr, pin->LeadingLayer());
        const osg::Matrixd before = MainCamera(follower.Get());
        lock->SetViewLockState(tab.Get(), true);
        turn->ViewTop();
        Deliver();
        EXPECT_EQ(before, MainCamera(follower.Get()));
        lock->SetViewLockState(tab.Get(), false);
    }
}

// What the tab area announces without a tab or a view: no tab clears the
// lock flag, something that is no tab forgets the tab but keeps the flag, no
// view keeps the leading model layer.
TEST_F(ModelPinTest, AnnouncementsWithoutATabOrAView)
{
    Ref<vk::I3DModelDataViewLayer7> leader = AddModelLayer(0);
    Activate(0);
    lock->SetViewLockState(tab.Get(), true);
    ASSERT_TRUE(pin->Locked());

    qvl::NotifyData nothing{nullptr, nullptr, "TabActivated", nullptr, 0};
    pin->OnTabActivated(nothing);
    EXPECT_FALSE(pin->Locked());
    EXPECT_EQ(tab.Get(), pin->CurrentTab());

    Activate(0);
    EXPECT_TRUE(pin->Locked());
    qvl::NotifyData notATab{nullptr, nullptr, "TabActivated", qvl::QueryRef<qvl::IObject>(View(0)).Get(), 0};
    pin->OnTabActivated(notATab);
    EXPECT_EQ(nullptr, pin->CurrentTab());
    EXPECT_TRUE(pin->Locked());

    qvl::NotifyData noView{nullptr, nullptr, "ViewActivated", nullptr, 0};
    pin->OnViewActivated(noView);
    EXPECT_EQ(leader.Get(), pin->LeadingLayer());
}

TEST_F(ModelPinTest, AfterShutdownNoEventReachesThePlugin)
{
    Ref<vk::I3DModelDataViewLayer7> leader = AddModelLayer(0), follower = AddModelLayer(1);
    Ref<clipmodelbind::CMultiLayerTrackballController> turn = Trackball({leader});
    Trackball({follower})->ViewLeft();
    Activate(0);
    pin->OnShutdown();
    const osg::Matrixd before = MainCamera(follower.Get());
    lock->SetViewLockState(tab.Get(), true);
    turn->ViewTop();
    Deliver();
    EXPECT_EQ(before, MainCamera(follower.Get()));
    EXPECT_EQ(nullptr, pin->LeadingLayer());
}

}  // namespace
