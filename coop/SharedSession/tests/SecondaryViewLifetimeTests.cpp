// The view that the secondary display shows belongs to the display: while the
// plug-in listens to it, the plug-in does not keep it alive. A view that goes
// away while shown leaves nothing dangling behind.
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

TEST(SecondaryDisplay, TheShownViewCanGoAwayWhileThePluginListensToIt)
{
    PluginStation station;
    RealViews views(station);
    Ref<CSharedSession>& session = station.session;
    Ref<CTestSecondaryDisplay> display(new CTestSecondaryDisplay);
    qvltest::SetImport(session.Get(), "SecondaryDisplay", static_cast<vk::ISecondaryDisplay*>(display.Get()));
    ASSERT_TRUE(station.Initialize());

    Ref<datatest::CTestData> stone = datatest::Item("kept");
    Ref<CCoopLayer> layer(new CCoopLayer("kept", stone->Data()));
    qvl::WeakRef<qvl::IObject> gone;
    {
        Ref<CDataView> view(new CDataView());
        ASSERT_EQ(view->AddLayer(layer->AsLayer()), 0);
        display->Show(static_cast<vk::IInternalDataView*>(view.Get()));
        ASSERT_EQ(session->SecondaryListenersCount(), 2u) << "the view and its layer";
        gone = static_cast<vk::IInternalDataView*>(view.Get());
        // The display lets the view go without saying it stopped.
        display->shown.Reset();
    }
    EXPECT_FALSE(gone.Lock()) << "nothing of the plug-in holds the view";
    EXPECT_EQ(session->SecondaryListenersCount(), 1u);
    EXPECT_TRUE(layer->Change("after the view")) << "the layer it showed is followed until the display says more";

    // The display stops and shows another view: all as before.
    display->Stop();
    EXPECT_EQ(session->SecondaryListenersCount(), 0u);
    EXPECT_FALSE(layer->Change("stopped"));
    Ref<CDataView> next(new CDataView());
    display->Show(static_cast<vk::IInternalDataView*>(next.Get()));
    EXPECT_EQ(session->SecondaryListenersCount(), 1u);
    ASSERT_EQ(session->Uninitialize(), 0);
}
