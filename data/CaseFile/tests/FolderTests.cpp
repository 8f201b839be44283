// Project folders, projects, links and the folder menu.
#include "CaseFileWiring.h"

#include <gtest/gtest.h>

#include <qvl/Delivery.h>

using namespace casefiletest;

namespace {

// Each test gets its own Wiring and recorder. Events of all watched objects land in the recorder's
// single list in the order they were raised, which lets tests compare whole sequences.
class FolderTest : public ::testing::Test {
protected:
    Wiring wiring;
    Ref<CRecorder> recorder{new CRecorder()};

    // Subscribes the recorder to the tree events of a folder or project.
    void Watch(IObject* object, const std::string& tag)
    {
        // The tag is put before the event name only when withSender is set, as in
        // "a.Updated:null"; otherwise events are recorded without their source.
        recorder->Tag(object, tag);
        // A project answers to vk::IDataFolder as well, so it has to be asked for as a project
        // first to subscribe to the project's own Updated event.
        if (Ref<vk::ICaseFile> project = QueryRef<vk::ICaseFile>(object))
            project->Updated(recorder.Get(), 0, true);
        else
            QueryRef<vk::IDataFolder>(object)->Updated(recorder.Get(), 0, true);
        QueryRef<vk::IDataFolder>(object)->DataRemoved(recorder.Get(), 0, true);
        QueryRef<vk::IDataFolder>(object)->NameChanged(recorder.Get(), 0, true);
        QueryRef<IModifiable>(object)->Modified(recorder.Get(), 0, true);
    }
};

// Starts from false, so an object that fails to answer reads as unmodified.
bool Modified(IObject* object)
{
    bool modified = false;
    QueryRef<IModifiable>(object)->IsModified(&modified);
    return modified;
}

}  // namespace

// Pins the state that the factory gives new objects, before anything has been set on them.
TEST_F(FolderTest, NewFolderAndProjectDefaults)
{
    Ref<vk::IDataFolder> folder;
    ASSERT_EQ(0, Instance<CCaseFileFactory>()->CreateFolder(folder.OutParam()));
    Ref<IString> name;
    folder->GetName(name.OutParam());
    EXPECT_EQ("New Folder", Text(name.Get()));
    bool flag = false;
    folder->IsNew(&flag);
    EXPECT_TRUE(flag);
    folder->IsNameEdited(&flag);
    EXPECT_FALSE(flag);
    EXPECT_FALSE(Modified(folder.Get()));

    Ref<vk::ICaseFile> project = NewProject();
    QueryRef<vk::IDataFolder>(project.Get())->GetName(name.OutParam());
    EXPECT_EQ("New Project", Text(name.Get()));
    project->IsDefault(&flag);
    EXPECT_FALSE(flag);
    project->GetAutoUnlink(&flag);
    EXPECT_TRUE(flag);
    Ref<IString> file;
    EXPECT_EQ(0, project->GetFileName(file.OutParam()));
    // A project without a file reports success and a null string, so callers must check the string
    // and not only the status.
    EXPECT_FALSE(file);
    // A null file name is refused, and the refusal must not mark the project as modified.
    EXPECT_EQ(-7, project->SetFileName(nullptr));
    EXPECT_FALSE(Modified(project.Get()));
    // A null output pointer has its own status, -4, distinct from the -7 for a null file name.
    EXPECT_EQ(-4, Instance<CCaseFileFactory>()->CreateProject(nullptr));
}

