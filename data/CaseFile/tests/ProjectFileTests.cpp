// Project files: writing, reading back, files written elsewhere, failures.
#include "ProjectFileFixture.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

using namespace casefiletest;
namespace fs = std::filesystem;

// Checks saving and loading against real files from three sides: the JSON on disk, the object tree
// read back, and the loads and saves recorded by the hub double. Most tests build a project in
// memory, save it, and load it into a second object, so that nothing of the first can stand in for
// what the file holds. Stored paths are relative to the folder of the project file, which is why
// the tests place projects and data in chosen subfolders. Where recorded loads are compared as a
// whole, the record is cleared just before the load under test.
TEST_F(ProjectFileTest, EmptyProjectDocument)
{
    Ref<vk::ICaseFile> project = NewProject();
    ASSERT_EQ(0, Save(project.Get(), work / "empty.qvlprj"));
    rapidjson::Document document = Parse(work / "empty.qvlprj");
    ASSERT_TRUE(document.IsObject());
    EXPECT_STREQ("1.0", document["FormatVer"].GetString());
    const auto& data = document["Data"]["data"];
    EXPECT_STREQ("com.velquor.vk.CCaseFileFormat/1.0", data["serid"].GetString());
    EXPECT_STREQ("New Project", data["name"].GetString());
    EXPECT_EQ(0u, data["data"].Size());
    EXPECT_EQ(0u, data["folders"]["Values"].Size());
    EXPECT_EQ(0u, data["links"]["Values"].Size());
    // With no link needing it, this member is left out altogether, while folders and links are
    // written even when empty.
    EXPECT_FALSE(data.HasMember("linkedData"));
}

// The clip sits in the root and in Models, which tests shared identity; the loose item is held by
// the link alone, which tests that linked items survive without a folder.
TEST_F(ProjectFileTest, RoundTripKeepsTreeIdentityAndLinks)
{
    const std::string clip = File("proj/clip.mp4"), gem = File("models/gem.osgb"), a = File("proj/raw/a.jpg"),
                      b = File("proj/raw/b.jpg"), loose = File("elsewhere/loose.dat");
    Ref<vk::ICaseFile> project = NewProject();
    QueryRef<vk::IDataFolder>(project.Get())->SetName("Stone 12");
    Ref<vk::IDataFolder> models = NewFolder("Models");
    SubFoldersOf(project.Get())->Add(models.Get());
    Ref<CTestData> clipItem = Item("The clip", clip), gemItem = Item("Gem", gem), looseItem = Item("Loose", loose);
    Ref<CTestData> pair(new CTestData("Pair", {a, b}, true));
    DataOf(project.Get())->Add(clipItem->Data());
    DataOf(project.Get())->Add(pair->Data());
    DataOf(models.Get())->Add(gemItem->Data());
    DataOf(models.Get())->Add(clipItem->Data());
    Ref<vk::IDataLink> link;
    Instance<CCaseFileFactory>()->CreateLink(link.OutParam());
    Ref<ICollection2> linkItems;
    link->GetItems(linkItems.OutParam());
    for (auto* item : {clipItem.Get(), gemItem.Get(), looseItem.Get()})
        linkItems->Add(item->Data());
    Ref<ICollection2> links;
    project->GetLinks(links.OutParam());
    links->Add(link.Get());

    const fs::path first = work / "proj" / "stone.qvlprj";
    ASSERT_EQ(0, Save(project.Get(), first));
    rapidjson::Document document = Parse(first);
    const auto& data = document["Data"]["data"];
    EXPECT_STREQ("clip.mp4", data["data"][0]["path"].GetString());
    // Ids number the items, not their places: the clip gets 0 here, and its second appearance
    // under Models repeats that 0.
    EXPECT_EQ(0, data["data"][0]["id"].GetInt());
    EXPECT_TRUE(data["data"][1]["multipleFiles"].GetBool());
    EXPECT_STREQ("raw/a.jpg", data["data"][1]["paths"][0].GetString());
    EXPECT_FALSE(data["data"][1].HasMember("path"));
    const auto& sub = data["folders"]["Values"][0];
    // The project lies in work/proj, so work/models/gem.osgb is stored by going up one level.
    EXPECT_STREQ("../models/gem.osgb", sub["data"][0]["path"].GetString());
    EXPECT_EQ(0, sub["data"][1]["id"].GetInt());
    // The linked item that no folder holds is written as a proxy of its own.
    EXPECT_TRUE(data.HasMember("linkedData"));
    // The expectation above does not end the test, and rapidjson's operator[] must not be used on
    // a member that is absent, hence the second check.
    if (data.HasMember("linkedData"))
        EXPECT_STREQ("../elsewhere/loose.dat", data["linkedData"][0]["path"].GetString());
    EXPECT_EQ(3u, data["links"]["Values"][0]["links"].Size());

    Ref<vk::ICaseFile> loaded;
    ASSERT_EQ(0, Load(first, &loaded));
    Ref<IString> fileName;
    loaded->GetFileName(fileName.OutParam());
    EXPECT_EQ(first.string(), Text(fileName.Get()));
    // Starts as true so that a call that leaves the flag untouched fails the check below.
    bool isDefault = true;
    loaded->IsDefault(&isDefault);
    EXPECT_FALSE(isDefault);
    Ref<ICollection2> rootItems = DataOf(loaded.Get());
    Ref<ICollection2> subItems = DataOf(SubFoldersOf(loaded.Get())->GetItemRef<vk::IDataFolder>(0).Get());
    ASSERT_EQ(2, rootItems->GetCount());
    ASSERT_EQ(2, subItems->GetCount());
    // The item of two folders is one object again, loaded once.
    EXPECT_EQ(rootItems->GetItemRef<vk::IData>(0).Get(), subItems->GetItemRef<vk::IData>(1).Get());
    EXPECT_EQ("The clip", AsTest(rootItems->GetItemRef<vk::IData>(0).Get())->name);
    // The clip is reached three times, from the root, from Models and from the link, yet its file
    // is loaded once.
    EXPECT_EQ(1, std::count(wiring.hub->loads.begin(), wiring.hub->loads.end(), clip));
    EXPECT_EQ((std::vector<std::string>{a, b}), AsTest(rootItems->GetItemRef<vk::IData>(1).Get())->files);
    Ref<ICollection2> loadedLinks;
    loaded->GetLinks(loadedLinks.OutParam());
    ASSERT_EQ(1, loadedLinks->GetCount());
    Ref<ICollection2> loadedLinkItems;
    loadedLinks->GetItemRef<vk::IDataLink>(0)->GetItems(loadedLinkItems.OutParam());
    ASSERT_EQ(3, loadedLinkItems->GetCount());
    EXPECT_EQ(loose, AsTest(loadedLinkItems->GetItemRef<vk::IData>(2).Get())->files[0]);

    // Saved again beside the first, the loaded project gives the same document.
    const fs::path second = work / "proj" / "again.qvlprj";
    // The copy must go into the same folder, since another one would change the relative paths.
    // Equal text then shows that ids, order, names and links all survived the round trip.
    ASSERT_EQ(0, Save(loaded.Get(), second));
    EXPECT_EQ(Read(first), Read(second));
}

