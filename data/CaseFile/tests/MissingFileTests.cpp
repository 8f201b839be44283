// Projects whose data files are not all there: the project does not load,
// and its file stays as it was for when the files are back.
#include "ProjectFileFixture.h"

#include <FileHeaders/LoadedBytes.h>
#include <QImage>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vk/IPictureData.h>
#include <vk/IVideoData.h>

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

namespace {

std::string FailureOf(CCaseFileLoader* loader)
{
    Ref<IString> why;
    EXPECT_EQ(0, loader->GetFailure(why.OutParam()));
    return why && why->GetString() != nullptr ? why->GetString() : "";
}

}  // namespace

// The project is refused before any of its items is loaded, and the loader
// tells which file is missing.
TEST_F(ProjectFileTest, AMissingDataFileIsNamedAndNothingIsLoadedBeforeIt)
{
    const std::string a = File("p/a.dat"), b = File("p/sub/b.dat"), c = File("p/c.dat");
    Ref<vk::ICaseFile> project = NewProject();
    for (const std::string& file : {a, b, c})
        DataOf(project.Get())->Add(Item(fs::path(file).filename().string().c_str(), file)->Data());
    const fs::path path = work / "p" / "three.qvlprj";
    ASSERT_EQ(0, Save(project.Get(), path));
    fs::remove(c);
    wiring.hub->loads.clear();
    Ref<vk::ICaseFile> loaded;
    EXPECT_EQ(-4, Load(path, &loaded));
    EXPECT_TRUE(wiring.hub->loads.empty());
    EXPECT_EQ("its data file \"" + (work / "p" / "c.dat").string() + "\" is missing",
              FailureOf(Instance<CCaseFileLoader>().Get()));
    // A load that succeeds tells no failure.
    File("p/c.dat");
    ASSERT_EQ(0, Load(path, &loaded));
    EXPECT_EQ("", FailureOf(Instance<CCaseFileLoader>().Get()));
}

// Entries of one number are one item only where they name the same file: a
// repeated number that names a missing file fails the project as any
// missing file does, and one that names another file is an item of its own.
TEST_F(ProjectFileTest, ARepeatedNumberIsOneItemOnlyForTheSameFile)
{
    const std::string a = File("p/a.dat"), other = File("p/other.dat");
    Ref<vk::ICaseFile> project = NewProject();
    Ref<vk::IDataFolder> sub = NewFolder("Sub");
    SubFoldersOf(project.Get())->Add(sub.Get());
    Ref<CTestData> item = Item("A", a);
    DataOf(project.Get())->Add(item->Data());
    DataOf(sub.Get())->Add(item->Data());
    const fs::path saved = work / "p" / "twice.qvlprj";
    ASSERT_EQ(0, Save(project.Get(), saved));

    const struct {
        const char* second;  // the path of the sub-folder's entry of number 0
        int result;
        bool same;
        std::vector<std::string> loads;
    } cases[] = {
        {"a.dat", 0, true, {a}},
        {"missing.dat", -4, false, {}},
        {"other.dat", 0, false, {a, other}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        rapidjson::Document document = Parse(saved);
        auto& entry = document["Data"]["data"]["folders"]["Values"][0]["data"][0];
        ASSERT_EQ(0, entry["id"].GetInt());
        entry["path"].SetString(c.second, document.GetAllocator());
        const fs::path path = work / "p" / "edited.qvlprj";
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        document.Accept(writer);
        std::ofstream(path) << text.GetString();
        wiring.hub->loads.clear();
        Ref<vk::ICaseFile> loaded;
        ASSERT_EQ(c.result, Load(path, &loaded));
        EXPECT_EQ(c.loads, wiring.hub->loads);
        if (c.result < 0) {
            EXPECT_FALSE(loaded);
            EXPECT_EQ("its data file \"" + (work / "p" / "missing.dat").string() + "\" is missing",
                      FailureOf(Instance<CCaseFileLoader>().Get()));
            continue;
        }
        Ref<vk::IData> first = DataOf(loaded.Get())->GetItemRef<vk::IData>(0);
        Ref<vk::IData> second =
            DataOf(SubFoldersOf(loaded.Get())->GetItemRef<vk::IDataFolder>(0).Get())->GetItemRef<vk::IData>(0);
        EXPECT_EQ(c.same, first.Get() == second.Get());
    }
}

namespace {

// The loader registry's answer for pictures and movies: the picture loader
// takes png and jpg, the video loader mp4.
class CPictureLoaders : public vk::IIntakeHubInternal, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CPictureLoaders)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out,
                              {QueryPart<vk::IIntakeHubInternal>(vk::IIntakeHubInternal::IID(), this),
                               QueryPart<vk::IIntakeHubInternal>(IObject::IID(), this),
                               QueryPart<vk::IIntakeHubInternal>(IObjectBase::IID(), this)});
    }
    int GetLoaderProxies(ICollection**) override { return STATUS_NOT_IMPLEMENTED; }
    int GetSaverProxies(ICollection**) override { return STATUS_NOT_IMPLEMENTED; }
    int GetSaverProxiesForData(IObject*, ICollection**) override { return STATUS_NOT_IMPLEMENTED; }
    int GetLoaderProxyByExtension(const char* extension, const char*, bool, IExportProxy** out) override
    {
        const std::string name = extension;
        if (name != "png" && name != "jpg" && name != "mp4")
            return STATUS_FAIL;
        const char* interfaces = name == "mp4" ? vk::IVideoData::IID() : vk::IPictureData::IID();
        *out = static_cast<qvltest::CProxyDouble*>(qvltest::ProxyOf(this, {{"interfaces", interfaces}}).Detach());
        return STATUS_OK;
    }
};

