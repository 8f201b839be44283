// The recent-files list and its entries: order, equality, the maximum, the
// display names and the stored JSON form read back by the real codec.
#include "HistoryWiring.h"

#include <gtest/gtest.h>

using namespace historytest;
using vk::client::IRecentFile;
using vk::client::IRecentFiles;

namespace {

// The list under test is separate from the one the plug-in holds. It still needs the wiring,
// because the list and its entries make strings and collections through the plug-in's imports.
struct RecentFilesTest : ::testing::Test {
    HistoryWiring wiring;
    Ref<CRecentFiles> list{new CRecentFiles()};

    // One path goes through AddFile; several, or none, go through AddFiles.
    int Add(const std::vector<std::string>& paths)
    {
        if (paths.size() == 1)
            return list->AddFile(Str(paths[0]).Get());
        return list->AddFiles(datatest::Paths(paths).Get());
    }
};

// Each inner vector of adds is one entry, and names is the expected list, newest first. Adding x,
// y and x again gives x, y: the third add moves the entry already there. Two sets are equal only
// if their order is too, so 1, 2 and 2, 1 stay two entries. A name without a folder is shown with
// "./".
TEST_F(RecentFilesTest, NewestFirstAndAnEqualEntryMovesToTheFront)
{
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> adds;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"one file", {{"C:/a/x.mov"}}, {"C:/a/x.mov"}},
        {"the same file twice", {{"C:/a/x.mov"}, {"C:/a/x.mov"}}, {"C:/a/x.mov"}},
        {"reloaded moves up", {{"C:/a/x.mov"}, {"C:/a/y.mov"}, {"C:/a/x.mov"}}, {"C:/a/x.mov", "C:/a/y.mov"}},
        {"order of a set matters",
         {{"C:/a/1.jpg", "C:/a/2.jpg"}, {"C:/a/2.jpg", "C:/a/1.jpg"}},
         {"C:/a/2.jpg ... 1.jpg (2 files)", "C:/a/1.jpg ... 2.jpg (2 files)"}},
        {"a set", {{"C:/scans/a.jpg", "C:/scans/b.jpg", "C:/scans/c.jpg"}}, {"C:/scans/a.jpg ... c.jpg (3 files)"}},
        {"a bare name", {{"x.mov"}}, {"./x.mov"}},
    };
    for (const Case& c : cases) {
        // All cases share one list, so each starts by emptying it.
        list->Clear();
        for (const auto& paths : c.adds)
            ASSERT_EQ(0, Add(paths)) << c.name;
        EXPECT_EQ(Names(list.Get()), c.names) << c.name;
    }
}

// An entry has a single folder, so files from two folders are refused with -1. Null, an empty path
// and an empty collection give -7. None of them leaves a partial entry behind.
TEST_F(RecentFilesTest, RefusesPathsThatNameNoEntry)
{
    EXPECT_EQ(-1, Add({"C:/a/1.jpg", "C:/b/2.jpg"}));
    EXPECT_EQ(-7, list->AddFile(nullptr));
    EXPECT_EQ(-7, list->AddFile(Str("").Get()));
    EXPECT_EQ(-7, list->AddFiles(datatest::Paths({}).Get()));
    bool empty = false;
    list->IsEmpty(&empty);
    EXPECT_TRUE(empty);
}

TEST_F(RecentFilesTest, KeepsAtMostTheMaximumOfNewestEntries)
{
    // One more than the default maximum of 20, so 1.mov drops out and 2.mov is the oldest left.
    for (int i = 1; i <= 21; ++i)
        ASSERT_EQ(0, Add({"/m/" + std::to_string(i) + ".mov"}));
    std::vector<std::string> names = Names(list.Get());
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names.front(), "/m/21.mov");
    EXPECT_EQ(names.back(), "/m/2.mov");

    // A lower maximum cuts the list at once, from the old end. With 0 not even a new entry stays,
    // and with -1 the list grows past 20.
    ASSERT_EQ(0, list->SetMaxCount(3));
    EXPECT_EQ(Names(list.Get()), (std::vector<std::string>{"/m/21.mov", "/m/20.mov", "/m/19.mov"}));
    ASSERT_EQ(0, list->SetMaxCount(0));
    Add({"/m/new.mov"});
    EXPECT_TRUE(Names(list.Get()).empty());
    ASSERT_EQ(0, list->SetMaxCount(-1));
    for (int i = 0; i < 30; ++i)
        Add({"/n/" + std::to_string(i) + ".mov"});
    EXPECT_EQ(Names(list.Get()).size(), 30u);
}

