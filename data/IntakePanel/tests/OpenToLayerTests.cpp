// "Open to layer..." for an application that cannot open data in a view by
// itself: the plug-in asks the application's layer factory for the layer and
// adds it to the active view of the real tabs area, a real data view.
#include "DataLoaderPlugin.h"

#include "TabsWiring.h"

#include "tabs/ViewTabsArea.h"

#include <qvl/utils/StringUtils.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tabstest;

namespace {

using qvl::Ref;

// The host double as an application of the generation before views could
// open data themselves: nothing from "IApplication/2.3" on is offered, and
// a new view is only recorded. Told to, it offers every version again.
class CHostWithoutOpenInView : public shelltest::CHostDouble {
public:
    // The flag is read on each call, so a test can set it after SetUp has already given the host
    // to the plug-in. While it is false, the four later interfaces are refused and every other id
    // goes on to the base double.
    int QueryInterface(const char* id, void** out) override
    {
        for (const char* later :
             {vk::IApplication5::IID(), vk::IApplication6::IID(), vk::IApplication7::IID(), vk::IApplication8::IID()})
            if (!offersOpenInView && std::string(id) == later) {
                // The refused caller gets a null pointer along with the status, so no stale value
                // is left in its variable.
                if (out != nullptr)
                    *out = nullptr;
                return qvl::STATUS_NO_INTERFACE;
            }
        return CHostDouble::QueryInterface(id, out);
    }
    // Records the call before answering, so a failing answer still leaves proof that the host was
    // asked. The pointer is kept without a reference and serves only for comparing while the test
    // holds the data.
    int OpenData(vk::IData* data, qvl::IObject*) override
    {
        openedInNewView.push_back(data);
        return openDataResult;
    }
    // Adds no layer to the view: it counts the call and keeps the last arguments, which is why a
    // view's layer count stays unchanged on this path.
    int OpenDataInView(vk::IData* data, vk::IDataView* view) override
    {
        ++openedInView;
        openedInViewData = data;
        openedInViewView = view;
        return openInViewResult;
    }

    bool offersOpenInView = false;
    int openDataResult = 0;
    int openInViewResult = 0;
    std::vector<vk::IData*> openedInNewView;
    int openedInView = 0;
    vk::IData* openedInViewData = nullptr;
    vk::IDataView* openedInViewView = nullptr;
};

// A layer that a real view can select: it takes being attached and detached.
class CAttachableLayer : public CTestLayer {
public:
    using CTestLayer::CTestLayer;
    int OnAttachedToView(qvl::IObject*) override { return 0; }
    int OnDetachedFromView(qvl::IObject*) override { return 0; }
};

Ref<CDataLoaderPlugin> Plugin()
{
    Ref<CDataLoaderPlugin> plugin;
    CDataLoaderPlugin::GetInstance(&plugin);
    return plugin;
}

// The plug-in is never initialised here: it gets only the "Application" import, and the tests call
// OpenLoadedData directly. GoogleTest builds a new fixture for each test, but the cases looped
// over inside one test share its host, area and records and have to reset them.
class OpenToLayer : public ::testing::Test {
protected:
    TabsWiring wiring;
    Ref<CViewTabsArea> area{new CViewTabsArea};
    Ref<CHostWithoutOpenInView> host{new CHostWithoutOpenInView};
    Ref<CDataLoaderPlugin> plugin = Plugin();
    // What the application's layer factory was asked for, and its answer.
    std::vector<vk::IData*> factoryAsked;
    // A negative value makes the factory fail with that value before it creates a layer; otherwise
    // it creates one and answers 0.
    int factoryResult = 0;

