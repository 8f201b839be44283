// Markup files: the exact text of a save, a load and save back byte for
// byte, the envelopes that load, and the files that must not.
#include "MarkupWiring.h"
#include "ScratchFolder.h"

#include <2DContourLoader.h>
#include <2DContourSaver.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace markuptest;

namespace {

const std::string kContainer =
    R"({"serid":"com.velquor.C2dContourContainerFormat/1.0","contours":{"serid":"com.velquor.general.qvl.)"
    R"(GenericCollectionImplementationFormat/1.0","Values":[{"serid":"com.velquor.C2dContourFormat/1.0",)"
    R"("points":{"serid":"com.velquor.C2dPointFArrayFormat/1.0","points":[10,20,30.5,40]}}]}})";
const std::string kMetadata =
    R"({"serid":"com.velquor.general.qvl.GenericSimpleMapImplementationFormat/1.1","Values":[]})";

std::string MarkupText(const std::string& frames, const std::string& dataSerid = vk::outline::kDataFormat)
{
    return R"({"FormatVer":"1.0","Data":{"data":{"serid":")" + dataSerid + R"(","frames":[)" + frames +
           R"(],"userdata":[],"metadata":)" + kMetadata + "}}}";
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class MarkupFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WireMarkup();
        Import<C2DContourSaver>("SerializerFactory", JsonFactory());
        Import<C2DContourLoader>("SerializerFactory", JsonFactory());
        Import<C2DContourLoader>("StringFactory", svctest::Strings().Get());
    }
    int Load(const std::filesystem::path& path, Ref<vk::IContour2dData>* out)
    {
        Ref<vk::IData> data;
        const int result = Instance<C2DContourLoader>()->LoadData(path.c_str(), data.OutParam());
        *out = QueryRef<vk::IContour2dData>(data.Get());
        return result;
    }
    int Save(const std::filesystem::path& path, IObject* data)
    {
        return Instance<C2DContourSaver>()->SaveData(path.c_str(), QueryRef<vk::IData>(data).Get());
    }
    qvltest::ScratchFolder folder{"markup"};
};

TEST_F(MarkupFileTest, SaveWritesTheDocumentExactly)
{
    Ref<vk::IContour2dData> data = NewMarkup();
    Ref<vk::I2dContourContainer> c = NewContainer();
    c->Add(NewContour({10, 20, 30.5f, 40}).Get());
    data->SetContainer(3, 1, c.Get());
    ASSERT_EQ(0, Save(folder / "one.qvlmkp", data.Get()));
    EXPECT_EQ(MarkupText("3,1," + kContainer), ReadFile(folder / "one.qvlmkp"));

    ASSERT_EQ(0, Save(folder / "empty.qvlmkp", NewMarkup().Get()));
    Ref<vk::IContour2dData> empty;
    ASSERT_EQ(0, Load(folder / "empty.qvlmkp", &empty));
    Ref<vk::I2dContourContainerIterator> it;
    empty->CreateIterator(it.OutParam());
    bool end = false;
    it->IsEnd(&end);
    EXPECT_TRUE(end);
}

TEST_F(MarkupFileTest, LoadsAndSavesBackByteForByte)
{
    const std::string text = MarkupText("0,0," + kContainer + ",12,-1," + kContainer);
    WriteFile(folder / "stone 7.qvlmkp", text);
    Ref<vk::IContour2dData> data;
    ASSERT_EQ(0, Load(folder / "stone 7.qvlmkp", &data));
    Ref<IString> name, file;
    data->GetName(name.OutParam());
    data->GetFileName(file.OutParam());
    EXPECT_STREQ("stone 7.qvlmkp", name->GetString());
    EXPECT_EQ((folder / "stone 7.qvlmkp").string(), file->GetString());
    bool modified = true;
    QueryRef<IModifiable>(data.Get())->IsModified(&modified);
    EXPECT_FALSE(modified);
    ASSERT_EQ(0, Save(folder / "again.qvlmkp", data.Get()));
    EXPECT_EQ(text, ReadFile(folder / "again.qvlmkp"));
}

TEST_F(MarkupFileTest, CoordinatesComeBack)
{
    Ref<vk::IContour2dData> data = NewMarkup();
    Ref<vk::I2dContourContainer> c = NewContainer();
    c->Add(NewContour({1234.5678f, 0}).Get());
    data->SetContainer(0, 0, c.Get());
    ASSERT_EQ(0, Save(folder / "six.qvlmkp", data.Get()));
    Ref<vk::IContour2dData> read;
    ASSERT_EQ(0, Load(folder / "six.qvlmkp", &read));
    Ref<vk::I2dContourContainer> container;
    read->GetContainer(0, 0, container.OutParam());
    EXPECT_NEAR(1234.5678, PointsOf(container->GetContour(0).Get())[0], 0.01);
}