TEST_F(RecentFilesTest, IndexesOutsideTheListChangeNothing)
{
    for (const char* path : {"/a.mov", "/b.mov", "/c.mov"})
        Add({path});
    // Removing at an index outside the list counts as success and changes nothing, whereas GetItem
    // answers such an index with -1.
    EXPECT_EQ(0, list->RemoveAt(99));
    EXPECT_EQ(0, list->RemoveAt(-1));
    EXPECT_EQ(Names(list.Get()).size(), 3u);
    Ref<IRecentFile> entry;
    EXPECT_EQ(-1, list->GetItem(3, entry.OutParam()));
    // The newest entry has index 0, so index 2 is the first one added, a.mov. It holds one file,
    // which makes 1 an invalid file index, and GetFileName returns the name without its folder.
    ASSERT_EQ(0, list->GetItem(2, entry.OutParam()));
    Ref<IString> name;
    EXPECT_EQ(-1, entry->GetFileName(1, name.OutParam()));
    ASSERT_EQ(0, entry->GetFileName(0, name.OutParam()));
    EXPECT_EQ(Text(name.Get()), "a.mov");
}

TEST_F(RecentFilesTest, TheStoredListReadsBackInOrderWithTheDefaultMaximum)
{
    Ref<CRecentFilesPlugin> plugin = Instance<CRecentFilesPlugin>();
    Ref<IRecentFiles> held;
    ASSERT_EQ(0, plugin->GetRecentFiles(held.OutParam()));
    held->Clear();
    // Differs from the default of 20, so a maximum lost on the way through the settings would be
    // noticed.
    held->SetMaxCount(5);
    held->AddFile(Str("/movies/x.mov").Get());
    held->AddFiles(datatest::Paths({"/scans/a.jpg", "/scans/b.jpg"}).Get());
    ASSERT_EQ(0, plugin->SaveRecentFiles());
    const std::string stored = wiring.settings->values[CRecentFilesPlugin::kSettingsKey];
    EXPECT_NE(stored.find("\"Recent Files\""), std::string::npos) << stored;
    EXPECT_NE(stored.find("\"serid\":\"com.velquor.vk.client.CRecentFile/1.0\""), std::string::npos) << stored;
    EXPECT_NE(stored.find("\"FileNames\":[\"a.jpg\",\"b.jpg\"]"), std::string::npos) << stored;

    // Emptied after the save, so the names read below can come only from the stored text.
    held->Clear();
    ASSERT_EQ(0, plugin->LoadRecentFiles());
    Ref<IRecentFiles> read;
    plugin->GetRecentFiles(read.OutParam());
    // Loading installs a new list object; held still refers to the old, emptied one, which is why
    // the list is fetched again.
    EXPECT_NE(read.Get(), held.Get());
    EXPECT_EQ(Names(read.Get()), (std::vector<std::string>{"/scans/a.jpg ... b.jpg (2 files)", "/movies/x.mov"}));
    int maximum = 0;
    read->GetMaxCount(&maximum);
    EXPECT_EQ(maximum, 5);

    // Read by the factory alone, a list comes with the default maximum.
    Ref<CRecentFiles> fresh{new CRecentFiles()};
    fresh->GetMaxCount(&maximum);
    EXPECT_EQ(maximum, 20);
}

TEST_F(RecentFilesTest, AStoredListThatCannotBeReadLeavesTheCurrentOne)
{
    Ref<CRecentFilesPlugin> plugin = Instance<CRecentFilesPlugin>();
    Ref<IRecentFiles> before;
    plugin->GetRecentFiles(before.OutParam());
    // Opens the stored form up to the array of entries. Each case adds one entry and then "]}}}",
    // which closes the array, the list, "Data" and the whole text.
    const std::string envelope =
        "{\"FormatVer\":\"1.0\",\"Data\":{\"Recent Files\":{\"serid\":"
        "\"com.velquor.vk.client.CRecentFiles/1.0\",\"RecentFiles\":[";
    // In order: no JSON, an entry with an empty array of names, an entry without that array, and a
    // list where an entry belongs. The last one has a known "serid" but is the wrong kind of
    // object.
    const std::vector<std::string> stored = {
        "not json at all",
        // An entry without file names would have nothing to show.
        envelope + "{\"serid\":\"com.velquor.vk.client.CRecentFile/1.0\",\"Folder\":\"/a/\",\"FileNames\":[]}]}}}",
        envelope + "{\"serid\":\"com.velquor.vk.client.CRecentFile/1.0\",\"Folder\":\"/a/\"}]}}}",
        envelope + "{\"serid\":\"com.velquor.vk.client.CRecentFiles/1.0\",\"RecentFiles\":[]}]}}}",
    };
    for (const std::string& text : stored) {
        wiring.settings->values[CRecentFilesPlugin::kSettingsKey] = text;
        EXPECT_LT(plugin->LoadRecentFiles(), 0) << text;
        Ref<IRecentFiles> after;
        plugin->GetRecentFiles(after.OutParam());
        // The same object, not just an equal one: a failed load must not replace the list. Since
        // before keeps the old list alive, a new one cannot have the same address.
        EXPECT_EQ(after.Get(), before.Get()) << text;
    }
}

}  // namespace
