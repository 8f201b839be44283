// The linked data view builder over the real data server registry and
// projects: which items it opens, in which order, through whom, and that
// the host's switch for complex view builders is always on again after it.
#include "TabsWiring.h"

#include <StorageHostsWiring.h>

#include "tabs/LinkedDataViewBuilder.h"

#include <vk/ICaseFile.h>
#include <vk/IDataFolder.h>
#include <vk/IDataServer.h>
#include <vk/client/IApplication.h>

#include <functional>

namespace {

// Overrides a method with a body that does nothing but return the failing status -2. It stands for
// calls these tests do not expect, so a builder that depended on one would get an error and not a
// false success. Methods returning void cannot use it and have empty bodies.
#define LINKED_STUB(signature)                                                                                         \
    signature override { return -2; }

// The host as the builder sees it: it records what it is asked to open.
class CRecordingHost : public vk::IApplication6, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CRecordingHost)
    int QueryInterface(const char* id, void** out) override
    {
        // The six application interfaces and the two base ids give the same pointer, so the
        // builder may ask for whichever version it needs.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IApplication6>(vk::IApplication::IID(), this),
                                    qvl::QueryPart<vk::IApplication6>(vk::IApplication2::IID(), this),
                                    qvl::QueryPart<vk::IApplication6>(vk::IApplication3::IID(), this),
                                    qvl::QueryPart<vk::IApplication6>(vk::IApplication4::IID(), this),
                                    qvl::QueryPart<vk::IApplication6>(vk::IApplication5::IID(), this),
                                    qvl::QueryPart<vk::IApplication6>(vk::IApplication6::IID(), this),
                                    qvl::QueryPart<vk::IApplication6>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IApplication6>(qvl::IObjectBase::IID(), this)});
    }
    // Passes on to the longer overload, so an open is recorded once and in the same way whichever
    // overload the builder calls.
    int OpenDataInView(vk::IData* data, vk::IDataView* view) override { return OpenDataInView(data, nullptr, view); }
    int OpenDataInView(vk::IData* data, vk::ICommandLineParameters*, vk::IDataView* view) override
    {
        // The three lists grow together, so the same index in each of them describes the same
        // call.
        opened.push_back(data);
        views.push_back(view);
        switchDuringOpen.push_back(complex);
        // The size is read after the push, so failOpenAt counts from one: with 2, the second open
        // returns -9 though it is still recorded. The default -1 never equals a size, so nothing
        // fails.
        return failOpenAt == static_cast<int>(opened.size()) ? -9 : 0;
    }
    int GetUsingComplexViewBuilders(bool* out) override
    {
        *out = complex;
        return 0;
    }
    // Keeps the value so that the opens can note it and the tests can check it after the build.
    int SetUsingComplexViewBuilders(bool use) override
    {
        complex = use;
        return 0;
    }
    LINKED_STUB(int OpenData(vk::IData*, qvl::IObject*))
    LINKED_STUB(int CreateDataViewForData(vk::IData*, vk::IDataView**))
    LINKED_STUB(int CloseData(vk::IData*))
    LINKED_STUB(int GetViewTabsArea(vk::IViewTabsArea**))
    LINKED_STUB(int TogglePanelsDisplay())
    LINKED_STUB(int InstallRedrawOnlyFilter())
    LINKED_STUB(int RemoveRedrawOnlyFilter())
    LINKED_STUB(int GetGeneralRightAccordion(QWidget**))
    LINKED_STUB(int GetGeneralLeftAccordion(QWidget**))
    LINKED_STUB(int GetPreviewsDock(QDockWidget**))
    LINKED_STUB(int GetMainToolBar(QToolBar**))
    LINKED_STUB(int GetMainWindow(QMainWindow**))
    LINKED_STUB(int Reserved())
    LINKED_STUB(int SetAppTitle(const char*))
    LINKED_STUB(int GetAppTitle(qvl::IString**))
    LINKED_STUB(int SetHelpLink(const char*))
    LINKED_STUB(int GetHelpLink(qvl::IString**))
    void ApplicationGUIClosing(qvl::INotifiable3*, uintptr_t, bool) override {}
    LINKED_STUB(int RaiseAppEvent(vk::IAppEvent*))
    void AppEventRaised(qvl::INotifiable3*, uintptr_t, bool) override {}
    LINKED_STUB(int CreateDataViewLayer(vk::IData*, vk::IDataViewLayer**))
    LINKED_STUB(int GetAccordion(const char*, vk::IAccordion**))
    LINKED_STUB(int AddDockTab(int, const char*, const char*))
    LINKED_STUB(int CreateDataView(vk::IDataView**))
    LINKED_STUB(int OpenData(vk::IData*, vk::ICommandLineParameters*))
    LINKED_STUB(int CreateDataViewForData(vk::IData*, vk::ICommandLineParameters*, vk::IDataView**))
    LINKED_STUB(int CreateDataViewLayer(vk::IData*, vk::ICommandLineParameters*, vk::IDataViewLayer**))

    bool complex = true;
    int failOpenAt = -1;
    // Plain pointers without references; the fixture's own handles keep the data and the view
    // alive while they are compared.
    std::vector<vk::IData*> opened;
    std::vector<vk::IDataView*> views;
    std::vector<bool> switchDuringOpen;
};

