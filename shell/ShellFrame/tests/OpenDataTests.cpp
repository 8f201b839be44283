// The application host opens data in a real data view: which view builder it
// asks, and how the command-line options "invert" and "stereo" change the
// view's state afterwards.
#include "TestProxy.h"

#include "TabsWiring.h"

#include "Application.h"
#include <FakeOptions.h>

#include "tabs/ViewTab.h"
#include "tabs/ViewTabsArea.h"

#include <vk/IViewBuilder.h>
#include <vk/client/IViewStates.h>

namespace {

using qvl::Ref;

// A builder that records the data it was asked about and builds nothing.
class CRecordingBuilder : public vk::IViewBuilder2, public qvl::ObjectImpl {
public:
    CRecordingBuilder(bool can, bool isDefault) : can(can), isDefault(isDefault) {}
    QVL_IMPLEMENT_OBJECT(CRecordingBuilder)
    int QueryInterface(const char* id, void** out) override
    {
        // All three identifiers answer with the same IViewBuilder2 base.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IViewBuilder2>(vk::IViewBuilder::IID(), this),
                                    qvl::QueryPart<vk::IViewBuilder2>(vk::IViewBuilder2::IID(), this),
                                    qvl::QueryPart<vk::IViewBuilder2>(qvl::IObject::IID(), this)});
    }
    int CanBuildViewForData(vk::IData*, bool* out) override
    {
        // Questions and builds are counted apart, so a test can tell a builder that was passed
        // over from one that was asked, and one that built without being asked.
        ++asked;
        *out = can;
        return 0;
    }
    // Reports success but leaves the view untouched, so whatever state a test reads afterwards was
    // not set by a builder.
    int BuildViewForData(vk::IData*, vk::ICommandLineParameters*, vk::IDataView*) override
    {
        ++built;
        return 0;
    }
    // Not counted: asking for the default flag leaves both counters as they are.
    int IsDefaultBuilder(bool* out) override
    {
        *out = isDefault;
        return 0;
    }
    // Collections are refused with -2, and the out value is not written.
    int CanBuildViewForDataCollection(qvl::ICollection*, bool*) override { return -2; }
    int BuildViewForDataCollection(qvl::ICollection*, vk::ICommandLineParameters*, vk::IDataView*) override
    {
        return -2;
    }
    bool can, isDefault;
    int asked = 0, built = 0;
};

// Each test gets a real view and three fresh builders that all accept any data. They differ only
// in the default flag and in the interface their proxy names, so the counters show which of these
// two decided the choice.
class OpenDataInView : public ::testing::Test {
protected:
    Ref<CApplication> app = CApplication::GetInstanceRef();
    tabstest::TabsWiring wiring{static_cast<qvl::IImportsContainer*>(app.Get())};
    Ref<datatest::CTestData> data = datatest::Item("stone");
    Ref<CRecordingBuilder> unnamed{new CRecordingBuilder(true, false)};
    Ref<CRecordingBuilder> other{new CRecordingBuilder(true, true)};
    Ref<CRecordingBuilder> plain{new CRecordingBuilder(true, false)};
    Ref<vk::IDataView> view;

    void SetUp() override
    {
        CViewTab::SetViewMaker(nullptr);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the view
        // without checking it.
        ASSERT_EQ(app->CreateDataView(view.OutParam()), 0) << "a real data view";
        Ref<qvl::ICollection> builders(new qvl::Collection);
        // No "interface": never asked by the search, only as the default.
        builders->Add(Ref<shelltest::CProxy>(new shelltest::CProxy(unnamed.Get())).Get());
        builders->Add(
            Ref<shelltest::CProxy>(new shelltest::CProxy(other.Get(), {{"interface", "com.velquor.vk.IVideoData/1.0"}}))
                .Get());
        // Added last, behind two builders that would also accept the data; a search that asked
        // either of them would show in their counters.
        builders->Add(
            Ref<shelltest::CProxy>(new shelltest::CProxy(plain.Get(), {{"interface", vk::IData::IID()}})).Get());
        // A "many" import is the collection of proxies itself.
        app->SetImport("ViewBuilders", builders.Get());
        wiring.properties.push_back("ViewBuilders");
    }
    bool Invert()
    {
        Ref<vk::IDataViewState> state;
        qvl::QueryRef<vk::IDataView2>(view.Get())->GetState(state.OutParam());
        bool invert = false;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns bool. Without a state the result is false, with the failure
        // already recorded.
        EXPECT_TRUE(state);
        if (state)
            state->GetInvertMode(&invert);
        return invert;
    }
};

