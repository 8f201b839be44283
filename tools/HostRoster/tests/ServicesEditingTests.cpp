// Editing the services tree through its real gestures: the context menu of
// each kind of row and its entries, links of the selection, dragging rows
// onto folders, data rows and a room server, and the panel's own actions.
#include "HostRosterPlugin.h"
#include "ProjectList.h"

#include "RosterTestWiring.h"

#include <vk/IServicesListItem.h>

#include <MenuHost.h>
#include <ToolsWiring.h>
#include <ScratchFolder.h>
#include <StorageHostsWiring.h>
#include <TestApplication.h>

#include <qvl/interfaces/IUserDataContainer.h>
#include <vk/ICaseFile.h>
#include <vk/IDataFolder.h>
#include <vk/IDragDropData.h>

#include <QDragMoveEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

#include <gtest/gtest.h>

#include <fstream>

using namespace qvl;
using datatest::Import;
using datatest::Instance;
using datatest::Text;

namespace {

// Runs the real services panel over a generic server's first project and checks what its gestures
// do to that project. A test fills the project through the helpers, rebuilds the tree, finds rows
// by the object they stand for, and then selects, uses a menu or drags. Results are mostly read
// back from the project's own collections, so a check after a gesture needs no rebuild, while
// finding a row for an object added directly does. The constructor wires the imports before the
// plug-in starts, and the destructor stops the plug-in before it clears the project data.
struct ServicesEditingTest : ::testing::Test {
    // Members are built in the order they are declared, and Qt needs its application object before
    // any widget exists. This one has to stay above the host, which creates the accordion.
    QApplication* app = TestApplication();
    hoststest::Wiring wiring;
    Ref<vk::IStorageHosts4> hosts = hoststest::Hosts();
    Ref<rostertest::CDockHost> host{new rostertest::CDockHost};
    Ref<CHostRosterPlugin> plugin = Instance<CHostRosterPlugin>();
    Ref<vk::ICaseFile> project;
    Ref<vk::IDataFolder> root;
    // Borrowed from the plug-in, and null until the constructor has initialized it.
    ProjectList* tree = nullptr;

    ServicesEditingTest()
    {
        // The imports come before Initialize, so the plug-in finds its hosts, factories and logger
        // in place when it starts.
        rostertest::ImportPanelServices(host->Application(), wiring.logger.Get());
        Ref<vk::IDataServer> server;
        hosts->GetGenericServer(server.OutParam());
        Ref<ICollection> projects;
        QueryRef<vk::IDataServer3>(server.Get())->GetProjects(projects.OutParam());
        project = projects->GetItemRef<vk::ICaseFile>(0);
        // The same object as the project, seen as a folder: what is added to the root's
        // sub-folders or data sits directly under the project's row.
        root = QueryRef<vk::IDataFolder>(project.Get());
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_EQ(0, plugin->Initialize());
        tree = plugin->Tree();
        // Gives the rows a place to be laid out in and leaves empty space under the last one,
        // which some tests point at.
        host->accordion->resize(400, 400);
    }
    ~ServicesEditingTest() override
    {
        // The plug-in goes first, so that the project data is deleted with no running panel over
        // it. The deletion keeps one test's folders, items and links out of the next.
        plugin->Uninitialize();
        Ref<vk::IDataServer> server;
        hosts->GetGenericServer(server.OutParam());
        QueryRef<vk::IGenericDataServer>(server.Get())->DeleteAllProjectData();
    }