// Another plug-in's builder for whole collections.
class CCollectionBuilder : public vk::IViewBuilder2, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CCollectionBuilder)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IViewBuilder2>(vk::IViewBuilder2::IID(), this),
                                    qvl::QueryPart<vk::IViewBuilder2>(vk::IViewBuilder::IID(), this),
                                    qvl::QueryPart<vk::IViewBuilder2>(qvl::IObject::IID(), this)});
    }
    // The calls for a single item fail, so this builder can be of use only through its collection
    // methods.
    LINKED_STUB(int CanBuildViewForData(vk::IData*, bool*))
    LINKED_STUB(int BuildViewForData(vk::IData*, vk::ICommandLineParameters*, vk::IDataView*))
    int IsDefaultBuilder(bool* out) override
    {
        *out = false;
        return 0;
    }
    int CanBuildViewForDataCollection(qvl::ICollection*, bool* out) override
    {
        *out = accepts;
        return 0;
    }
    // Counts the calls and notes the items in the order received, so a test can tell one build of
    // the whole group from several smaller ones.
    int BuildViewForDataCollection(qvl::ICollection* collection, vk::ICommandLineParameters*, vk::IDataView*) override
    {
        ++builds;
        for (int i = 0; i < collection->GetCount(); ++i)
            built.push_back(collection->GetItemRef<vk::IData>(i).Get());
        return 0;
    }
    bool accepts = true;
    int builds = 0;
    std::vector<vk::IData*> built;
};

// Fixture with a recording host, the real builder and a project holding five items, four of them
// joined by two links. It lets a test see what the builder opens through the host or hands to
// another builder.
class LinkedBuilder : public ::testing::Test {
protected:
    tabstest::TabsWiring tabs;
    hoststest::Wiring hosts;
    qvl::Ref<CRecordingHost> host{new CRecordingHost};
    qvl::Ref<CLinkedDataViewBuilder> builder = hoststest::Instance<CLinkedDataViewBuilder>();
    // Made for each test but offered to the builder only after SetBuilders(true).
    qvl::Ref<CCollectionBuilder> other{new CCollectionBuilder};
    // The temporary handle to the test view ends with this initializer, so from then on `view` is
    // what keeps the view alive.
    qvl::Ref<vk::IDataView> view{qvl::Ref<tabstest::CTestView>(new tabstest::CTestView)->View()};
    qvl::Ref<datatest::CTestData> a = datatest::Item("a"), b = datatest::Item("b"), c = datatest::Item("c"),
                                  d = datatest::Item("d"), loose = datatest::Item("loose");

    // Gives the builder its imports, then fills the current project through the real server,
    // because the builder finds the linked items there.
    void SetUp() override
    {
        auto* self = static_cast<qvl::IImportsContainer*>(builder.Get());
        svctest::SetImport(self, "Application", static_cast<vk::IApplication6*>(host.Get()));
        svctest::SetImport(self, "StorageHosts", static_cast<vk::IStorageHosts4*>(hoststest::Hosts().Get()));
        svctest::SetImport(self, "CollectionFactory",
                           static_cast<qvl::ICollectionFactory*>(tabstest::Instance<qvl::CollectionFactory>().Get()));
        svctest::SetImport(self, "Logger", tabs.logger.Get());
        // The plain list is the default; a test that wants the collection builder calls
        // SetBuilders again, which replaces the import.
        SetBuilders(false);

        qvl::Ref<vk::IDataServer> server;
        hoststest::Hosts()->GetGenericServer(server.OutParam());
        qvl::Ref<vk::ICaseFile> home;
        qvl::QueryRef<vk::IDataServer3>(server.Get())->GetCurrentProject(home.OutParam());
        qvl::Ref<qvl::ICollection2> items;
        // GetData hands out the project's own collection, so adding to it puts the items into the
        // project; no separate store call follows.
        qvl::QueryRef<vk::IDataFolder>(home.Get())->GetData(items.OutParam());
        for (auto* item : {a.Get(), b.Get(), c.Get(), d.Get(), loose.Get()})
            items->Add(item->Data());
        // b is in both links, a and c only in the first, d only in the second, and `loose` in
        // none. The expected groups in the tests follow from this layout and from the order of the
        // items within each link.
        Link(home.Get(), {a.Get(), b.Get(), c.Get()});
        Link(home.Get(), {d.Get(), b.Get()});
    }
    // Takes the host, logger and other imports away from the builder, so they do not stay with it
    // after the test.
    void TearDown() override { builder->ReleaseImports(); }

