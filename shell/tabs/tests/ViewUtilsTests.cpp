// The view utilities walk a real tabs area whose tabs hold test views, and
// ask the real data server registry who still holds a data object.
#include "TabsWiring.h"

#include <StorageHostsWiring.h>

#include "tabs/ViewTabsArea.h"

#include <DataFolder.h>

#include <qvl/interfaces/IVariant.h>
#include "tabs/ViewUtils.h"

#include <map>

namespace {

using qvl::Ref;
using tabstest::CTestLayer;
using tabstest::CTestView;

// A view that cannot list its layers.
class CUnlistableView : public CTestView {
public:
    // Only the listing fails, and no collection is handed out; the rest behaves like any test
    // view.
    int GetLayers(qvl::ICollection**) override { return -1; }
};

// A view that notes the layers it is asked to remove, in order.
class CJournalView : public CTestView {
public:
    int RemoveLayer(vk::IDataViewLayer* layer) override
    {
        // The title is noted before the layer is passed on, since the removal may drop the last
        // reference to it.
        removed.push_back(static_cast<CTestLayer*>(layer)->title);
        return CTestView::RemoveLayer(layer);
    }
    std::vector<std::string> removed;
};

// A folder of a project whose own data and sub-folders are given.
Ref<CDataFolder> Folder(std::vector<vk::IData*> data, std::vector<Ref<CDataFolder>> subFolders = {})
{
    Ref<CDataFolder> folder(new CDataFolder(false));
    Ref<qvl::ICollection2> items, folders;
    // The collections handed out are the folder's own, so adding to them fills the folder.
    folder->GetData(items.OutParam());
    for (vk::IData* each : data)
        items->Add(each);
    folder->GetSubFolders(folders.OutParam());
    for (const Ref<CDataFolder>& each : subFolders)
        folders->Add(each->FolderView());
    return folder;
}

class ViewUtilsWalk : public ::testing::Test {
protected:
    tabstest::TabsWiring tabs;
    hoststest::Wiring hosts;
    Ref<CViewTabsArea> area{new CViewTabsArea};
    Ref<datatest::CTestData> movie = datatest::Item("movie"), image = datatest::Item("image");
    // Keyed by tab name and view index, such as "a0" for the first view of tab a. The references
    // keep a view alive for checks after its tab has let it go.
    std::map<std::string, Ref<CTestView>> views;

    void SetUp() override
    {
        // The utilities are given only the application and find the area through it, so the area
        // must be imported before a test calls them.
        tabs.Import("ViewTabsArea", static_cast<vk::IViewTabsArea*>(area.Get()));
        tabs.Import("StorageHosts", static_cast<vk::IStorageHosts4*>(hoststest::Hosts().Get()));
    }
    vk::IApplication* App() { return tabs.host.Get(); }