    Ref<vk::IDataFolder> Folder(const char* name, vk::IDataFolder* parent)
    {
        return rostertest::NewFolder(name, parent);
    }
    // Builds a further project as the folder helper builds a folder: named, and no longer waiting
    // for a name. It shows in the tree after the next rebuild, because it is added to the
    // collection that the server hands out.
    Ref<vk::ICaseFile> Project(const char* name)
    {
        Ref<vk::ICaseFile> created;
        Instance<CCaseFileFactory>()->CreateProject(created.OutParam());
        Ref<vk::IDataFolder> folder = QueryRef<vk::IDataFolder>(created.Get());
        folder->SetName(name);
        folder->SetNew(false);
        Ref<vk::IDataServer> server;
        hosts->GetGenericServer(server.OutParam());
        Ref<ICollection> projects;
        QueryRef<vk::IDataServer3>(server.Get())->GetProjects(projects.OutParam());
        projects->Add(created.Get());
        return created;
    }
    Ref<datatest::CTestData> Data(vk::IDataFolder* folder, const char* name, const std::string& file = "")
    {
        return rostertest::AddItem(folder, name, file);
    }
    // Records a failure and still returns null when no row stands for the object, since ASSERT
    // cannot be used in a function with a result. For an object that shows in two rows this gives
    // the upper one, so a test that needs the lower row has to walk the tree itself.
    QTreeWidgetItem* Row(IObject* object)
    {
        QTreeWidgetItem* row = tree->FindItemByObject(object);
        EXPECT_NE(row, nullptr);
        return row;
    }
    QTreeWidgetItem* Row(vk::IDataFolder* folder) { return Row(static_cast<IObject*>(folder)); }
    QTreeWidgetItem* Row(vk::IData* data) { return Row(static_cast<IObject*>(data)); }
    // Selects the rows one by one in the order given, which lets a test choose a selection order
    // that differs from the order on screen. The current item is not moved by this.
    void Select(const std::vector<QTreeWidgetItem*>& rows)
    {
        tree->clearSelection();
        for (QTreeWidgetItem* row : rows)
            row->setSelected(true);
    }
    // The point is in the viewport's coordinates, which is also where the drag events are sent.
    QPoint At(QTreeWidgetItem* row) { return tree->visualItemRect(row).center(); }
    // The menu is built but not shown, so nothing waits for a click. The "(none)" entry keeps a
    // row without a menu from comparing equal to an empty list.
    std::vector<std::string> MenuOf(QTreeWidgetItem* row)
    {
        ProjectList::ContextMenu context = tree->MakeContextMenu(At(row));
        return context.menu ? toolstest::MenuTexts(context.menu.get()) : std::vector<std::string>{"(none)"};
    }
    void Choose(QTreeWidgetItem* row, const char* entry)
    {
        // The context is kept until the entry has run: it holds the menu, the menu holds the
        // actions, and RunContextEntry needs both the context and the action picked from it.
        ProjectList::ContextMenu context = tree->MakeContextMenu(At(row));
        ASSERT_TRUE(context.menu);
        for (QAction* action : context.menu->actions())
            if (action->text() == entry) {
                tree->RunContextEntry(context, action);
                return;
            }
        ADD_FAILURE() << "no entry " << entry;
    }
    // Lists the names in collection order, so comparing the result checks the place of a folder or
    // item as well as its presence.
    std::vector<std::string> Names(vk::IDataFolder* folder, bool subFolders)
    {
        std::vector<std::string> names;
        Ref<ICollection2> items;
        subFolders ? folder->GetSubFolders(items.OutParam()) : folder->GetData(items.OutParam());
        for (int i = 0; i < items->GetCount(); ++i) {
            Ref<IString> name;
            if (subFolders)
                items->GetItemRef<vk::IDataFolder>(i)->GetName(name.OutParam());
            else
                items->GetItemRef<vk::IData>(i)->GetName(name.OutParam());
            names.push_back(Text(name.Get()));
        }
        return names;
    }
    int LinkCount(vk::ICaseFile* of)
    {
        Ref<ICollection2> links;
        of->GetLinks(links.OutParam());
        return links->GetCount();
    }
    // Drags the row onto the target row with real drag events; whether the
    // tree took the move and the drop.
    std::pair<bool, bool> DragOnto(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
    {
        // The payload carries the record as a bare pointer in a property, so this reference keeps
        // the record alive until the last event has been handled.
        Ref<vk::IDragDropData> record;
        std::unique_ptr<QMimeData> mime = tree->MakeDragPayload(dragged, false, record);
        EXPECT_TRUE(mime);
        const QPoint at = At(target);
        QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        // Events go to the viewport because a Qt item view receives its drag events there and
        // passes them to its own handlers. Enter comes before move and drop, as in a real drag.
        QCoreApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &move);
        // Sent even when the move was refused, which Qt would not do in a real drag. The second
        // half of the result thus shows what the tree does with a drop that nothing allowed.
        QDropEvent drop(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &drop);
        return {move.isAccepted(), drop.isAccepted()};
    }
};

// Compares whole menus, entries and order together, first with nothing selected and then as a pair
// of data rows goes from unlinked to linked and back.
TEST_F(ServicesEditingTest, EachKindOfRowOffersItsOwnEntries)
{
    Ref<vk::IDataFolder> scans = Folder("Scans", root.Get());
    Ref<datatest::CTestData> clip = Data(scans.Get(), "clip", "/m/clip.mov");
    Ref<datatest::CTestData> note = Data(root.Get(), "note");
    rostertest::Rebuild(plugin.Get());
    struct Case {
        const char* name;
        QTreeWidgetItem* row;
        std::vector<std::string> entries;
    };
    const std::vector<Case> cases = {
        {"server", tree->topLevelItem(0), {"Add new project", "Delete All"}},
        {"project", Row(root.Get()), {"Add new folder", "Delete project"}},
        {"folder", Row(scans.Get()), {"Add new folder", "Delete folder"}},
        {"file data without links", Row(clip->Data()), {"Delete data", "Open containing folder"}},
        {"data without a file", Row(note->Data()), {"Delete data", "Open containing folder"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuOf(c.row), c.entries) << c.name;
    // The point lies near the bottom edge of a tree with a handful of rows, where no row can be
    // hit.
    EXPECT_FALSE(tree->MakeContextMenu(QPoint(5, tree->height() - 5)).menu) << "below the last row";

    // Column 1 holds nothing but the marker.
    EXPECT_TRUE(Row(clip->Data())->icon(1).isNull());
    EXPECT_FALSE(Row(clip->Data())->data(1, Qt::UserRole).isValid());

    // Two data rows of one project: link, then after linking unlink, never
    // both; linked data can be opened alone.
    Select({Row(clip->Data()), Row(note->Data())});
    // The link entry comes from the selection and not from the row alone: the same row offered two
    // entries above, when nothing was selected, and offers three now.
    EXPECT_EQ(MenuOf(Row(note->Data())),
              (std::vector<std::string>{"Link selected data", "Delete data", "Open containing folder"}));
    Choose(Row(note->Data()), "Link selected data");
    EXPECT_EQ(LinkCount(project.Get()), 1);
    // The link is in the project at once, as the count shows. The marker is looked at after a
    // rebuild, with the rows found and selected afresh.
    rostertest::Rebuild(plugin.Get());
    Select({Row(clip->Data()), Row(note->Data())});
    EXPECT_EQ(MenuOf(Row(note->Data())),
              (std::vector<std::string>{"Unlink selected data", "Open this data in a new tab", "Delete data",
                                        "Open containing folder"}));
    EXPECT_FALSE(tree->FindItemByObject(clip->Data())->icon(1).isNull());
    EXPECT_FALSE(tree->FindItemByObject(clip->Data())->data(1, Qt::UserRole).isValid());

    Choose(Row(note->Data()), "Open this data in a new tab");
    EXPECT_EQ(host->opened, std::vector<std::string>{"note"});
    // The host's flag is off while data opens alone. If it stayed off, whatever was opened next
    // would open without its linked data too.
    EXPECT_TRUE(host->complexViewBuilders) << "switched back on after opening";
    Choose(Row(note->Data()), "Unlink selected data");
    EXPECT_EQ(LinkCount(project.Get()), 0);
}

// The link marker is the data's own: an item that a server holds as well as its
// project shows it in both rows, and loses it in both when the link goes.
TEST_F(ServicesEditingTest, ALinkedItemHeldInTwoPlacesShowsItsMarkerInBoth)
{
    Ref<datatest::CTestData> clip = Data(root.Get(), "clip", "/m/clip.mov");
    Ref<datatest::CTestData> note = Data(root.Get(), "note");
    Ref<vk::IDataServer> server;
    hosts->GetGenericServer(server.OutParam());
    // The same object is now held by the project and by the server itself, which gives it two rows
    // after the rebuild.
    ASSERT_EQ(0, QueryRef<vk::IGenericDataServer>(server.Get())->AddData(clip->Data()));
    // Walks the whole tree and notes one value for each row of the clip, so the length of the
    // result also proves that there are exactly two. Both sides are compared as IObject pointers,
    // because pointers to different interfaces of one object need not be equal.
    auto markers = [&] {
        std::vector<bool> shown;
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
            if (tree->GetItemObject(*it).Get() == static_cast<IObject*>(clip->Data()))
                shown.push_back(!(*it)->icon(1).isNull());
        return shown;
    };
    rostertest::Rebuild(plugin.Get());
    EXPECT_EQ(markers(), (std::vector<bool>{false, false}));
    // One of the clip's two rows is selected here. The marker still has to appear in both, since
    // the link belongs to the item and not to the row.
    Select({Row(clip->Data()), Row(note->Data())});
    ASSERT_EQ(tree->LinkSelectedData(), 0);
    rostertest::Rebuild(plugin.Get());
    EXPECT_EQ(markers(), (std::vector<bool>{true, true}));
    Select({Row(clip->Data()), Row(note->Data())});
    ASSERT_EQ(tree->UnlinkSelectedData(), 0);
    rostertest::Rebuild(plugin.Get());
    EXPECT_EQ(markers(), (std::vector<bool>{false, false}));
    // The fixture's destructor clears project data. This item was also added to the server
    // directly, so the test takes it off again.
    QueryRef<vk::IGenericDataServer>(server.Get())->RemoveData(clip->Data());
}

// Runs the entries that add and delete, and checks the project after each. The steps build on one
// another: the new folder made first is the one whose name editor is opened and then left.
TEST_F(ServicesEditingTest, EntriesChangeTheProjects)
{
    Ref<vk::IDataFolder> scans = Folder("Scans", root.Get());
    Folder("Older", scans.Get());
    Ref<datatest::CTestData> clip = Data(scans.Get(), "clip", "/m/clip.mov");
    Ref<vk::IDataFolder> doomed = Folder("Doomed", root.Get());
    rostertest::Rebuild(plugin.Get());

    // "Older" is there to show the place: the entry puts the new folder before it, whereas the
    // fixture's own helper adds folders at the end.
    Choose(Row(scans.Get()), "Add new folder");
    EXPECT_EQ(Names(scans.Get(), true), (std::vector<std::string>{"New Folder", "Older"}));
    // The new folder's name editor opens after the rebuild.
    host->accordion->show();
    rostertest::Rebuild(plugin.Get());
    tree->StartEditingNewFolder();
    QLineEdit* editor = nullptr;
    // The editor is a descendant of the tree, and other line edits may be among them. A widget
    // counts as visible only when its parents are shown, which is why the accordion was shown
    // first.
    for (QLineEdit* open : tree->findChildren<QLineEdit*>())
        if (open->isVisible())
            editor = open;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "New Folder");
    // Moving the selection ends the wait for a name.
    tree->setCurrentItem(Row(clip->Data()));
    Ref<ICollection2> subs;
    scans->GetSubFolders(subs.OutParam());
    // Starts as true, so a call that fails to write its answer fails the check. Index 0 is the new
    // folder, which stands before "Older".
    bool isNew = true;
    subs->GetItemRef<vk::IDataFolder>(0)->IsNew(&isNew);
    EXPECT_FALSE(isNew);

    Choose(Row(clip->Data()), "Delete data");
    EXPECT_TRUE(Names(scans.Get(), false).empty());
    Choose(Row(doomed.Get()), "Delete folder");
    PumpNotificationMessages();
    EXPECT_EQ(Names(root.Get(), true), std::vector<std::string>{"Scans"});

    Choose(tree->topLevelItem(0), "Add new project");
    Ref<vk::IDataServer> server;
    hosts->GetGenericServer(server.OutParam());
    Ref<ICollection> projects;
    QueryRef<vk::IDataServer3>(server.Get())->GetProjects(projects.OutParam());
    // Stops the test here if the count is wrong, before the first project is asked for by index.
    ASSERT_EQ(projects->GetCount(), 2);
    EXPECT_NE(projects->GetItemRef<vk::ICaseFile>(0).Get(), project.Get()) << "the new project comes first";
}

// Tries selections that may and may not be linked, then unlinks. Two items count as one project's
// even when one of them sits in a sub-folder, as "b" does in "Scans".
TEST_F(ServicesEditingTest, SelectionsLinkOnlyDataOfOneProject)
{
    Ref<vk::ICaseFile> other = Project("Other");
    Ref<vk::IDataFolder> scans = Folder("Scans", root.Get());
    Ref<datatest::CTestData> a = Data(root.Get(), "a");
    Ref<datatest::CTestData> b = Data(scans.Get(), "b");
    Ref<datatest::CTestData> c = Data(QueryRef<vk::IDataFolder>(other.Get()).Get(), "c");
    rostertest::Rebuild(plugin.Get());
    struct Case {
        const char* name;
        std::vector<QTreeWidgetItem*> rows;
        bool canLink;
    };
    // The case that links comes last because it is the one that changes the project. For each case
    // before it, CanUnlinkSelectedData has to stay false both before and after the attempt.
    const std::vector<Case> cases = {
        {"one item", {Row(a->Data())}, false},
        {"with a folder", {Row(a->Data()), Row(scans.Get())}, false},
        {"with the server", {Row(a->Data()), tree->topLevelItem(0)}, false},
        {"two projects", {Row(a->Data()), Row(c->Data())}, false},
        {"one project", {Row(a->Data()), Row(b->Data())}, true},
    };
    for (const Case& k : cases) {
        Select(k.rows);
        EXPECT_EQ(tree->CanLinkSelectedData(), k.canLink) << k.name;
        EXPECT_FALSE(tree->CanUnlinkSelectedData()) << k.name;
        // The link is really attempted in every case, so a refused selection must fail in the call
        // as well as in the question before it.
        EXPECT_EQ(tree->LinkSelectedData() >= 0, k.canLink) << k.name;
        EXPECT_EQ(tree->CanUnlinkSelectedData(), k.canLink) << k.name;
    }
    EXPECT_EQ(LinkCount(project.Get()), 1);
    // The selection is still "a" and "b" from the last case. The repeat is refused, and the count
    // checked further down is still one.
    EXPECT_LT(tree->LinkSelectedData(), 0) << "the same link twice";
    EXPECT_EQ(LinkCount(other.Get()), 0);

    // Unlinking takes the selected rows as they are: the first item's project
    // holds no link of them and says so; nothing is removed.
    const std::vector<std::vector<QTreeWidgetItem*>> unlinkable = {{Row(a->Data()), Row(c->Data())},
                                                                   {Row(a->Data()), Row(scans.Get())}};
    for (const auto& rows : unlinkable) {
        Select(rows);
        EXPECT_EQ(tree->UnlinkSelectedData(), -7);
    }
    // A single item is turned down with a code of its own, different from the one for rows that
    // form no link, so the two refusals can be told apart.
    Select({Row(a->Data())});
    EXPECT_EQ(tree->UnlinkSelectedData(), -1) << "one item";
    EXPECT_EQ(LinkCount(project.Get()), 1);
    // The rows are selected in the opposite order to the one used for linking, and the link is
    // still found.
    Select({Row(b->Data()), Row(a->Data())});
    EXPECT_EQ(tree->UnlinkSelectedData(), 0);
    EXPECT_EQ(LinkCount(project.Get()), 0);
}

// A new link lists its items from the lowest selected row up, whatever the
// order of the selection; an item that shows twice is placed by the row that
// is selected.
TEST_F(ServicesEditingTest, ANewLinkListsItsItemsFromTheLowestRowUp)
{
    Ref<vk::IDataFolder> early = Folder("Early", root.Get());
    Ref<datatest::CTestData> x = Data(root.Get(), "x");
    Ref<datatest::CTestData> y = Data(root.Get(), "y");
    Ref<datatest::CTestData> z = Data(root.Get(), "z");
    // The clip shows twice: in the folder above x, and after z.
    Ref<datatest::CTestData> clip = Data(early.Get(), "clip", "/m/clip.mov");
    Ref<ICollection2> rootData;
    root->GetData(rootData.OutParam());
    rootData->Add(clip->Data());
    rostertest::Rebuild(plugin.Get());
    // Reads the newest link, the last in the project's collection. The callers assert that linking
    // succeeded first, because with no link the index would be -1.
    auto linked = [&] {
        Ref<ICollection2> links;
        project->GetLinks(links.OutParam());
        Ref<ICollection2> items;
        links->GetItemRef<vk::IDataLink>(links->GetCount() - 1)->GetItems(items.OutParam());
        std::vector<std::string> names;
        for (int i = 0; i < items->GetCount(); ++i) {
            Ref<IString> name;
            items->GetItemRef<vk::IData>(i)->GetName(name.OutParam());
            names.push_back(Text(name.Get()));
        }
        return names;
    };
    Select({Row(x->Data()), Row(z->Data()), Row(y->Data())});
    ASSERT_EQ(tree->LinkSelectedData(), 0);
    // The rows stand as x, y, z from the top and were selected as x, z, y. Neither of these orders
    // comes out: the link lists z, y, x.
    EXPECT_EQ(linked(), (std::vector<std::string>{"z", "y", "x"}));
    QTreeWidgetItem* lowerClip = nullptr;
    // Runs to the end and keeps the last match, which is the clip's lower row. The check after the
    // loop makes sure that Row would have given the other one.
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
        if (tree->GetItemObject(*it).Get() == static_cast<IObject*>(clip->Data()))
            lowerClip = *it;
    ASSERT_NE(lowerClip, Row(clip->Data()));
    Select({Row(x->Data()), lowerClip});
    ASSERT_EQ(tree->LinkSelectedData(), 0);
    // The selected clip row stands below z and so comes before x. Had the clip been placed by its
    // upper row, which is above x, the result would have been x, clip.
    EXPECT_EQ(linked(), (std::vector<std::string>{"clip", "x"}));
}

// A room server stand-in: it takes the data it is asked about.
class CRoomServer : public hoststest::CTestServer, public vk::IServicesListItem {
public:
    CRoomServer() : CTestServer("room") {}
    QVL_IMPLEMENT_OBJECT(CRoomServer)
    int QueryInterface(const char* id, void** out) override
    {
        // The extra interface is answered here and every other id goes to the base class. The
        // pointer handed out counts as a reference of the caller's, hence the AddRef.
        if (std::string(id) == vk::IServicesListItem::IID()) {
            *out = static_cast<vk::IServicesListItem*>(this);
            AddRef();
            return 0;
        }
        return CTestServer::QueryInterface(id, out);
    }
    int IsDropTarget(bool* out) override
    {
        *out = true;
        return 0;
    }
    // Takes an object that is data, and only while master is set. A folder does not answer to
    // vk::IData, so the query gives null and the offer is turned down.
    int CanDrop(vk::IDragDropData* data, bool* out) override
    {
        Ref<IObject> object;
        data->GetData(object.OutParam());
        *out = static_cast<bool>(QueryRef<vk::IData>(object.Get())) && master;
        return 0;
    }
    int Drop(vk::IDragDropData* data) override
    {
        Ref<IObject> object;
        data->GetData(object.OutParam());
        dropped.push_back(object);
        return 0;
    }
    // Cleared by a test to make the room turn down data that it took a moment before.
    bool master = true;
    // The dropped objects in order of arrival, held by reference so that they can be compared
    // later.
    std::vector<Ref<IObject>> dropped;
};

// Starts from Outer holding "a" and the folder Inner with "d", and Side holding "b" and "c", next
// to a second project. The refused drags run first and must leave this as it is, because the
// accepted ones count on it.
TEST_F(ServicesEditingTest, DraggedRowsGoWhereTheyMay)
{
    Ref<vk::ICaseFile> other = Project("Other");
    Ref<vk::IDataFolder> otherRoot = QueryRef<vk::IDataFolder>(other.Get());
    Ref<vk::IDataFolder> outer = Folder("Outer", root.Get());
    Ref<vk::IDataFolder> inner = Folder("Inner", outer.Get());
    Ref<vk::IDataFolder> side = Folder("Side", root.Get());
    Ref<datatest::CTestData> a = Data(outer.Get(), "a");
    Ref<datatest::CTestData> b = Data(side.Get(), "b");
    Ref<datatest::CTestData> c = Data(side.Get(), "c");
    Ref<datatest::CTestData> d = Data(inner.Get(), "d");
    host->accordion->show();
    rostertest::Rebuild(plugin.Get());
    Select({Row(a->Data()), Row(d->Data())});
    // Links "a" with "d", which lies one folder deeper. The move of Outer further down has to find
    // it there.
    ASSERT_EQ(tree->LinkSelectedData(), 0);

    struct Case {
        const char* name;
        IObject* dragged;
        IObject* target;
        bool taken;
    };
    // A null object stands for the server's row, which has no object in this table. The last value
    // is what the drop returns; the move is expected to be refused in each case.
    const std::vector<Case> refused = {
        {"folder onto itself", outer.Get(), outer.Get(), false},
        {"folder into its own sub-folder", outer.Get(), inner.Get(), false},
        {"project onto a folder", root.Get(), side.Get(), false},
        // Refused as it moves; a drop there anyway puts it back in its place.
        {"data onto itself", b->Data(), b->Data(), true},
        {"data onto the server", b->Data(), nullptr, false},
        {"server onto a folder", nullptr, side.Get(), false},
    };
    for (const Case& k : refused) {
        QTreeWidgetItem* dragged = k.dragged ? Row(k.dragged) : tree->topLevelItem(0);
        QTreeWidgetItem* target = k.target ? Row(k.target) : tree->topLevelItem(0);
        EXPECT_EQ(DragOnto(dragged, target), std::make_pair(false, k.taken)) << k.name;
    }
    EXPECT_EQ(Names(outer.Get(), true), std::vector<std::string>{"Inner"});
    EXPECT_EQ(Names(side.Get(), false), (std::vector<std::string>{"b", "c"}));

    // Data onto a data row lands at that row's place in its folder.
    EXPECT_EQ(DragOnto(Row(a->Data()), Row(c->Data())), std::make_pair(true, true));
    // "c" stood at index 1. The dropped "a" takes that index and "c" moves on to 2.
    EXPECT_EQ(Names(side.Get(), false), (std::vector<std::string>{"b", "a", "c"}));
    rostertest::Rebuild(plugin.Get());
    // A folder onto another project's folder row, its data losing its links.
    EXPECT_EQ(DragOnto(Row(outer.Get()), Row(otherRoot.Get())), std::make_pair(true, true));
    EXPECT_EQ(Names(otherRoot.Get(), true), std::vector<std::string>{"Outer"});
    // "a" has already left for Side, so moving Outer takes just "d" to the other project. The link
    // would then reach across two projects; it is gone from the first and not made anew in the
    // second.
    EXPECT_EQ(LinkCount(project.Get()), 0);
    EXPECT_EQ(LinkCount(other.Get()), 0);
    rostertest::Rebuild(plugin.Get());
    // Data onto a folder row goes to its end.
    EXPECT_EQ(DragOnto(Row(b->Data()), Row(inner.Get())), std::make_pair(true, true));
    // Inner went to the other project along with Outer, so this drop also crosses projects. "b" is
    // placed after "d", which was there before.
    EXPECT_EQ(Names(inner.Get(), false), (std::vector<std::string>{"d", "b"}));
}

// A collection factory that makes nothing.
class CNoCollections : public ICollectionFactory, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CNoCollections)
    int QueryInterface(const char* id, void** out) override
    {
        // All three ids lead to the same ICollectionFactory part, so the object gives one pointer
        // whichever way it is asked.
        return QueryFromTable(id, out,
                              {QueryPart<ICollectionFactory>(ICollectionFactory::IID(), this),
                               QueryPart<ICollectionFactory>(IObject::IID(), this),
                               QueryPart<ICollectionFactory>(IObjectBase::IID(), this)});
    }
    int CreateCollection(ICollection** out) override
    {
        *out = nullptr;
        // Fails with a null result, so a caller that checks either the code or the pointer sees
        // that there is no collection.
        return -1;
    }
};