TEST_F(ProjectFileTest, FileWrittenElsewhereLoadsOnceEveryFileIsThere)
{
    // QVL_TEST_DATA must name the folder that holds write_project.py, and python3 must be
    // available. A non-zero exit status ends the test here.
    ASSERT_EQ(
        0,
        std::system(
            ("python3 " + std::string(std::getenv("QVL_TEST_DATA")) + "/write_project.py " + work.string()).c_str()));
    Ref<vk::ICaseFile> project;
    // One data file, proj/gone.mp4, does not exist yet. That fails the whole load, and no partly
    // filled project is handed out.
    EXPECT_EQ(-4, Load(work / "proj" / "case.qvlprj", &project));
    EXPECT_FALSE(project);
    File("proj/gone.mp4");
    // The failed attempt may have loaded some items before it stopped, and those would distort the
    // count of clip loads further down.
    wiring.hub->loads.clear();
    ASSERT_EQ(0, Load(work / "proj" / "case.qvlprj", &project));
    ASSERT_TRUE(project);

    Ref<ICollection2> root = DataOf(project.Get());
    ASSERT_EQ(3, root->GetCount());
    EXPECT_EQ(fs::canonical(work / "models" / "gem.osgb").string(),
              AsTest(root->GetItemRef<vk::IData>(2).Get())->files[0]);
    EXPECT_EQ("Model", AsTest(root->GetItemRef<vk::IData>(2).Get())->name);
    Ref<ICollection2> raw = DataOf(SubFoldersOf(project.Get())->GetItemRef<vk::IDataFolder>(0).Get());
    ASSERT_EQ(3, raw->GetCount());
    EXPECT_EQ((std::vector<std::string>{fs::canonical(work / "proj/raw/a.jpg").string(),
                                        fs::canonical(work / "proj/raw/b.jpg").string()}),
              AsTest(raw->GetItemRef<vk::IData>(0).Get())->files);
    // An item is recognised by its stored number: the same number in two folders gives one object.
    EXPECT_EQ(root->GetItemRef<vk::IData>(0).Get(), raw->GetItemRef<vk::IData>(1).Get());
    EXPECT_EQ(fs::canonical(work / "abs" / "x.stl").string(), AsTest(raw->GetItemRef<vk::IData>(2).Get())->files[0]);
    Ref<ICollection2> again = DataOf(SubFoldersOf(project.Get())->GetItemRef<vk::IDataFolder>(1).Get());
    ASSERT_EQ(1, again->GetCount());
    // The same file under another number is loaded again, as an item of its
    // own with its own name.
    EXPECT_NE(root->GetItemRef<vk::IData>(0).Get(), again->GetItemRef<vk::IData>(0).Get());
    EXPECT_EQ("Clip again", AsTest(again->GetItemRef<vk::IData>(0).Get())->name);
    // One load serves the number shared by the root and the first folder, the other serves the
    // separate number used in the second folder.
    EXPECT_EQ(2, std::count(wiring.hub->loads.begin(), wiring.hub->loads.end(),
                            fs::canonical(work / "proj" / "clip.mp4").string()));

    Ref<ICollection2> links;
    project->GetLinks(links.OutParam());
    ASSERT_EQ(2, links->GetCount());
    Ref<ICollection2> second;
    links->GetItemRef<vk::IDataLink>(1)->GetItems(second.OutParam());
    ASSERT_EQ(2, second->GetCount());
    // Link members resolve to the very objects the folders hold, one from the root and one from
    // the subfolder, not to fresh copies.
    EXPECT_EQ(root->GetItemRef<vk::IData>(1).Get(), second->GetItemRef<vk::IData>(0).Get());
    EXPECT_EQ(raw->GetItemRef<vk::IData>(2).Get(), second->GetItemRef<vk::IData>(1).Get());
}