    // The builder under test is itself in the list, as it would be among the registered ones, so
    // its search for a collection builder must cope with meeting itself.
    void SetBuilders(bool withCollectionBuilder)
    {
        qvl::Ref<qvl::ICollection> builders(new qvl::Collection);
        builders->Add(qvltest::ProxyOf(static_cast<vk::IViewBuilder2*>(builder.Get())).Get());
        if (withCollectionBuilder)
            builders->Add(qvltest::ProxyOf(static_cast<vk::IViewBuilder2*>(other.Get())).Get());
        builder->SetImport("ViewBuilders", builders.Get());
    }
    // Makes a link over the given items, in the given order, and adds it to the project. That
    // order counts: the builder places items by whether they stand before or after the data.
    static void Link(vk::ICaseFile* project, std::vector<datatest::CTestData*> items)
    {
        qvl::Ref<vk::IDataLink> link;
        hoststest::Instance<CCaseFileFactory>()->CreateLink(link.OutParam());
        qvl::Ref<qvl::ICollection2> linked;
        link->GetItems(linked.OutParam());
        for (auto* item : items)
            linked->Add(item->Data());
        qvl::Ref<qvl::ICollection2> links;
        project->GetLinks(links.OutParam());
        links->Add(link.Get());
    }
};

}  // namespace

TEST_F(LinkedBuilder, OpensTheWholeGroupInLinkOrderWithComplexBuildersOff)
{
    bool isDefault = false;
    builder->IsDefaultBuilder(&isDefault);
    EXPECT_TRUE(isDefault);
    ASSERT_EQ(builder->BuildViewForData(b->Data(), nullptr, view.Get()), 0);
    // Starting from b, the first link puts a in front and c behind, giving a, b, c. The second
    // link then puts d in front, giving d, a, b, c, and b is not repeated although both links
    // contain it.
    EXPECT_EQ(host->opened, std::vector<vk::IData*>({d->Data(), a->Data(), b->Data(), c->Data()}))
        << "items before the data go in front, each item once";
    for (vk::IDataView* target : host->views)
        EXPECT_EQ(target, view.Get());
    // One entry for each of the four opens: the switch has to be off during every open and not
    // merely at some point in the build.
    EXPECT_EQ(host->switchDuringOpen, std::vector<bool>(4, false));
    EXPECT_TRUE(host->complex) << "switched on again";
}

TEST_F(LinkedBuilder, ACollectionBuilderGetsTheGroupOnce)
{
    SetBuilders(true);
    // c is in the first link only, so the group is a, b, c. The link from b to d is not followed,
    // which shows that links of linked items do not widen the group.
    ASSERT_EQ(builder->BuildViewForData(c->Data(), nullptr, view.Get()), 0);
    EXPECT_EQ(other->builds, 1);
    EXPECT_EQ(other->built, std::vector<vk::IData*>({a->Data(), b->Data(), c->Data()})) << "d is linked to b only";
    // The collection builder takes the place of the single opens; if both ran, the data would be
    // shown twice.
    EXPECT_TRUE(host->opened.empty());
    EXPECT_TRUE(tabs.Logged("Found view builder for the entire data collection!"));
}

TEST_F(LinkedBuilder, LooseDataFailuresAndDataOutsideProjectsLeaveTheSwitchOn)
{
    // Data in the project but in no link forms a group of one.
    ASSERT_EQ(builder->BuildViewForData(loose->Data(), nullptr, view.Get()), 0);
    EXPECT_EQ(host->opened, std::vector<vk::IData*>({loose->Data()})) << "opened as the host would alone";
    EXPECT_TRUE(host->complex);

    // failOpenAt is compared with the size of this list, so the earlier open must be cleared away
    // for the count to start at one.
    host->opened.clear();
    host->failOpenAt = 2;
    // The group of a is a, b, c. The second open fails, so c is not tried, and the host's own -9
    // comes back unchanged.
    EXPECT_EQ(builder->BuildViewForData(a->Data(), nullptr, view.Get()), -9);
    EXPECT_EQ(host->opened.size(), 2u) << "the items after the failure are not opened";
    EXPECT_TRUE(host->complex);

    // This item is never added to the project. Just the sign of the result is checked, so the test
    // does not depend on which error is given.
    qvl::Ref<datatest::CTestData> stray = datatest::Item("stray");
    EXPECT_LT(builder->BuildViewForData(stray->Data(), nullptr, view.Get()), 0);
    EXPECT_TRUE(host->complex);
    EXPECT_EQ(builder->BuildViewForData(nullptr, nullptr, view.Get()), qvl::STATUS_PRECONDITION);
    // Starts as true, so the false checked below must have been written by the call, even though
    // the collection is null.
    bool can = true;
    builder->CanBuildViewForDataCollection(nullptr, &can);
    EXPECT_FALSE(can);
    EXPECT_EQ(builder->BuildViewForDataCollection(nullptr, nullptr, nullptr), qvl::STATUS_NOT_SUPPORTED);
}