// Data that cannot be followed through the move stays where it was, with its
// links: it never sits in one project linked from another.
TEST_F(ServicesEditingTest, ADropThatCannotListWhatMovesMovesNothing)
{
    Ref<vk::ICaseFile> other = Project("Other");
    Ref<vk::IDataFolder> otherRoot = QueryRef<vk::IDataFolder>(other.Get());
    Ref<vk::IDataFolder> outer = Folder("Outer", root.Get());
    Ref<datatest::CTestData> a = Data(outer.Get(), "a");
    Ref<datatest::CTestData> b = Data(root.Get(), "b");
    host->accordion->show();
    rostertest::Rebuild(plugin.Get());
    Select({Row(a->Data()), Row(b->Data())});
    ASSERT_EQ(tree->LinkSelectedData(), 0);
    ASSERT_EQ(LinkCount(project.Get()), 1);

    Ref<CNoCollections> none(new CNoCollections);
    // Swapped in after linking, so that the link is made with the real factory and the failure
    // meets the drop alone.
    Import<CHostRosterPlugin>("CollectionFactory", static_cast<ICollectionFactory*>(none.Get()));
    ::testing::internal::CaptureStdout();
    const std::pair<bool, bool> taken = DragOnto(Row(a->Data()), Row(otherRoot.Get()));
    const std::string output = ::testing::internal::GetCapturedStdout();
    // The real factory is put back before any check, so a failed check cannot leave the plug-in
    // with the one that makes nothing.
    Import<CHostRosterPlugin>("CollectionFactory",
                              static_cast<ICollectionFactory*>(Instance<CollectionFactory>().Get()));
    // Only the drop is judged here. Whether the move was accepted beforehand makes no difference
    // to the test.
    EXPECT_FALSE(taken.second);
    EXPECT_NE(output.find("QVL_ASSERT_AND_RETURN_IF"), std::string::npos) << output;
    EXPECT_EQ(Names(outer.Get(), false), std::vector<std::string>{"a"});
    EXPECT_TRUE(Names(otherRoot.Get(), false).empty());
    EXPECT_EQ(LinkCount(project.Get()), 1);
}

