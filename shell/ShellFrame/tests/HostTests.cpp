// What the application host itself does for the views, layers and tabs that
// ask it through the shell core: it makes real data views and layers (through
// the layer factory) and closes data only where no data server holds it.
#include "LayerTestDoubles.h"
#include "TabsWiring.h"

#include "Application.h"

#include "tabs/ViewTabsArea.h"

#include <StorageHostsWiring.h>

#include <vk/client/ICooperable.h>
#include <vk/client/IMeasuredDataViewLayer.h>

#include <qvl/helpers/UserDataContainer.h>

#include <gtest/gtest.h>

namespace {

using qvl::Ref;

class HostTest : public ::testing::Test {
protected:
    Ref<CApplication> app = CApplication::GetInstanceRef();
    tabstest::TabsWiring wiring{static_cast<qvl::IImportsContainer*>(app.Get())};
};

using DataViewTest = HostTest;
using LayerTest = HostTest;

class ViewUtilsWalk : public HostTest {
protected:
    hoststest::Wiring hosts;
    Ref<CViewTabsArea> area{new CViewTabsArea};
    Ref<datatest::CTestData> movie = datatest::Item("movie");

    void SetUp() override
    {
        wiring.Import("ViewTabsArea", static_cast<vk::IViewTabsArea*>(area.Get()));
        wiring.Import("StorageHosts", static_cast<vk::IStorageHosts4*>(hoststest::Hosts().Get()));
        // The host holds the storage hosts from its import step on, as the
        // component manager runs it once the imports are set.
        app->OnImportsLoaded();
    }
    void TearDown() override
    {
        area->RemoveAllTabs();
        wiring.Unset("StorageHosts");
        app->OnImportsLoaded();
    }
};

}  // namespace

TEST_F(DataViewTest, ApplicationMakesViews)
{
    Ref<vk::IApplication3> host = qvl::QueryRef<vk::IApplication3>(static_cast<vk::IApplication8*>(app.Get()));
    ASSERT_TRUE(host);
    Ref<vk::IDataView> view;
    ASSERT_EQ(host->CreateDataView(view.OutParam()), 0);
    EXPECT_TRUE(qvl::QueryRef<vk::IInternalDataView>(view.Get()));
    EXPECT_TRUE(qvl::QueryRef<coop::ICooperable>(view.Get()));
    EXPECT_TRUE(qvl::QueryRef<qvl::IUserDataContainer>(view.Get()));
    EXPECT_EQ(host->CreateDataView(nullptr), qvl::STATUS_NULL_POINTER);
}

TEST_F(LayerTest, HostMakesLayersThroughTheLayerFactory)
{
    // Streams get their own layers; the application host makes layers
    // through the same factory as the layers' own tests use.
    Ref<layertest::CStream> stream(new layertest::CStream);
    Ref<vk::IDataViewLayer> made;
    ASSERT_EQ(0, app->CreateDataViewLayer(static_cast<vk::IData*>(stream.Get()), made.OutParam()));
    EXPECT_TRUE(qvl::QueryRef<vk::IMeasuredDataViewLayer>(made.Get()));
    EXPECT_EQ(-4, app->CreateDataViewLayer(nullptr, made.OutParam()));
}

TEST_F(ViewUtilsWalk, DataThatAServerStillHoldsStaysOpen)
{
    Ref<tabstest::CTestView> view(new tabstest::CTestView);
    view->layers.emplace_back(new tabstest::CTestLayer("a0.0", movie->Data()));
    ASSERT_EQ(area->AddTab(view->View()), 0);
    Ref<vk::IDataServer> generic;
    ASSERT_EQ(hoststest::Hosts()->GetGenericServer(generic.OutParam()), 0);
    ASSERT_EQ(qvl::QueryRef<vk::IGenericDataServer>(generic.Get())->AddData(movie->Data()), 0);

    EXPECT_EQ(app->CloseData(movie->Data()), 0);
    EXPECT_EQ(view->layers.size(), 1u) << "the host checks ownership";
}