TEST_F(ProjectFileTest, MovedTogetherWithItsDataStillLoads)
{
    Ref<vk::ICaseFile> project = NewProject();
    DataOf(project.Get())->Add(Item("clip", File("a/proj/clip.mp4"))->Data());
    DataOf(project.Get())->Add(Item("gem", File("a/models/gem.osgb"))->Data());
    ASSERT_EQ(0, Save(project.Get(), work / "a" / "proj" / "p.qvlprj"));
    // Project and data both lie under the renamed folder, so ../models/gem.osgb still leads to the
    // gem, whereas an absolute path under work/a would now lead nowhere.
    fs::rename(work / "a", work / "b");
    Ref<vk::ICaseFile> loaded;
    ASSERT_EQ(0, Load(work / "b" / "proj" / "p.qvlprj", &loaded));
    ASSERT_EQ(2, DataOf(loaded.Get())->GetCount());
    EXPECT_EQ(fs::canonical(work / "b/models/gem.osgb").string(),
              AsTest(DataOf(loaded.Get())->GetItemRef<vk::IData>(1).Get())->files[0]);
}

// Only "/" separates folders: a data file whose name holds a backslash is
// stored and read back as that file, never as one in a folder of the part
// before the backslash. A project written on Windows, which stores "\\",
// still finds its files.
TEST_F(ProjectFileTest, ABackslashIsPartOfAFileName)
{
    // The first name holds a single backslash once the C++ escape is resolved. The decoy lies
    // exactly where that name would lead if the backslash were taken for a separator.
    const std::string named = File("p/a\\b.dat", "named"), decoy = File("p/a/b.dat", "decoy");
    Ref<vk::ICaseFile> project = NewProject();
    DataOf(project.Get())->Add(Item("named", named)->Data());
    ASSERT_EQ(0, Save(project.Get(), work / "p" / "p.qvlprj"));
    EXPECT_STREQ("a\\b.dat", Parse(work / "p" / "p.qvlprj")["Data"]["data"]["data"][0]["path"].GetString());
    Ref<vk::ICaseFile> loaded;
    ASSERT_EQ(0, Load(work / "p" / "p.qvlprj", &loaded));
    ASSERT_EQ(1, DataOf(loaded.Get())->GetCount());
    EXPECT_EQ(named, AsTest(DataOf(loaded.Get())->GetItemRef<vk::IData>(0).Get())->files[0]);

    // The stored text is unchanged, but the exact name no longer exists, so the load now falls
    // back to reading the backslash as a separator and finds the decoy. While both files existed,
    // the exact name won.
    fs::remove(named);
    loaded.Reset();
    ASSERT_EQ(0, Load(work / "p" / "p.qvlprj", &loaded));
    ASSERT_EQ(1, DataOf(loaded.Get())->GetCount());
    EXPECT_EQ(decoy, AsTest(DataOf(loaded.Get())->GetItemRef<vk::IData>(0).Get())->files[0]);
}