// A drop that arrives without the move that asked first, or with a payload
// that is not the application's, is refused with its check line and moves
// nothing.
TEST_F(ServicesEditingTest, RefusedDropsWriteTheirCheckLines)
{
    Ref<vk::IDataFolder> outer = Folder("Outer", root.Get());
    Ref<vk::IDataFolder> inner = Folder("Inner", outer.Get());
    host->accordion->show();
    rostertest::Rebuild(plugin.Get());
    Ref<vk::IDragDropData> record;
    // Outer is to be dropped on Inner, its own sub-folder. A move event would have refused this,
    // and the loop below sends none.
    std::unique_ptr<QMimeData> ownSubFolder = tree->MakeDragPayload(Row(outer.Get()), false, record);
    ASSERT_TRUE(ownSubFolder);
    QMimeData foreign;
    // Has the property that the application's payloads have, but it points to a project instead of
    // a drag record. The enter event still accepts it, and the drop is where it fails.
    foreign.setProperty(vk::kDragDropDataProperty, QVariant::fromValue(static_cast<void*>(project.Get())));
    // The two refusals end in different checks, one on a condition and one on null. The expected
    // text stops right after the source's name, so a check may move within its source without
    // breaking the test.
    const std::pair<QMimeData*, const char*> cases[] = {
        {ownSubFolder.get(), "QVL_ASSERT_AND_RETURN_IF: [src/ProjectList:"},
        {&foreign, "QVL_ASSERT_AND_RETURN_IF_NULL: [src/ProjectList:"},
    };
    for (const auto& c : cases) {
        QDragEnterEvent enter(At(Row(inner.Get())), Qt::MoveAction, c.first, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted()) << c.second;
        ::testing::internal::CaptureStdout();
        QDropEvent drop(At(Row(inner.Get())), Qt::MoveAction, c.first, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &drop);
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(drop.isAccepted()) << c.second;
        EXPECT_NE(output.find(c.second), std::string::npos) << output;
    }
    EXPECT_EQ(Names(outer.Get(), true), std::vector<std::string>{"Inner"});
    EXPECT_TRUE(Names(inner.Get(), true).empty());

    // Below the last row there is no target, whose project is not found.
    Ref<datatest::CTestData> a = Data(outer.Get(), "a");
    // "a" was added after the last rebuild and has no row until this one.
    rostertest::Rebuild(plugin.Get());
    std::unique_ptr<QMimeData> data = tree->MakeDragPayload(Row(a->Data()), false, record);
    const QPoint empty(5, tree->viewport()->height() - 5);
    // Makes sure that the point really misses every row; otherwise the drop would test an ordinary
    // target.
    ASSERT_EQ(tree->itemAt(empty), nullptr);
    QDragEnterEvent enter(empty, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &enter);
    ::testing::internal::CaptureStdout();
    QDropEvent below(empty, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &below);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(below.isAccepted());
    EXPECT_NE(output.find("QVL_ASSERT_AND_RETURN_IF_FAILED: [src/ProjectList:"), std::string::npos) << output;
    EXPECT_EQ(Names(outer.Get(), false), std::vector<std::string>{"a"});
}