// Builds project > a > b > c, so that a change in c has three folders and the project to pass
// through.
TEST_F(FolderTest, ChangesTravelUpTheTreeInOrder)
{
    Ref<vk::ICaseFile> project = NewProject();
    Ref<vk::IDataFolder> a = NewFolder("a"), b = NewFolder("b"), c = NewFolder("c");
    SubFoldersOf(project.Get())->Add(a.Get());
    SubFoldersOf(a.Get())->Add(b.Get());
    SubFoldersOf(b.Get())->Add(c.Get());
    // Modified is raised only when the flag turns from false to true. Without this reset, a
    // project already modified by the setup would raise nothing when the item arrives.
    QueryRef<IModifiable>(project.Get())->SetModified(false);
    Watch(project.Get(), "project");
    Watch(a.Get(), "a");
    Watch(b.Get(), "b");
    Watch(c.Get(), "c");
    Ref<CTestData> item = Item("x", "/tmp/x.jpg");
    recorder->Tag(item->Data(), "x");

    // Four objects report into one list here, so the events need their tags to be told apart.
    recorder->withSender = true;
    DataOf(c.Get())->Add(item->Data());
    // One "Updated" per plain folder on the way up; the project turns modified.
    for (const char* folder : {"a", "b", "c"})
        EXPECT_EQ(1u, recorder->Count(std::string(folder) + ".Updated:null")) << folder;
    EXPECT_EQ(1u, recorder->Count("project.Modified"));
    // Four of the seven events are counted by name above; the total catches an extra or repeated
    // event that those counts would let through.
    EXPECT_EQ(7u, recorder->events.size());
    EXPECT_TRUE(Modified(project.Get()));

    recorder->events.clear();
    DataOf(c.Get())->Remove(item->Data());
    // "DataRemoved" at every level before the "Updated" events.
    ASSERT_GE(recorder->events.size(), 4u);
    // Only the first four events matter: each level reports the removal before any Updated
    // follows. Sorting them leaves the order among the levels open.
    std::vector<std::string> first(recorder->events.begin(), recorder->events.begin() + 4);
    std::sort(first.begin(), first.end());
    EXPECT_EQ(
        (std::vector<std::string>{"a.DataRemoved:x", "b.DataRemoved:x", "c.DataRemoved:x", "project.DataRemoved:x"}),
        first);

    // A modifiable item's own change reaches every folder above it.
    DataOf(b.Get())->Add(item->Data());
    // Drops the events of adding the item to b, so that what follows comes from the item's own
    // change.
    recorder->events.clear();
    item->SetModified(true);
    EXPECT_EQ(1u, recorder->Count("a.Updated:null"));
    EXPECT_EQ(1u, recorder->Count("b.Updated:null"));
    // c lies below b and no longer holds the item. Since it did hold it earlier, a count of zero
    // also shows that removal ended c's interest in it.
    EXPECT_EQ(0u, recorder->Count("c.Updated:null"));
}

TEST_F(FolderTest, RenameEventsAndFlags)
{
    // Setting the default name again changes nothing, so the folder starts unmodified. Any other
    // name here would use up the Modified event expected below.
    Ref<vk::IDataFolder> folder = NewFolder("New Folder");
    Watch(folder.Get(), "f");
    folder->SetName("New Folder");
    EXPECT_TRUE(recorder->events.empty());
    bool edited = true;
    folder->IsNameEdited(&edited);
    EXPECT_FALSE(edited);

    folder->SetName("Stones");
    // The first real rename also turns the folder modified, and that change brings an Updated of
    // its own before the NameChanged and Updated of the rename.
    EXPECT_EQ((std::vector<std::string>{"Modified", "Updated:null", "NameChanged", "Updated:null"}), recorder->events);
    recorder->events.clear();
    folder->SetName("Rough");
    // The folder is already modified, so the second rename leaves just the pair that belongs to
    // the name.
    EXPECT_EQ((std::vector<std::string>{"NameChanged", "Updated:null"}), recorder->events);
    recorder->events.clear();
    // Setting the flag to the value it has is silent.
    QueryRef<IModifiable>(folder.Get())->SetModified(true);
    EXPECT_TRUE(recorder->events.empty());
}

TEST_F(FolderTest, IconAndVisibility)
{
    Ref<vk::IDataFolder> folder = NewFolder("f");
    Ref<vk::IDataFolderGUI1> gui = QueryRef<vk::IDataFolderGUI1>(folder.Get());
    ASSERT_TRUE(gui);
    recorder->withSender = false;
    gui->IconUpdated(recorder.Get(), 0, true);
    gui->VisibleChanged(recorder.Get(), 0, true);
    folder->Updated(recorder.Get(), 0, true);
    // A non-null start value that is never dereferenced: only a GetIcon() that really writes null
    // can pass the check.
    QIcon* icon = reinterpret_cast<QIcon*>(1);
    gui->GetIcon(&icon);
    EXPECT_EQ(nullptr, icon);
    QIcon given;
    gui->SetIcon(&given);
    gui->GetIcon(&icon);
    EXPECT_NE(nullptr, icon);
    gui->SetIcon(nullptr);
    gui->GetIcon(&icon);
    EXPECT_EQ(nullptr, icon);
    // Starts at the opposite of the expected value, so the check shows that the default is visible
    // and was written.
    bool visible = false;
    gui->IsVisible(&visible);
    EXPECT_TRUE(visible);
    gui->SetVisible(true);
    gui->SetVisible(false);
    // SetVisible(true) is silent because the folder is visible already. Updated is subscribed too,
    // and its absence shows that neither icon nor visibility counts as a change of the tree.
    EXPECT_EQ((std::vector<std::string>{"IconUpdated:null", "VisibleChanged"}), recorder->events);
}