// The items of a project are loaded from their files as any file is loaded,
// whole: what they show does not wait on their files.
TEST_F(ProjectFileTest, ItemsAreLoadedWholeFromTheirFiles)
{
    const std::string a = File("p/a.png"), b = File("p/b.png");
    Ref<vk::ICaseFile> project = NewProject();
    DataOf(project.Get())->Add(Item("a", a)->Data());
    DataOf(project.Get())->Add(Item("b", b)->Data());
    ASSERT_EQ(0, Save(project.Get(), work / "p" / "p.qvlprj"));
    wiring.hub->loads.clear();
    Ref<vk::ICaseFile> loaded;
    ASSERT_EQ(0, Load(work / "p" / "p.qvlprj", &loaded));
    ASSERT_EQ(2, DataOf(loaded.Get())->GetCount());
    // Comparing the whole list also fixes the order and shows that no file was loaded twice.
    EXPECT_EQ((std::vector<std::string>{a, b}), wiring.hub->loads);
}

// Saving a project writes its unsaved items too. An item without a file gets one in the project's
// folder, named after the item; an item that has a file is written back to it.
TEST_F(ProjectFileTest, UnsavedItemsAreSavedFirstUnderPlainNames)
{
    Ref<vk::ICaseFile> project = NewProject();
    Ref<CTestData> fresh = Item("../../evil.jpg");
    Ref<CTestData> changed = Item("changed", File("p/changed.jpg", "old\n"));
    changed->modified = true;
    DataOf(project.Get())->Add(fresh->Data());
    DataOf(project.Get())->Add(changed->Data());
    ASSERT_EQ(0, Save(project.Get(), work / "p" / "p.qvlprj"));
    // The slashes of the item's name become underscores, so ../../evil.jpg turns into the plain
    // file name .._.._evil.jpg and stays inside p instead of climbing out of it.
    EXPECT_EQ((std::vector<std::string>{(work / "p" / ".._.._evil.jpg").string(), changed->files[0]}),
              wiring.hub->saves);
    EXPECT_FALSE(fresh->modified);
    EXPECT_FALSE(changed->modified);
    EXPECT_EQ("saved\n", Read(changed->files[0]));
    EXPECT_FALSE(fs::exists(work / "evil.jpg"));
}

// A good save comes first, so that there is an old file whose content the later failures can be
// measured against.
TEST_F(ProjectFileTest, FailedWritesReportAndLeaveTheOldFile)
{
    Ref<vk::ICaseFile> project = NewProject();
    DataOf(project.Get())->Add(Item("clip", File("p/clip.mp4"))->Data());
    const fs::path path = work / "p" / "p.qvlprj";
    ASSERT_EQ(0, Save(project.Get(), path));
    const std::string before = Read(path);
    bool modified = false;
    // The project still reports itself modified after the successful save. The check near the end
    // relies on this starting value to show that a failed save does not clear it.
    QueryRef<IModifiable>(project.Get())->IsModified(&modified);
    ASSERT_TRUE(modified);

    struct Case {
        const char* what;
        fs::path target;
    };
    fs::create_directories(work / "p" / "a-folder.qvlprj");
    for (const Case& c : {Case{"folder missing", work / "nowhere" / "p.qvlprj"},
                          Case{"target is a folder", work / "p" / "a-folder.qvlprj"}}) {
        EXPECT_EQ(-9, Save(project.Get(), c.target)) << c.what;
    }
    // An item that cannot be saved stops the save before the file is touched.
    Ref<CTestData> unsaved = Item("unsaved");
    DataOf(project.Get())->Add(unsaved->Data());
    // An item without a file would be written to p/unsaved; a folder of that name occupies the
    // place, so saving the item fails.
    fs::create_directories(work / "p" / "unsaved");
    EXPECT_LT(Save(project.Get(), path), 0);
    EXPECT_EQ(before, Read(path));
    QueryRef<IModifiable>(project.Get())->IsModified(&modified);
    EXPECT_TRUE(modified);
    // A failed save must not leave its temporary behind. Temporaries carry the project's name with
    // a dot before it and a suffix after it, so the search text does not match p.qvlprj itself.
    for (const auto& entry : fs::directory_iterator(work / "p"))
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".p.qvlprj.")) << entry.path();
}