// The room decides for itself what it takes, and the tree asks it through CanDrop before handing
// anything over with Drop.
TEST_F(ServicesEditingTest, ARoomServerTakesTheDropsItAccepts)
{
    Ref<CRoomServer> room(new CRoomServer);
    // Gives the room a child row, so that a drop on a row beneath it can be tried as well.
    room->items.push_back(datatest::Item("shared"));
    int index = -1;
    ASSERT_GE(hosts->AddServer(room->Server(), &index), 0);
    Ref<datatest::CTestData> a = Data(root.Get(), "a", "/m/a.png");
    Ref<vk::IDataFolder> side = Folder("Side", root.Get());
    host->accordion->show();
    rostertest::Rebuild(plugin.Get());
    // The generic server holds the first top-level row and the room, added after it, the second.
    QTreeWidgetItem* roomRow = tree->topLevelItem(1);
    ASSERT_NE(roomRow, nullptr);

    // The drop event stays unaccepted although the room received the data. The item is shared and
    // not moved, so it must still be in its own project afterwards.
    EXPECT_EQ(DragOnto(Row(a->Data()), roomRow), std::make_pair(true, false)) << "taken by the room, not moved";
    EXPECT_EQ(DragOnto(Row(a->Data()), roomRow->child(0)), std::make_pair(true, false)) << "a row under the room";
    ASSERT_EQ(room->dropped.size(), 2u);
    EXPECT_EQ(room->dropped[0].Get(), static_cast<IObject*>(a->Data()));
    EXPECT_EQ(Names(root.Get(), false), std::vector<std::string>{"a"});
    EXPECT_EQ(DragOnto(Row(side.Get()), roomRow), std::make_pair(false, false)) << "a folder is refused";
    room->master = false;
    EXPECT_EQ(DragOnto(Row(a->Data()), roomRow), std::make_pair(false, false));
    // DragOnto sends the drop even after a refused move, so an unchanged count shows that neither
    // the folder nor the data reached the room's Drop.
    EXPECT_EQ(room->dropped.size(), 2u);
    hosts->RemoveServer(room->Server());
}