// The tree is root with a and b, sub below it with c, and deeper below sub with d.
TEST_F(FolderTest, ContainmentAndSearch)
{
    Ref<vk::ICaseFile> root = NewProject();
    Ref<vk::IDataFolder> sub = NewFolder("sub"), deeper = NewFolder("deeper");
    Ref<CTestData> a = Item("a"), b = Item("b"), c = Item("c"), d = Item("d");
    DataOf(root.Get())->Add(a->Data());
    DataOf(root.Get())->Add(b->Data());
    SubFoldersOf(root.Get())->Add(sub.Get());
    DataOf(sub.Get())->Add(c->Data());
    SubFoldersOf(sub.Get())->Add(deeper.Get());
    DataOf(deeper.Get())->Add(d->Data());

    bool found = true;
    // The last argument limits the search to the folder's own data: c sits in sub, so root finds
    // it only when the argument is false.
    root->ContainsData(c->Data(), &found, true);
    EXPECT_FALSE(found);
    root->ContainsData(c->Data(), &found, false);
    EXPECT_TRUE(found);
    EXPECT_EQ(-7, root->ContainsData(c->Data(), nullptr, false));
    // A folder counts as containing itself, even when the search does not go below it.
    sub->ContainsFolder(sub.Get(), &found, true);
    EXPECT_TRUE(found);

    Ref<vk::IDataFolder> holder;
    ASSERT_EQ(0, root->FindFolderOfData(d->Data(), holder.OutParam()));
    EXPECT_EQ(deeper.Get(), holder.Get());
    ASSERT_EQ(0, root->FindParentFolder(deeper.Get(), holder.OutParam()));
    EXPECT_EQ(sub.Get(), holder.Get());
    // Searching from the folder that is itself looked for gives that folder back, not a failure.
    // Code that walks upwards must allow for this.
    ASSERT_EQ(0, sub->FindParentFolder(sub.Get(), holder.OutParam()));
    EXPECT_EQ(sub.Get(), holder.Get());
    Ref<CTestData> stranger = Item("s");
    // Data found nowhere in the tree gives -1.
    EXPECT_EQ(-1, root->FindFolderOfData(stranger->Data(), holder.OutParam()));

    Ref<ICollection> all;
    ASSERT_EQ(0, QueryRef<vk::IDataFolder>(root.Get())->GetAllData(all.OutParam()));
    std::vector<std::string> names;
    for (int i = 0; i < all->GetCount(); ++i)
        names.push_back(static_cast<CTestData*>(all->GetItemRef<vk::IFileData1>(i).Get())->name);
    // A folder's own data come before those of its sub-folders, in the order they were added.
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d"}), names);
}