class CPictureHub : public CTestHub {
public:
    int QueryInterface(const char* id, void** out) override
    {
        if (std::string(id) == vk::IIntakeHubInternal::IID())
            return loaders->QueryInterface(id, out);
        return CTestHub::QueryInterface(id, out);
    }
    Ref<CPictureLoaders> loaders{new CPictureLoaders()};
};

}  // namespace

// A project whose pictures would take more memory than the machine can give
// it is refused before any of them is loaded, and the loader says why; one
// whose pictures fit loads whole. What a picture takes is read from its
// header, through the loader that the registry chooses for it.
TEST_F(ProjectFileTest, AProjectWhoseDataCannotFitIsRefusedBeforeItLoads)
{
    Ref<CPictureHub> hub(new CPictureHub());
    Import<CDataProxyDeserializer>("IntakeHub", static_cast<vk::IIntakeHub4*>(hub.Get()));
    const std::string picture = (work / "p" / "big.png").string();
    fs::create_directories(work / "p");
    QImage pixels(3000, 3000, QImage::Format_Grayscale8);
    pixels.fill(128);
    ASSERT_TRUE(pixels.save(QString::fromStdString(picture), "PNG"));
    // 3000 x 3000 pixels of four bytes, as a loaded picture holds them.
    constexpr uint64_t each = 3000ull * 3000 * 4;
    Instance<CCaseFileLoader>()->SetMemoryBudget([] { return 61 * each; });
    const struct {
        int pictures;
        int result;
    } cases[] = {{60, 0}, {61, 0}, {62, -5}, {1000, -5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pictures);
        Ref<vk::ICaseFile> project = NewProject();
        for (int i = 0; i < c.pictures; ++i)
            DataOf(project.Get())->Add(Item("p" + std::to_string(i), picture)->Data());
        const fs::path path = work / "p" / "pictures.qvlprj";
        ASSERT_EQ(0, Save(project.Get(), path));
        hub->loads.clear();
        Ref<vk::ICaseFile> loaded;
        EXPECT_EQ(c.result, Load(path, &loaded));
        if (c.result == 0) {
            EXPECT_EQ(size_t(c.pictures), hub->loads.size());
            EXPECT_EQ("", FailureOf(Instance<CCaseFileLoader>().Get()));
            continue;
        }
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(hub->loads.empty());
        // The survey stopped at the first picture past the budget.
        EXPECT_EQ("its data would take at least " + fileheaders::SizeText(62 * each) +
                      " once loaded, more than this machine can give it now (about " +
                      fileheaders::SizeText(61 * each) + ")",
                  FailureOf(Instance<CCaseFileLoader>().Get()));
    }
    Instance<CCaseFileLoader>()->SetMemoryBudget(nullptr);
}

namespace {

// The bytes this process has read from files so far.
uint64_t BytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

// A JPEG of 1000 x 1000 pixels with `padding` zeros after its start, which
// its loader passes over byte by byte, as its header is read.
void WritePaddedJpeg(const std::string& path, size_t padding)
{
    QImage pixels(1000, 1000, QImage::Format_Grayscale8);
    pixels.fill(128);
    ASSERT_TRUE(pixels.save(QString::fromStdString(path), "JPEG"));
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        bytes = text.str();
    }
    std::ofstream(path, std::ios::binary) << bytes.substr(0, 2) << std::string(padding, '\0') << bytes.substr(2);
}

}  // namespace