// Covers both ends of a drag: a payload of plain files, which the tree does not let in, and the
// payload that the tree itself makes for the views.
TEST_F(ServicesEditingTest, DragsFromOutsideAndTheAltKey)
{
    Ref<datatest::CTestData> a = Data(root.Get(), "a");
    host->accordion->show();
    rostertest::Rebuild(plugin.Get());
    QMimeData files;
    // The file need not exist, as the address is only built from the path and nothing is read.
    files.setUrls({QUrl::fromLocalFile("/tmp/x.png")});
    QDragEnterEvent enter(At(Row(a->Data())), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());

    // The payload the views read: the dragged object and, with Alt, the
    // request to open it alone.
    for (bool alone : {false, true}) {
        Ref<vk::IDragDropData> record;
        std::unique_ptr<QMimeData> mime = tree->MakeDragPayload(Row(a->Data()), alone, record);
        ASSERT_TRUE(mime);
        EXPECT_EQ(mime->property(vk::kDragDropDataProperty).value<void*>(), static_cast<void*>(record.Get()));
        Ref<IObject> carried;
        record->GetData(carried.OutParam());
        EXPECT_EQ(carried.Get(), static_cast<IObject*>(a->Data()));
        Ref<IVariant> flag =
            QueryRef<IUserDataContainer>(record.Get())->GetUserDataRef<IVariant>(vk::kUsingComplexViewBuildersKey);
        bool value = true;
        // With Alt the record carries a flag that reads false. Without it the expression is false
        // when there is no flag and also when the flag reads true, so both count as an ordinary
        // drag.
        EXPECT_EQ(flag && flag->GetBool(&value) >= 0 && !value, alone);
    }
}