TEST_F(FolderTest, MenuDeletesTheTargetLaterFromTheQueue)
{
    Ref<vk::ICaseFile> project = NewProject();
    Ref<vk::IDataFolder> sub = NewFolder("sub"), deeper = NewFolder("deeper");
    SubFoldersOf(project.Get())->Add(sub.Get());
    SubFoldersOf(sub.Get())->Add(deeper.Get());
    DataOf(sub.Get())->Add(Item("one")->Data());
    DataOf(deeper.Get())->Add(Item("two")->Data());

    // Expects exactly one entry in the menu and returns it.
    auto menuItem = [](IObject* object) {
        Ref<ICollection> items;
        QueryRef<vk::IMenu>(object)->GetItems(items.OutParam());
        EXPECT_EQ(1, items->GetCount());
        return items->GetItemRef<vk::IMenuItem>(0);
    };
    Ref<vk::IMenuItem> projectItem = menuItem(project.Get());
    Ref<vk::IMenuItem> folderItem = menuItem(sub.Get());
    Ref<IString> text;
    projectItem->GetText(text.OutParam());
    EXPECT_EQ("Delete project", Text(text.Get()));
    folderItem->GetText(text.OutParam());
    EXPECT_EQ("Delete folder", Text(text.Get()));

    Ref<IObject> commandObject;
    folderItem->GetCommand(commandObject.OutParam());
    Ref<ICommand> command = QueryRef<ICommand>(commandObject.Get());
    ASSERT_TRUE(command);
    // Execute() refuses a missing target and one that is no folder, both with -1.
    EXPECT_EQ(-1, command->Execute(nullptr));
    EXPECT_EQ(-1, command->Execute(Item("not a folder")->Data()));

    // The target alone decides: the project's own entry deletes a folder.
    Ref<vk::IDataFolder> spare = NewFolder("spare");
    SubFoldersOf(project.Get())->Add(spare.Get());
    Ref<IObject> projectCommand;
    projectItem->GetCommand(projectCommand.OutParam());
    EXPECT_EQ(0, QueryRef<ICommand>(projectCommand.Get())->Execute(spare.Get()));
    PumpNotificationMessages();
    // One folder is left, which is sub: the command removed its target, spare, and not the project
    // whose menu it came from.
    EXPECT_EQ(1, SubFoldersOf(project.Get())->GetCount());

    // Clears whatever was logged so far, so that the two lines checked below belong to the
    // deletion of sub.
    wiring.logger->entries.clear();
    EXPECT_EQ(0, command->Execute(sub.Get()));
    // Execute() has only asked for the deletion. The folder stays in its parent until the queue is
    // pumped, so the caller may still use it.
    EXPECT_EQ(1, SubFoldersOf(project.Get())->GetCount());
    PumpNotificationMessages();
    EXPECT_EQ(0, SubFoldersOf(project.Get())->GetCount());
    // Deletion also empties the folder itself; the test's own reference to sub now sees neither
    // data nor sub-folders.
    EXPECT_EQ(0, DataOf(sub.Get())->GetCount());
    EXPECT_EQ(0, SubFoldersOf(sub.Get())->GetCount());
    // One line per data item and none for the folders. The level counts from the deleted folder:
    // "one" lies in sub on level 0, "two" in deeper on level 1.
    ASSERT_EQ(2u, wiring.logger->entries.size());
    EXPECT_EQ("Delete data 'one' from folder 'sub' on level 0", wiring.logger->entries[0].message);
    EXPECT_EQ("Delete data 'two' from folder 'deeper' on level 1", wiring.logger->entries[1].message);
    for (const auto& entry : wiring.logger->entries) {
        EXPECT_EQ("com.velquor.vk.CCaseFileFactory/1.0", entry.source);
        EXPECT_EQ(2, entry.level);
        EXPECT_EQ("Main", entry.channel);
        EXPECT_EQ("CDataFolder::DeleteAllSubFoldersAndDataRecursively", entry.function);
        EXPECT_EQ("CDataFolder", entry.file);
    }
}

TEST(FolderMenu, EmptyWithoutTheMenuItemFactory)
{
    // A plain TEST, because the fixture's Wiring would import the menu factory.
    Wiring wiring(false);
    Ref<vk::IDataFolder> folder = NewFolder("f");
    Ref<ICollection> items;
    QueryRef<vk::IMenu>(folder.Get())->GetItems(items.OutParam());
    // Without the factory the menu still answers with an empty collection instead of null, so
    // callers can count it without a check.
    EXPECT_EQ(0, items->GetCount());
    Ref<IString> text;
    QueryRef<vk::IMenu>(folder.Get())->GetText(text.OutParam());
    EXPECT_EQ("", Text(text.Get()));
    QueryRef<vk::IMenu>(folder.Get())->GetName(text.OutParam());
    EXPECT_EQ("", Text(text.Get()));
    QueryRef<vk::IMenu>(folder.Get())->GetSubMenus(items.OutParam());
    EXPECT_EQ(0, items->GetCount());
}