    // A new tab whose views show the given data, one list of data per view.
    Ref<vk::IViewTab> AddTab(const std::string& name, std::vector<std::vector<vk::IData*>> shown)
    {
        Ref<vk::IViewTab> tab;
        // The first view creates the tab and sets a layout for the number of views asked for; the
        // later ones are then put into its slots. An empty list makes no tab and returns null.
        for (size_t v = 0; v < shown.size(); ++v) {
            Ref<CTestView> view(new CTestView);
            // Layers go straight into the view's list, bypassing AddLayer. Titles give tab, view
            // and layer: "a0.1" is the second layer of the first view of tab a.
            for (size_t i = 0; i < shown[v].size(); ++i)
                view->layers.emplace_back(
                    new CTestLayer(name + std::to_string(v) + "." + std::to_string(i), shown[v][i]));
            views[name + std::to_string(v)] = view;
            if (v == 0) {
                EXPECT_EQ(area->AddTab(view->View()), 0);
                area->GetTab(area->GetTabsCount() - 1, tab.OutParam());
                qvl::QueryRef<vk::IViewTab3>(tab.Get())->SetViewLayoutType(static_cast<int>(shown.size()));
            } else {
                EXPECT_EQ(tab->SetView(static_cast<int>(v), view->View()), 0);
            }
        }
        return tab;
    }
    // The name must be one that AddTab has stored: for an unknown one the map would insert a null
    // reference, which is then followed.
    size_t Layers(const std::string& view) { return views[view]->layers.size(); }
};

TEST_F(ViewUtilsWalk, ClosingDataRemovesEveryLayerShowingItAndKeepsTheViews)
{
    // The movie is shown twice in one view, on both sides of the image, so a walk that stopped at
    // the first match or skipped a layer after removing one would leave more than 1 layer.
    Ref<vk::IViewTab> first = AddTab("a", {{movie->Data(), image->Data(), movie->Data()}, {image->Data()}});
    Ref<vk::IViewTab> second = AddTab("b", {{movie->Data()}});

    EXPECT_EQ(ViewUtils::CloseData(App(), movie->Data(), false, nullptr), 0);
    EXPECT_EQ(Layers("a0"), 1u);
    EXPECT_EQ(Layers("a1"), 1u);
    EXPECT_EQ(Layers("b0"), 0u);
    EXPECT_EQ(area->GetTabsCount(), 2) << "a tab stays while it has a view, even an empty one";
    EXPECT_EQ(second->GetViewsCount(), 1);
}

TEST_F(ViewUtilsWalk, DataThatAServerStillHoldsStaysOpen)
{
    AddTab("a", {{movie->Data()}});
    Ref<vk::IDataServer> generic;
    ASSERT_EQ(hoststest::Hosts()->GetGenericServer(generic.OutParam()), 0);
    ASSERT_EQ(qvl::QueryRef<vk::IGenericDataServer>(generic.Get())->AddData(movie->Data()), 0);

    // With the check asked for, a missing registry is an error of its own, -7. Without the check,
    // null is accepted.
    EXPECT_EQ(ViewUtils::CloseData(App(), movie->Data(), true, nullptr), -7) << "the check needs the registry";
    // Data that stays open also gives 0, so the status does not tell whether anything was closed;
    // the layer count does.
    EXPECT_EQ(ViewUtils::CloseData(App(), movie->Data(), true, hoststest::Hosts().Get()), 0);
    EXPECT_EQ(Layers("a0"), 1u) << "held by the in-memory server";
    // Without the check the layer goes although the server still holds the data.
    EXPECT_EQ(ViewUtils::CloseData(App(), movie->Data(), false, nullptr), 0);
    EXPECT_EQ(Layers("a0"), 0u);

    EXPECT_EQ(ViewUtils::CloseData(nullptr, movie->Data(), false, nullptr), -4);
    EXPECT_EQ(ViewUtils::CloseData(App(), nullptr, false, nullptr), -4);
}

TEST_F(ViewUtilsWalk, ServersWithoutProjectsCloseTheirWholeDataList)
{
    AddTab("a", {{movie->Data(), image->Data()}});
    Ref<hoststest::CTestServer> plain(new hoststest::CTestServer("plain"));
    // This server has no projects, so its plain list of items decides what is closed: the movie
    // goes and the image stays.
    plain->items.push_back(movie);
    EXPECT_EQ(ViewUtils::CloseDataContainer(App(), plain->Server(), false, nullptr), 0);
    EXPECT_EQ(Layers("a0"), 1u);

    // The in-memory server keeps what it is given in its current project,
    // which is walked as a folder.
    Ref<vk::IDataServer> generic;
    ASSERT_EQ(hoststest::Hosts()->GetGenericServer(generic.OutParam()), 0);
    ASSERT_EQ(qvl::QueryRef<vk::IGenericDataServer>(generic.Get())->AddData(image->Data()), 0);
    // The server itself holds the image, but the check is off, so that does not keep the layer
    // open.
    EXPECT_EQ(ViewUtils::CloseDataContainer(App(), generic.Get(), false, nullptr), 0);
    EXPECT_EQ(Layers("a0"), 0u);
    EXPECT_EQ(ViewUtils::CloseDataContainer(App(), nullptr, false, nullptr), -4);
}

TEST_F(ViewUtilsWalk, LookupsFindViewsLayersAndData)
{
    // Views 1 and 3 are empty. The last view with a layer is therefore 2, and an empty view in
    // between must not end a search.
    Ref<vk::IViewTab> tab = AddTab("a", {{movie->Data(), image->Data()}, {}, {movie->Data()}, {}});
    AddTab("b", {{image->Data()}});
    auto view2 = [&](const std::string& name) { return static_cast<vk::IDataView2*>(views[name]->View()); };

    EXPECT_EQ(ViewUtils::GetDataViewIndex(tab.Get(), views["a2"]->View()), 2);
    EXPECT_EQ(ViewUtils::GetDataViewIndex(tab.Get(), views["b0"]->View()), -1);
    EXPECT_EQ(ViewUtils::GetDataViewIndex(nullptr, views["a2"]->View()), -1);
    vk::IDataViewLayer* second = views["a0"]->layers[1].Get();
    EXPECT_EQ(ViewUtils::GetLayerIndex(view2("a0"), second), 1);
    EXPECT_EQ(ViewUtils::GetLayerIndex(view2("a1"), second), -1);

    EXPECT_EQ(ViewUtils::FindViewTabOfDataView(area.Get(), view2("a2")).Get(), tab.Get());
    EXPECT_EQ(ViewUtils::FindDataViewOfLayer(area.Get(), views["b0"]->layers[0].Get()).Get(), view2("b0"));

    // The tab shows movie, image and then movie again, which gives two entries.
    std::vector<Ref<vk::IData>> unique = ViewUtils::GetUniqueDataOfViewTab(tab.Get());
    ASSERT_EQ(unique.size(), 2u);
    EXPECT_EQ(unique[0].Get(), movie->Data()) << "in the order first met";
    EXPECT_EQ(unique[1].Get(), image->Data());

    int last = -1;
    EXPECT_EQ(ViewUtils::GetLastNonEmptyViewIndex(tab.Get(), &last), 0);
    EXPECT_EQ(last, 2);

    // The indexes of the given layers that the view holds, in the given order.
    Ref<qvl::ICollection> asked(new qvl::Collection), indexes(new qvl::Collection);
    asked->Add(views["b0"]->layers[0].Get());
    asked->Add(views["a0"]->layers[1].Get());
    asked->Add(views["a0"]->layers[0].Get());
    // Of the three layers asked for, the first belongs to another view and is passed over without
    // an error. The other two are at 1 and 0, and the result keeps that order instead of sorting.
    ASSERT_TRUE(GetLayersIndexes(view2("a0"), asked.Get(), qvl::VariantFactory::Instance().Get(), indexes.Get()));
    ASSERT_EQ(indexes->GetCount(), 2);
    int found[2] = {-1, -1};
    for (int i = 0; i < 2; ++i)
        indexes->GetItemRef<qvl::IVariant>(i)->GetInt(&found[i]);
    EXPECT_EQ(found[0], 1);
    EXPECT_EQ(found[1], 0);

    // Called with the tab alone, this takes every layer out of its views.
    EXPECT_EQ(ViewUtils::ForEachLayerOfViewTab(tab.Get()), 0);
    EXPECT_EQ(Layers("a0") + Layers("a2"), 0u);
    EXPECT_EQ(ViewUtils::GetLastNonEmptyViewIndex(tab.Get(), &last), 0);
    // A tab without any layer gives 0, not -1, so 0 can mean the first view or no view at all.
    EXPECT_EQ(last, 0);
}

// A view ahead of the one that holds the layer and cannot list its layers
// ends the search empty-handed; a view that cannot list them gives no
// indexes either.
TEST_F(ViewUtilsWalk, AViewThatCannotListItsLayersEndsTheSearch)
{
    Ref<vk::IViewTab> tab = AddTab("a", {{movie->Data()}, {image->Data()}});
    Ref<CUnlistableView> unlistable(new CUnlistableView);
    // The unlistable view replaces the one in slot 0, ahead of the view that holds the layer.
    ASSERT_EQ(tab->SetView(0, unlistable->View()), 0);
    vk::IDataViewLayer* held = views["a1"]->layers[0].Get();
    auto* holder = static_cast<vk::IDataView2*>(views["a1"]->View());
    EXPECT_FALSE(ViewUtils::FindDataViewOfLayer(area.Get(), held));
    // Asked directly, the holder still finds its layer at 0, so the search above failed only
    // because of the view before it.
    EXPECT_EQ(ViewUtils::GetLayerIndex(holder, held), 0);

    Ref<qvl::ICollection> asked(new qvl::Collection), indexes(new qvl::Collection);
    asked->Add(held);
    EXPECT_FALSE(GetLayersIndexes(static_cast<vk::IDataView2*>(unlistable->View()), asked.Get(),
                                  qvl::VariantFactory::Instance().Get(), indexes.Get()));
    // On failure the result collection is left empty.
    EXPECT_EQ(indexes->GetCount(), 0);
    // The indexes are handed back as variants, so the call also fails without a factory to make
    // them.
    EXPECT_FALSE(GetLayersIndexes(holder, asked.Get(), nullptr, indexes.Get()));
}

// Closing any data removes every tab left without a view, also one that
// never showed that data.
TEST_F(ViewUtilsWalk, ClosingAnyDataRemovesTabsWithoutViews)
{
    AddTab("a", {{movie->Data()}});
    Ref<vk::IViewTab> emptied = AddTab("b", {{image->Data()}});
    // Removing the only view leaves the tab listed with a count of 0; the next CloseData is what
    // removes it.
    emptied->RemoveView(0);
    ASSERT_EQ(emptied->GetViewsCount(), 0);
    ASSERT_EQ(area->GetTabsCount(), 2);
    Ref<datatest::CTestData> unrelated = datatest::Item("unrelated");
    // No layer shows this data, so the drop from two tabs to one comes from the clean-up alone.
    EXPECT_EQ(ViewUtils::CloseData(App(), unrelated->Data(), false, nullptr), 0);
    EXPECT_EQ(area->GetTabsCount(), 1);
    EXPECT_EQ(Layers("a0"), 1u);
}

// A folder's own data is closed before its sub-folders, depth first, in
// list order; an item of a data list that is no data object ends the walk
// with -4.
TEST_F(ViewUtilsWalk, AFolderClosesItsOwnDataBeforeItsSubFoldersDepthFirst)
{
    Ref<datatest::CTestData> a = datatest::Item("a"), b = datatest::Item("b"), c = datatest::Item("c"),
                             d = datatest::Item("d");
    Ref<CJournalView> view(new CJournalView);
    // The view lists its layers as d, c, b, a, the reverse of the expected order, so the journal
    // cannot match by simply following the view.
    for (datatest::CTestData* shown : {d.Get(), c.Get(), b.Get(), a.Get()})
        view->layers.emplace_back(new CTestLayer(shown->name, shown->Data()));
    ASSERT_EQ(area->AddTab(view->View()), 0);
    // The top folder holds a, its first sub-folder b with c nested below, and its second
    // sub-folder d. Depth first gives a, b, c, d, while going level by level would give a, b, d,
    // c.
    Ref<CDataFolder> top = Folder({a->Data()}, {Folder({b->Data()}, {Folder({c->Data()})}), Folder({d->Data()})});

    EXPECT_EQ(ViewUtils::CloseFolderData(App(), top->FolderView(), false, nullptr), 0);
    EXPECT_EQ(view->removed, (std::vector<std::string>{"a", "b", "c", "d"}));
    // A null folder or application gives -7 here, while CloseData and CloseDataContainer answer
    // null arguments with -4.
    EXPECT_EQ(ViewUtils::CloseFolderData(App(), nullptr, false, nullptr), -7);
    EXPECT_EQ(ViewUtils::CloseFolderData(nullptr, top->FolderView(), false, nullptr), -7);

    Ref<qvl::IString> notData = qvl::String::Create("not data");
    Ref<CDataFolder> odd = Folder({}, {Folder({}), Folder({})});
    Ref<qvl::ICollection2> items;
    odd->GetData(items.OutParam());
    // A string is a valid item for the collection but no data object, and this is found only when
    // the folder is walked.
    items->Add(notData.Get());
    EXPECT_EQ(ViewUtils::CloseFolderData(App(), odd->FolderView(), false, nullptr), -4);
}

// The file names of a data object: a multi-file object's own list, a
// single-file object's name in a new collection, which needs a factory.
TEST_F(ViewUtilsWalk, FileNamesOfSingleAndMultiFileData)
{
    auto* factory = static_cast<qvl::ICollectionFactory*>(tabstest::Instance<qvl::CollectionFactory>().Get());
    auto names = [](const Ref<qvl::ICollection>& list) {
        std::vector<std::string> out;
        // A null list gives no names, so a null result fails the comparison instead of crashing
        // the test.
        for (int i = 0; list && i < list->GetCount(); ++i)
            out.push_back(list->GetItemRef<qvl::IString>(i)->GetString());
        return out;
    };
    Ref<datatest::CTestData> multi(new datatest::CTestData("frames", {"/s/f1.png", "/s/f2.png"}, true));
    Ref<datatest::CTestData> single = datatest::Item("photo", "/s/photo.jpg");
    Ref<datatest::CTestData> nameless = datatest::Item("nameless");
    auto asFile = [](datatest::CTestData* data) { return static_cast<vk::IFileData*>(data); };

    EXPECT_EQ(names(ViewUtils::CollectFileData(factory, asFile(multi.Get()))),
              (std::vector<std::string>{"/s/f1.png", "/s/f2.png"}));
    // The multi-file object brings its own list, so no factory is needed. The single name below
    // has to be put into a new collection, and without a factory the result is null.
    EXPECT_EQ(names(ViewUtils::CollectFileData(nullptr, asFile(multi.Get()))),
              (std::vector<std::string>{"/s/f1.png", "/s/f2.png"}));
    EXPECT_EQ(names(ViewUtils::CollectFileData(factory, asFile(single.Get()))),
              (std::vector<std::string>{"/s/photo.jpg"}));
    EXPECT_FALSE(ViewUtils::CollectFileData(nullptr, asFile(single.Get())));
    // With no file name there is nothing to list, and the result is null rather than an empty
    // collection.
    EXPECT_FALSE(ViewUtils::CollectFileData(factory, asFile(nameless.Get())));
    EXPECT_FALSE(ViewUtils::CollectFileData(factory, nullptr));
}

// The lookups answer -1 for an empty tab or view.
TEST_F(ViewUtilsWalk, LookupsInAnEmptyTabOrViewFindNothing)
{
    // One view without layers: the tab itself is not empty until that view is removed further
    // down.
    Ref<vk::IViewTab> tab = AddTab("a", {{}});
    auto* empty = static_cast<vk::IDataView2*>(views["a0"]->View());
    // This layer is in no view at all, so it can be found nowhere.
    Ref<CTestLayer> elsewhere(new CTestLayer("elsewhere", movie->Data()));
    EXPECT_EQ(ViewUtils::GetLayerIndex(empty, elsewhere.Get()), -1);
    EXPECT_EQ(ViewUtils::GetLayerIndex(nullptr, elsewhere.Get()), -1);
    EXPECT_EQ(ViewUtils::GetLayerIndex(empty, nullptr), -1);
    ASSERT_EQ(tab->RemoveView(0), 0);
    // The view still exists, held by the fixture's map, but the tab no longer lists it.
    EXPECT_EQ(ViewUtils::GetDataViewIndex(tab.Get(), views["a0"]->View()), -1);
    EXPECT_EQ(ViewUtils::GetDataViewIndex(tab.Get(), nullptr), -1);
}

}  // namespace