// The application as the tab area and the context menu reach it: what it is
// asked to open, where, and whether linked data would open with it.
class COpeningHost : public shelltest::CHostDouble {
public:
    // The flag is copied at the moment of opening. It is switched back afterwards, so reading it
    // from the host later would not show how the data was opened.
    struct Opening {
        std::string name;
        vk::IDataView* view;
        bool complexViewBuilders;
    };
    int OpenDataInView(vk::IData* data, vk::IDataView* view) override
    {
        openings.push_back({Text(NameOf(data).Get()), view, complexViewBuilders});
        return 0;
    }
    static Ref<IString> NameOf(vk::IData* data)
    {
        Ref<IString> name;
        data->GetName(name.OutParam());
        return name;
    }
    std::vector<Opening> openings;
};

// Opens data in two ways, by a drop through the tab area and by the context menu, and checks the
// view and the flag that each of them passes on.
TEST_F(ServicesEditingTest, ADataRowDroppedOnAViewOpensThere)
{
    toolstest::ToolsWiring tools;
    Ref<COpeningHost> opener(new COpeningHost);
    CViewTabsArea* area = tools.area.Get();
    // Hands out the tab area with a reference for the caller to release. The area itself is held
    // by the tools wiring, which is declared before the host and so outlives it.
    opener->viewTabsArea = [area](vk::IViewTabsArea** out) {
        *out = Ref<vk::IViewTabsArea>(static_cast<vk::IViewTabsArea8*>(area)).Detach();
        return 0;
    };
    // This is how the tab area comes to reach the opening host. The plug-in still has the
    // fixture's host until its own import is replaced further down.
    shelltest::HostScope scope(opener.Get());
    Ref<vk::IViewTab7> tab = tools.AddTab(2);
    Ref<vk::IDataView10> second = toolstest::ToolsWiring::View(tab.Get(), 1);
    ASSERT_TRUE(second);
    Ref<datatest::CTestData> a = Data(root.Get(), "a", "/m/a.png");
    Ref<datatest::CTestData> b = Data(root.Get(), "b", "/m/b.png");
    rostertest::Rebuild(plugin.Get());

    // Dropped as the view drops it: the record names the view as target and
    // the tab area opens the data there; with Alt it opens alone.
    for (bool alone : {false, true}) {
        Ref<vk::IDragDropData> record;
        std::unique_ptr<QMimeData> mime = tree->MakeDragPayload(Row(a->Data()), alone, record);
        ASSERT_TRUE(mime);
        record->SetTarget(second.Get());
        EXPECT_GE(area->DropData(record.Get()), 0);
        ASSERT_FALSE(opener->openings.empty());
        EXPECT_EQ(opener->openings.back().name, "a");
        EXPECT_EQ(opener->openings.back().complexViewBuilders, !alone) << alone;
    }
    EXPECT_TRUE(opener->complexViewBuilders);

    // "Add this data to view" opens linked data alone in the active view.
    Import<CHostRosterPlugin>("Application", static_cast<vk::IApplication8*>(opener.Get()));
    Select({Row(a->Data()), Row(b->Data())});
    // The menu entry tried next is about linked data, so the two items have to be linked first.
    ASSERT_EQ(tree->LinkSelectedData(), 0);
    rostertest::Rebuild(plugin.Get());
    Ref<IObject> active;
    // The active view is read before the entry runs, so the comparison uses the view that was
    // active when the entry was chosen.
    tab->GetActiveView(active.OutParam());
    Choose(Row(b->Data()), "Add this data to view");
    // Two drops in the loop and one menu entry make three.
    ASSERT_EQ(opener->openings.size(), 3u);
    EXPECT_EQ(opener->openings.back().name, "b");
    EXPECT_EQ(static_cast<IObject*>(opener->openings.back().view),
              static_cast<IObject*>(QueryRef<vk::IDataView2>(active.Get()).Get()));
    EXPECT_FALSE(opener->openings.back().complexViewBuilders);
    EXPECT_TRUE(opener->complexViewBuilders);
    // The fixture's host is put back before the opening host goes out of scope, so the plug-in
    // shuts down with the application it started with.
    Import<CHostRosterPlugin>("Application", host->Application());
}

}  // namespace