    void SetUp() override
    {
        host->createDataView = wiring.host->createDataView;
        // Detach passes the temporary Ref's reference to the caller instead of dropping it at the
        // end of the statement.
        host->viewTabsArea = [this](vk::IViewTabsArea** out) {
            *out = Ref<vk::IViewTabsArea>(area.Get()).Detach();
            return 0;
        };
        host->createDataViewLayer = [this](vk::IData* data, vk::ICommandLineParameters*, vk::IDataViewLayer** out) {
            // Noted before the result is looked at, so failed requests are counted too.
            factoryAsked.push_back(data);
            if (factoryResult < 0)
                return factoryResult;
            Ref<qvl::IString> name;
            data->GetName(name.OutParam());
            *out =
                Ref<vk::IDataViewLayer>(new CAttachableLayer("layer of " + qvl::utils::ToStdString(name.Get()), data))
                    .Detach();
            return 0;
        };
        // The cast only selects the interface pointer to hand over; queries made through it still
        // reach the override above, which refuses versions 5 to 8 by default.
        svctest::SetImport(plugin.Get(), "Application", static_cast<vk::IApplication8*>(host.Get()));
    }
    void TearDown() override
    {
        plugin->ReleaseImports();
        area->RemoveAllTabs();
    }

    // A real data view in a new tab, holding one layer of its own.
    Ref<vk::IDataView2> AddTabWithOneLayer()
    {
        // GoogleTest's ASSERT macros need a function returning void, so this helper uses EXPECT
        // and may return an empty Ref. Callers check the result before using it.
        Ref<vk::IDataView> view;
        EXPECT_EQ(host->CreateDataView(view.OutParam()), 0);
        EXPECT_EQ(area->AddTab(view.Get()), 0);
        Ref<vk::IDataView2> view2 = qvl::QueryRef<vk::IDataView2>(view.Get());
        EXPECT_TRUE(view2);
        if (view2) {
            EXPECT_EQ(view2->AddLayer(Ref<vk::IDataViewLayer>(new CAttachableLayer("first")).Get()), 0);
        }
        return view2;
    }
    static std::string SelectedTitle(vk::IDataView2* view)
    {
        Ref<vk::IDataViewLayer> selected;
        view->GetSelectedLayer(selected.OutParam());
        Ref<qvl::IString> title;
        if (selected)
            selected->GetTitle(title.OutParam());
        return qvl::utils::ToStdString(title.Get());
    }
    static int LayerCount(vk::IDataView2* view)
    {
        // Starts at -1 so that a call that writes nothing cannot pass for a real count.
        int count = -1;
        view->GetLayersCount(&count);
        return count;
    }
};

// The factory's failure comes back unchanged and the data is not opened elsewhere instead: with -9
// the request returns -9, the view keeps its single layer "first" and that layer stays selected.
// With 0 the view has two layers and the new one is selected.
TEST_F(OpenToLayer, TheFactorysLayerJoinsTheActiveViewSelectedOrItsFailureIsReturned)
{
    struct Case {
        const char* name;
        int factoryResult;
        int expectedResult;
        int expectedLayers;
        const char* expectedSelected;
    };
    const Case cases[] = {
        {"factory makes the layer", 0, 0, 2, "layer of second.png"},
        {"factory fails", -9, -9, 1, "first"},
        {"factory has no answer", -2, -2, 1, "first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        factoryAsked.clear();
        factoryResult = c.factoryResult;
        Ref<vk::IDataView2> view = AddTabWithOneLayer();
        ASSERT_TRUE(view);
        ASSERT_EQ(SelectedTitle(view.Get()), "first");
        Ref<datatest::CTestData> data(new datatest::CTestData("second.png", {"/pictures/second.png"}));

        EXPECT_EQ(plugin->OpenLoadedData(data->Data(), true), c.expectedResult);

        EXPECT_EQ(factoryAsked, std::vector<vk::IData*>{data->Data()});
        EXPECT_EQ(LayerCount(view.Get()), c.expectedLayers);
        EXPECT_EQ(SelectedTitle(view.Get()), c.expectedSelected);
        EXPECT_EQ(host->openedInView, 0);
        EXPECT_TRUE(host->openedInNewView.empty());
        // Leaves the area empty, so the next case's view is the only one that can be active.
        area->RemoveAllTabs();
    }
}

// A newly added tab becomes the active one, so the first is activated again to tell the active
// view from the one added last. A layer sent to the latest tab would give counts of 1 and 2
// instead of 2 and 1.
TEST_F(OpenToLayer, TheLayerGoesToTheActiveTabsViewNotToAnother)
{
    Ref<vk::IDataView2> first = AddTabWithOneLayer();
    Ref<vk::IDataView2> second = AddTabWithOneLayer();
    ASSERT_TRUE(first && second);
    Ref<vk::IViewTab> firstTab;
    ASSERT_EQ(area->GetTab(0, firstTab.OutParam()), 0);
    ASSERT_EQ(area->ActivateTab(firstTab.Get()), 0);
    Ref<datatest::CTestData> data(new datatest::CTestData("second.png", {"/pictures/second.png"}));

    EXPECT_EQ(plugin->OpenLoadedData(data->Data(), true), 0);

    EXPECT_EQ(LayerCount(first.Get()), 2);
    EXPECT_EQ(SelectedTitle(first.Get()), "layer of second.png");
    EXPECT_EQ(LayerCount(second.Get()), 1);
}

// Asking for a layer is no error when there is no view to take it: the request falls back to
// OpenData and returns its answer.
TEST_F(OpenToLayer, WithoutATabTheDataOpensInANewViewAndNoLayerIsMade)
{
    Ref<datatest::CTestData> data(new datatest::CTestData("second.png", {"/pictures/second.png"}));

    EXPECT_EQ(plugin->OpenLoadedData(data->Data(), true), 0);

    EXPECT_EQ(host->openedInNewView, std::vector<vk::IData*>{data->Data()});
    EXPECT_TRUE(factoryAsked.empty());
    EXPECT_EQ(host->openedInView, 0);
}

TEST_F(OpenToLayer, TheNewViewsFailureIsTheOpenRequestsFailure)
{
    // An application that cannot open data yet has not shown it: the load
    // is reported as failed, never as done.
    const int answers[] = {0, qvl::STATUS_NOT_IMPLEMENTED, -9};
    // Both values end in OpenData because no tab is ever added, and each of the three answers must
    // come back unchanged, making six rounds.
    for (bool toLayer : {false, true})
        for (int answer : answers) {
            SCOPED_TRACE(std::string(toLayer ? "to layer without a tab, " : "new view, ") + std::to_string(answer));
            host->openDataResult = answer;
            host->openedInNewView.clear();
            Ref<datatest::CTestData> data(new datatest::CTestData("second.png", {"/pictures/second.png"}));

            // Keeps whatever is printed out of the test's output; the text is discarded, not
            // checked. Each capture must be ended before the next round starts one, as GoogleTest
            // allows only one at a time.
            testing::internal::CaptureStdout();
            EXPECT_EQ(plugin->OpenLoadedData(data->Data(), toLayer), answer);
            testing::internal::GetCapturedStdout();

            EXPECT_EQ(host->openedInNewView, std::vector<vk::IData*>{data->Data()});
            EXPECT_TRUE(factoryAsked.empty());
        }
}

// Unlike the factory and new view paths, a failure here does not reach the caller: OpenDataInView
// answering -9 still gives 0 from OpenLoadedData.
TEST_F(OpenToLayer, AnApplicationThatOpensDataInViewsIsHandedTheActiveViewAndItsAnswerIsOnlyLogged)
{
    host->offersOpenInView = true;
    for (int answer : {0, -9}) {
        SCOPED_TRACE(answer);
        host->openInViewResult = answer;
        // Reset each round, so the count of 1 below stands for this request alone.
        host->openedInView = 0;
        Ref<vk::IDataView2> view = AddTabWithOneLayer();
        ASSERT_TRUE(view);
        Ref<datatest::CTestData> data(new datatest::CTestData("second.png", {"/pictures/second.png"}));

        testing::internal::CaptureStdout();
        EXPECT_EQ(plugin->OpenLoadedData(data->Data(), true), 0);
        testing::internal::GetCapturedStdout();

        EXPECT_EQ(host->openedInView, 1);
        EXPECT_EQ(host->openedInViewData, data->Data());
        // The host was given an IDataView pointer, so it is queried for IDataView2 to compare the
        // same interface of both objects.
        EXPECT_EQ(qvl::QueryRef<vk::IDataView2>(host->openedInViewView), view);
        EXPECT_TRUE(factoryAsked.empty());
        EXPECT_EQ(LayerCount(view.Get()), 1);
        area->RemoveAllTabs();
    }
}

}  // namespace