// A project whose items name one file many times, by one name or another,
// reads the file's header once; one of many files that cannot fit stops
// reading them at the first item past the budget.
TEST_F(ProjectFileTest, TheSurveyReadsAFileOnceAndStopsAtTheFirstItemPastTheBudget)
{
    Ref<CPictureHub> hub(new CPictureHub());
    Import<CDataProxyDeserializer>("IntakeHub", static_cast<vk::IIntakeHub4*>(hub.Get()));
    fs::create_directories(work / "p");
    const std::string picture = (work / "p" / "padded.jpg").string();
    constexpr size_t kPadding = 16 << 20;
    WritePaddedJpeg(picture, kPadding);
    fs::create_hard_link(picture, work / "p" / "linked.jpg");
    constexpr uint64_t each = 1000ull * 1000 * 4;
    const auto save = [&](const std::vector<std::string>& files) {
        Ref<vk::ICaseFile> project = NewProject();
        for (size_t i = 0; i < files.size(); ++i)
            DataOf(project.Get())->Add(Item("p" + std::to_string(i), files[i])->Data());
        const fs::path path = work / "p" / "padded.qvlprj";
        EXPECT_EQ(0, Save(project.Get(), path));
        return path;
    };

    std::vector<std::string> named;
    for (int i = 0; i < 200; ++i)
        named.push_back((work / "p" / (i % 2 == 0 ? "padded.jpg" : "linked.jpg")).string());
    const fs::path once = save(named);
    Instance<CCaseFileLoader>()->SetMemoryBudget([] { return 200 * each; });
    uint64_t before = BytesRead();
    Ref<vk::ICaseFile> loaded;
    EXPECT_EQ(0, Load(once, &loaded));
    EXPECT_EQ(200u, hub->loads.size());
    EXPECT_LT(BytesRead() - before, 2 * kPadding);

    // Ten files of their own, of which three fit.
    std::vector<std::string> files;
    for (int i = 0; i < 10; ++i) {
        files.push_back((work / "p" / ("own" + std::to_string(i) + ".jpg")).string());
        fs::copy_file(picture, files.back());
    }
    const fs::path many = save(files);
    Instance<CCaseFileLoader>()->SetMemoryBudget([] { return 3 * each; });
    hub->loads.clear();
    loaded.Reset();
    before = BytesRead();
    EXPECT_EQ(-5, Load(many, &loaded));
    EXPECT_TRUE(hub->loads.empty());
    EXPECT_LT(BytesRead() - before, 5 * kPadding);
    EXPECT_EQ("its data would take at least " + fileheaders::SizeText(4 * each) +
                  " once loaded, more than this machine can give it now (about " + fileheaders::SizeText(3 * each) +
                  ")",
              FailureOf(Instance<CCaseFileLoader>().Get()));
    Instance<CCaseFileLoader>()->SetMemoryBudget(nullptr);
}

// A loaded movie that no view shows holds its reader's decoder besides its
// frame: some 36 MB for an HD movie, measured, where its frame alone is 8 MB.
// Sixty of them do not fit in 2 GiB, forty do.
TEST_F(ProjectFileTest, AMovieItemCountsWhatItsReaderHolds)
{
    Ref<CPictureHub> hub(new CPictureHub());
    Import<CDataProxyDeserializer>("IntakeHub", static_cast<vk::IIntakeHub4*>(hub.Get()));
    fs::create_directories(work / "p");
    const std::string movie = (work / "p" / "hd.mp4").string();
    ASSERT_EQ(0, std::system(("ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=2 -c:v mpeg4 "
                              "-q:v 31 '" +
                              movie + "'")
                                 .c_str()));
    Instance<CCaseFileLoader>()->SetMemoryBudget([] { return uint64_t(2) << 30; });
    for (const auto& c : {std::pair<int, int>{60, -5}, std::pair<int, int>{40, 0}}) {
        SCOPED_TRACE(c.first);
        Ref<vk::ICaseFile> project = NewProject();
        for (int i = 0; i < c.first; ++i)
            DataOf(project.Get())->Add(Item("m" + std::to_string(i), movie)->Data());
        const fs::path path = work / "p" / "movies.qvlprj";
        ASSERT_EQ(0, Save(project.Get(), path));
        hub->loads.clear();
        Ref<vk::ICaseFile> loaded;
        EXPECT_EQ(c.second, Load(path, &loaded));
        EXPECT_EQ(c.second == 0 ? size_t(c.first) : 0u, hub->loads.size());
    }
    Instance<CCaseFileLoader>()->SetMemoryBudget(nullptr);
}

// The sizes a refusal tells are written with C's numbers, as the log reads
// them, also under a user's locale with a decimal comma.
TEST(ProjectRefusal, TellsSizesWithAPoint)
{
    const struct {
        uint64_t bytes;
        const char* text;
    } cases[] = {{0, "0 MB"},
                 {uint64_t(512) << 20, "512 MB"},
                 {uint64_t(1536) << 20, "1.5 GB"},
                 {uint64_t(33.5 * (1 << 30)), "33.5 GB"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.text, fileheaders::SizeText(c.bytes)) << c.bytes;
}