// Three stages can fail: opening the file, parsing its text, and finding a project in it. The same
// out reference serves all three loads and must still be empty at the end.
TEST_F(ProjectFileTest, UnreadableFilesFailTheLoad)
{
    Ref<vk::ICaseFile> project;
    EXPECT_EQ(-9, Load(work / "none.qvlprj", &project));
    File("broken.qvlprj", "{ \"FormatVer\": \"1.0\", \"Data\": ");
    EXPECT_LT(Load(work / "broken.qvlprj", &project), 0);
    // This text is well-formed and names a known format, but its root is a collection rather than
    // a project, so the load must check what kind of object it got.
    File("other.qvlprj",
         "{ \"FormatVer\": \"1.0\", \"Data\": { \"data\": "
         "{ \"serid\": \"com.velquor.general.qvl.GenericCollectionImplementationFormat/1.0\", "
         "\"Values\": [] } } }");
    EXPECT_LT(Load(work / "other.qvlprj", &project), 0);
    EXPECT_FALSE(project);
}

TEST_F(ProjectFileTest, ASecondSaveKeepsTheFilePermissions)
{
    Ref<vk::ICaseFile> project = NewProject();
    const fs::path path = work / "p.qvlprj";
    ASSERT_EQ(0, Save(project.Get(), path));
    // Mode 0640 is neither the 0600 usual for temporary files nor the 0644 a new file gets under
    // the common umask, so a save that put a fresh file in place without copying the mode would
    // show.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(0, Save(project.Get(), path));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
              fs::status(path).permissions() & fs::perms::all);
}

TEST_F(ProjectFileTest, ReadOnlyFolderIsAFailure)
{
    // Root may write into the folder whatever its mode, so the expected failure would not occur.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop the superuser";
    Ref<vk::ICaseFile> project = NewProject();
    fs::create_directories(work / "ro");
    // Without write permission the folder can be listed and entered, but no file can be created in
    // it, neither the project nor a temporary.
    fs::permissions(work / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(-9, Save(project.Get(), work / "ro" / "p.qvlprj"));
    EXPECT_FALSE(fs::exists(work / "ro" / "p.qvlprj"));
}

TEST_F(ProjectFileTest, ReadersAnswerOnlyTheirOwnFacesAndUseTheirOwnImports)
{
    for (IObject* reader :
         std::initializer_list<IObject*>{static_cast<IDeserializable*>(Instance<CCaseFileDeserializer>().Get()),
                                         static_cast<IDeserializable*>(Instance<CDataFolderDeserializer>().Get()),
                                         static_cast<IDeserializable*>(Instance<CDataLinkDeserializer>().Get()),
                                         static_cast<IDeserializable*>(Instance<CDataProxyDeserializer>().Get())}) {
        for (const char* id : {IDeserializable::IID(), IObjectBase::IID(), IImportsContainer::IID(), IObject::IID()}) {
            // Declared inside the loop so that the reference gained by each successful query is
            // released before the next one.
            Ref<IObjectBase> face;
            EXPECT_EQ(0, reader->QueryInterface(id, reinterpret_cast<void**>(face.OutParam()))) << id;
        }
        void* face = nullptr;
        // An interface the reader does not offer gives -3. A plain pointer is enough here, as a
        // refused query leaves no reference to release.
        EXPECT_EQ(-3, reader->QueryInterface(IQVLPlugin::IID(), &face));
    }

    // The files of a multi-file item are gathered through the proxy reader's
    // own collection factory.
    const std::string a = File("seq/a.jpg"), b = File("seq/b.jpg");
    Ref<vk::ICaseFile> project = NewProject();
    Ref<CTestData> pair(new CTestData("Pair", {a, b}, true));
    DataOf(project.Get())->Add(pair->Data());
    ASSERT_EQ(0, Save(project.Get(), work / "seq.qvlprj"));
    // Takes the collection factory away from the link reader only. The load can then succeed only
    // if the proxy reader gathers the two paths through its own import.
    Import<CDataLinkDeserializer>("CollectionFactory", nullptr);
    Ref<vk::ICaseFile> back;
    EXPECT_EQ(0, Load(work / "seq.qvlprj", &back));
    // The readers are shared instances, so the factory is put back before any ASSERT can leave the
    // test early; otherwise later tests in this process could run without it.
    Import<CDataLinkDeserializer>("CollectionFactory",
                                  static_cast<ICollectionFactory*>(Instance<CollectionFactory>().Get()));
    ASSERT_TRUE(back);
    EXPECT_EQ(1, DataOf(back.Get())->GetCount());
}