TEST_F(MarkupFileTest, CompressedEnvelopeLoads)
{
    Ref<vk::IContour2dData> data = NewMarkup();
    Ref<vk::I2dContourContainer> c = NewContainer();
    c->Add(NewContour({5, 6}).Get());
    data->SetContainer(2, 0, c.Get());
    Ref<ISerializer> serializer;
    Instance<CJSONSerializerFactory>()->CreateSerializer(serializer.OutParam());
    QueryRef<ICompessableSerializer>(serializer.Get())->SetCompressed(true);
    Ref<IStringSerializer> document = QueryRef<IStringSerializer>(serializer.Get());
    document->BeginDocument();
    serializer->WriteObject("data", data.Get());
    document->Finish();
    Ref<IString> text;
    document->GetString(text.OutParam());
    ASSERT_NE(std::string::npos, std::string(text->GetString()).find("\"Compressed\":true"));
    WriteFile(folder / "packed.qvlmkp", text->GetString());
    Ref<vk::IContour2dData> read;
    ASSERT_EQ(0, Load(folder / "packed.qvlmkp", &read));
    Ref<vk::I2dContourContainer> container;
    EXPECT_EQ(102, read->GetContainer(2, 0, container.OutParam()));
}

// Each file must fail without building anything it names.
TEST_F(MarkupFileTest, FilesThatMustNotLoad)
{
    const std::string foreign = R"({"serid":"com.velquor.vk.CCaseFileFormat/1.0"})";
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"no JSON", "not a markup"},
        {"no data member", R"({"FormatVer":"1.0","Data":{"other":1}})"},
        {"another data item", MarkupText("", "com.velquor.general.qvl.GenericCollectionImplementationFormat/1.0")},
        {"a foreign class inside", MarkupText("0,0," + foreign)},
        {"a foreign class in a collection",
         MarkupText(
             R"(0,0,{"serid":"com.velquor.C2dContourContainerFormat/1.0","contours":{"serid":"com.velquor.general.qvl.GenericCollectionImplementationFormat/1.0","Values":[)" +
             foreign + "]}}")},
        {"an element that is no container", MarkupText("0,0," + kMetadata)},
        {"encrypted", R"({"FormatVer":"1.0","Encrypted":true,"Data":"AAAA"})"},
    };
    for (const Case& c : cases) {
        WriteFile(folder / "bad.qvlmkp", c.text);
        Ref<vk::IContour2dData> data;
        EXPECT_LT(Load(folder / "bad.qvlmkp", &data), 0) << c.what;
        EXPECT_FALSE(data) << c.what;
    }
    Ref<vk::IContour2dData> data;
    EXPECT_EQ(-9, Load(folder / "missing.qvlmkp", &data));
    std::filesystem::create_directory(folder / "folder.qvlmkp");
    EXPECT_EQ(-9, Load(folder / "folder.qvlmkp", &data));
}

TEST_F(MarkupFileTest, FailedSaveKeepsTheEarlierFile)
{
    Ref<vk::IContour2dData> data = NewMarkup();
    const std::filesystem::path path = folder / "kept.qvlmkp";
    ASSERT_EQ(0, Save(path, data.Get()));
    const std::string before = ReadFile(path);
    ::chmod(path.c_str(), 0640);
    // A container that cannot write itself: the object is no serialisable one.
    Ref<datatest::CTestData> unwritable(new datatest::CTestData("plain"));
    EXPECT_LT(Instance<C2DContourSaver>()->SaveData(path.c_str(), unwritable.Get()), 0);
    EXPECT_EQ(before, ReadFile(path));
    // A folder that cannot be written: the save fails and says so.
    std::filesystem::permissions(folder.Path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const int result = Save(path, data.Get());
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
    if (::geteuid() != 0) {
        EXPECT_EQ(-9, result);
    }
    EXPECT_EQ(before, ReadFile(path));
    ASSERT_EQ(0, Save(path, data.Get()));
    struct stat info {};
    ::stat(path.c_str(), &info);
    EXPECT_EQ(0640u, info.st_mode & 07777) << "a replaced file keeps its permissions";
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(folder.Path()), {}))
        << "no temporary file stays behind";
}

}  // namespace