TEST_F(FolderTest, LinksAndAutoUnlink)
{
    Ref<vk::ICaseFile> project = NewProject();
    Ref<vk::IDataFolder> sub = NewFolder("sub");
    SubFoldersOf(project.Get())->Add(sub.Get());
    Ref<CTestData> a = Item("a"), b = Item("b"), c = Item("c");
    for (auto* item : {a.Get(), b.Get(), c.Get()})
        DataOf(sub.Get())->Add(item->Data());
    Ref<ICollection2> links;
    project->GetLinks(links.OutParam());
    // Makes a link of the given items without adding it to the project, which is left to the
    // caller.
    auto link = [&](std::vector<CTestData*> items) {
        Ref<vk::IDataLink> l;
        Instance<CCaseFileFactory>()->CreateLink(l.OutParam());
        Ref<ICollection2> li;
        l->GetItems(li.OutParam());
        for (auto* i : items)
            li->Add(i->Data());
        return l;
    };
    // Joins the names of the items of link i, so a link of b and c reads "bc".
    auto linked = [&](int i) {
        std::string names;
        Ref<ICollection2> li;
        links->GetItemRef<vk::IDataLink>(i)->GetItems(li.OutParam());
        for (int k = 0; k < li->GetCount(); ++k)
            names += static_cast<CTestData*>(li->GetItemRef<vk::IFileData1>(k).Get())->name;
        return names;
    };

    // Cleared so that the check after the first link shows that adding a link alone modifies the
    // project.
    QueryRef<IModifiable>(project.Get())->SetModified(false);
    Watch(project.Get(), "p");
    links->Add(link({a.Get(), b.Get()}).Get());
    EXPECT_TRUE(Modified(project.Get()));
    EXPECT_FALSE(recorder->events.empty());
    links->Add(link({a.Get(), b.Get(), c.Get()}).Get());
    links->Add(link({b.Get(), c.Get()}).Get());

    Ref<vk::IDataLink> found;
    // An empty set of items is refused with -7, unlike a set that no link matches, which gives -1.
    EXPECT_EQ(-7, project->FindLink(NewCollection().Get(), found.OutParam()));
    Ref<ICollection2> query = NewCollection();
    // Asked in the order b, a to show that the link made from a, b is found regardless of order.
    query->Add(b->Data());
    query->Add(a->Data());
    ASSERT_EQ(0, project->FindLink(query.Get(), found.OutParam()));
    EXPECT_EQ(links->GetItemRef<vk::IDataLink>(0).Get(), found.Get());
    // The query is now b, a, a. Duplicates count, so it no longer matches the link of a and b, nor
    // the one of a, b and c.
    query->Add(a->Data());
    EXPECT_EQ(-1, project->FindLink(query.Get(), found.OutParam()));
    // No link of these items: nothing to remove, which the removal refuses.
    EXPECT_EQ(-7, project->RemoveLink(query.Get()));
    EXPECT_EQ(3, links->GetCount());
    bool has = true;
    // HasLink() turns a failed lookup into a plain false and still returns 0, so its status does
    // not tell a refused query from a link that is not there.
    EXPECT_EQ(0, project->HasLink(query.Get(), &has));
    EXPECT_FALSE(has);
    // No items at all: the lookup refuses them with its check line.
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, project->HasLink(nullptr, &has));
    const std::string lines = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(has);
    // The text stops before the line number, so edits to the source file do not break the check,
    // though moving the file would.
    EXPECT_NE(std::string::npos, lines.find("QVL_CHECK_PRECOND: [data/CaseFile/CaseFile.cpp:")) << lines;
    // Takes out one of the two a's. The query is b, a again and matches the first link.
    query->Remove(a->Data());
    EXPECT_EQ(0, project->HasLink(query.Get(), &has));
    EXPECT_TRUE(has);

    // Removing a from the sub-folder: (a,b) goes, (a,b,c) becomes (b,c), (b,c) stays.
    DataOf(sub.Get())->Remove(a->Data());
    // A link left with a single item is dropped. The two links that now hold the same items both
    // stay: unlinking does not merge equal links.
    ASSERT_EQ(2, links->GetCount());
    EXPECT_EQ("bc", linked(0));
    EXPECT_EQ("bc", linked(1));

    // With automatic unlinking off, b leaves the folder but stays in both links.
    project->SetAutoUnlink(false);
    DataOf(sub.Get())->Remove(b->Data());
    EXPECT_EQ(2, links->GetCount());
    EXPECT_EQ("bc", linked(0));

    // The links holding an item come in a collection of the factory's, whose
    // own failure is passed on as it is.
    Ref<ICollection> holding;
    ASSERT_EQ(0, project->GetLinksWith(c->Data(), holding.OutParam()));
    EXPECT_EQ(2, holding->GetCount());
    // Answers to the factory interface like the real one but never creates anything. Its status is
    // one the project code would not pick itself, so seeing it below proves that it was passed
    // through.
    struct CFailingCollections : ICollectionFactory, ObjectImpl {
        QVL_IMPLEMENT_OBJECT(CFailingCollections)
        int QueryInterface(const char* id, void** out) override
        {
            return QueryFromTable(id, out, {QueryPart<ICollectionFactory>(ICollectionFactory::IID(), this)});
        }
        int CreateCollection(ICollection**) override { return STATUS_OUT_OF_MEMORY; }
    };
    Ref<CFailingCollections> failing(new CFailingCollections());
    Import<CCaseFileFactory>("CollectionFactory", static_cast<ICollectionFactory*>(failing.Get()));
    EXPECT_EQ(STATUS_OUT_OF_MEMORY, project->GetLinksWith(c->Data(), holding.OutParam()));
    // Puts the working factory back, because the import stays on the shared project factory after
    // this test's objects are gone.
    Import<CCaseFileFactory>("CollectionFactory",
                             static_cast<ICollectionFactory*>(Instance<CollectionFactory>().Get()));
}