TEST_F(OpenDataInView, TheDefaultBuilderGoesFirstOnlyWhileComplexBuildersAreOn)
{
    ASSERT_EQ(app->OpenDataInView(data->Data(), view.Get()), 0);
    EXPECT_EQ(other->built, 1) << "the default builder, whatever its interface";
    // Counters never go down, so a sum of zero means that neither builder was asked.
    EXPECT_EQ(plain->asked + unnamed->asked, 0);

    app->SetUsingComplexViewBuilders(false);
    ASSERT_EQ(app->OpenDataInView(data->Data(), view.Get()), 0);
    // The counters run on from the first opening. Zero here therefore also shows that the default
    // builder built its view there without being asked whether it could.
    EXPECT_EQ(other->asked, 0) << "the data is not a video";
    EXPECT_EQ(unnamed->asked, 0) << "a builder without an interface is never asked";
    EXPECT_EQ(plain->built, 1);
    // Switched back on because the application comes from GetInstanceRef and is not made anew by
    // the fixture.
    app->SetUsingComplexViewBuilders(true);
}

TEST_F(OpenDataInView, OptionsSetTheInvertModeAndStereo)
{
    // A default builder that builds the view ends the opening before the
    // options are read.
    app->SetUsingComplexViewBuilders(false);
    // An empty value switches the mode on, as "yes" does; "0" and "false" switch it off.
    struct Case {
        std::map<std::string, std::string> options;
        bool invert;
    } cases[] = {{{{"invert", ""}}, true},
                 {{{"invert", "0"}}, false},
                 {{{"invert", "yes"}}, true},
                 {{{"invert", "false"}}, false}};
    // All cases open into the same view and their expected values alternate, so from the second
    // case on the option has to change what the previous one left: "0" must undo the true set by
    // the empty value.
    for (const Case& c : cases) {
        Ref<cliptest::FakeOptions> options(new cliptest::FakeOptions(c.options));
        ASSERT_EQ(app->OpenDataInView(data->Data(), options.Get(), view.Get()), 0);
        // Each case holds exactly one option, so begin() is valid and names the failing value.
        EXPECT_EQ(Invert(), c.invert) << c.options.begin()->second;
    }

    Ref<cliptest::FakeOptions> stereo(new cliptest::FakeOptions(std::map<std::string, std::string>{{"stereo", ""}}));
    ASSERT_EQ(app->OpenDataInView(data->Data(), stereo.Get(), view.Get()), 0);
    Ref<vk::IDataViewState> state;
    qvl::QueryRef<vk::IDataView2>(view.Get())->GetState(state.OutParam());
    // Starts as false, so the check below passes only if GetStereo writes true.
    bool on = false;
    ASSERT_TRUE(state);
    state->GetStereo(&on);
    EXPECT_TRUE(on);

    // Null data gives -7 when a view is passed in, unlike the -4 that OpenData returns in the next
    // test.
    EXPECT_EQ(app->OpenDataInView(nullptr, view.Get()), -7);
    app->SetUsingComplexViewBuilders(true);
}

// Without data there is no view to make: the view's own check refuses it,
// and opening passes that on, with no tab added.
TEST_F(OpenDataInView, OpeningNoDataFailsWhereTheViewIsMade)
{
    Ref<CViewTabsArea> area(new CViewTabsArea);
    wiring.Import("ViewTabsArea", static_cast<vk::IViewTabsArea*>(area.Get()));
    // Compared with the count afterwards, so the test does not depend on how many tabs a new area
    // has.
    const int tabs = area->GetTabsCount();
    ::testing::internal::CaptureStdout();
    // The cast gives the null options a type, which settles the overload.
    EXPECT_EQ(app->OpenData(nullptr, static_cast<vk::ICommandLineParameters*>(nullptr)), -4);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    const size_t refused = printed.find("QVL_RETURN_EPOINTER_IF_NULL: [CApplication:");
    // Must hold before the next search, which starts at this position.
    ASSERT_NE(refused, std::string::npos) << printed;
    // Searching from the refusal onwards checks the order too: a forwarded failure printed before
    // the null check would not count.
    EXPECT_NE(printed.find("QVL_FORWARD_FAILURE: [CApplication:", refused), std::string::npos) << printed;
    EXPECT_EQ(area->GetTabsCount(), tabs);
}

}  // namespace
