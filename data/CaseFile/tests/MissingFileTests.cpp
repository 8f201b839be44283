// Projects whose data files are not all there: the project does not load,
// and its file stays as it was for when the files are back.
#include "ProjectFileFixture.h"

using namespace casefiletest;

TEST_F(ProjectFileTest, AMissingDataFileFailsTheWholeProject)
{
    const std::string a = File("p/a.dat"), b = File("p/sub/b.dat"), c = File("p/raw/c.jpg"), d = File("p/raw/d.jpg");
    Ref<vk::ICaseFile> project = NewProject();
    Ref<vk::IDataFolder> sub = NewFolder("Sub");
    SubFoldersOf(project.Get())->Add(sub.Get());
    Ref<CTestData> first = Item("A", a), second = Item("B", b);
    Ref<CTestData> pair(new CTestData("Pair", {c, d}, true));
    DataOf(project.Get())->Add(first->Data());
    DataOf(project.Get())->Add(pair->Data());
    DataOf(sub.Get())->Add(second->Data());
    const fs::path path = work / "p" / "stone.qvlprj";
    ASSERT_EQ(0, Save(project.Get(), path));
    const std::string saved = Read(path);
    Ref<vk::ICaseFile> loaded;
    ASSERT_EQ(0, Load(path, &loaded));
    ASSERT_TRUE(loaded);

    struct Case {
        const char* what;
        std::string file;
    };
    for (const Case& k :
         {Case{"an item of a sub-folder", b}, Case{"one file of a several-file item", d}, Case{"the first item", a}}) {
        SCOPED_TRACE(k.what);
        const std::string kept = k.file + ".away";
        fs::rename(k.file, kept);
        loaded.Reset();
        EXPECT_EQ(-4, Load(path, &loaded));
        EXPECT_FALSE(loaded);
        EXPECT_EQ(saved, Read(path));
        fs::rename(kept, k.file);
    }
    // With the files back, the project loads as it was saved.
    ASSERT_EQ(0, Load(path, &loaded));
    ASSERT_EQ(2, DataOf(loaded.Get())->GetCount());
    EXPECT_EQ(
        "B",
        AsTest(DataOf(SubFoldersOf(loaded.Get())->GetItemRef<vk::IDataFolder>(0).Get())->GetItemRef<vk::IData>(0).Get())
            ->name);
}
