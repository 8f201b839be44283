// Projects whose data files are not all there, or are no regular files, or
// take more than this machine can give them: the project does not load, the
// refusal says why, and its file stays as it was for when the files are back.
#include "ProjectFileFixture.h"

#include <FileHeaders/LoadedBytes.h>
#include <QImage>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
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

// Two sizes told together never read alike where they differ: they take as
// many more digits as tell them apart.
TEST(ProjectRefusal, TellsTwoSizesThatDifferApart)
{
    constexpr uint64_t MiB = 1 << 20, GiB = uint64_t(1) << 30;
    const struct {
        uint64_t first, second;
        const char* texts;
    } cases[] = {{600 * MiB, 512 * MiB, "600 MB, 512 MB"},
                 {1023 * MiB, 1025 * MiB, "1023 MB, 1.0 GB"},
                 {uint64_t(1.44 * GiB), uint64_t(1.41 * GiB), "1.44 GB, 1.41 GB"},
                 {uint64_t(1.4 * GiB) + MiB, uint64_t(1.4 * GiB), "1.401 GB, 1.400 GB"},
                 {512 * MiB + 100 * 1024, 512 * MiB, "512.1 MB, 512.0 MB"},
                 {2 * GiB, 2 * GiB, "2.0 GB, 2.0 GB"},
                 {GiB + 1, GiB, "1073741825 bytes, 1073741824 bytes"}};
    for (const auto& c : cases) {
        const auto texts = fileheaders::SizeTexts(c.first, c.second);
        EXPECT_EQ(c.texts, texts.first + ", " + texts.second) << c.first << " " << c.second;
    }
}

// What stands where a project names a data file and is no regular file is
// named for what it is, and nothing is loaded, nor waited on.
TEST_F(ProjectFileTest, ADataFileThatIsNoRegularFileIsNamedForWhatItIs)
{
    File("p/a.dat");
    const fs::path p = work / "p";
    fs::create_directory(p / "folder.dat");
    ASSERT_EQ(0, mkfifo((p / "fifo.dat").c_str(), 0600));
    fs::create_symlink(p / "fifo.dat", p / "to-fifo.dat");
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (p / "socket.dat").string();
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(0, ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address));
    const struct {
        std::string stored;
        std::string named;
        const char* why;
    } cases[] = {
        {"folder.dat", (p / "folder.dat").string(), "is a folder, not a regular file"},
        {"fifo.dat", (p / "fifo.dat").string(), "is a FIFO, not a regular file"},
        {"to-fifo.dat", (p / "to-fifo.dat").string(), "is a FIFO, not a regular file"},
        {"socket.dat", socketPath, "is a socket, not a regular file"},
        {"/dev/zero", "/dev/zero", "is a device, not a regular file"},
        {"gone.dat", (p / "gone.dat").string(), "is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteProject(p / "special.qvlprj", {"a.dat", c.stored});
        wiring.hub->loads.clear();
        Ref<vk::ICaseFile> loaded;
        EXPECT_EQ(-4, Load(p / "special.qvlprj", &loaded));
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(wiring.hub->loads.empty());
        EXPECT_EQ("its data file \"" + c.named + "\" " + c.why, FailureOf(Instance<CCaseFileLoader>().Get()));
    }
    ::close(listening);
}

// A picture file larger than a picture file can be is refused for its size
// before anything is loaded, and without reading it.
TEST_F(ProjectFileTest, APictureFileLargerThanThePictureLoaderReadsIsNamedWithItsSize)
{
    Ref<CPictureHub> hub(new CPictureHub());
    Import<CDataProxyDeserializer>("IntakeHub", static_cast<vk::IIntakeHub4*>(hub.Get()));
    fs::create_directories(work / "p");
    const std::string picture = (work / "p" / "large.png").string();
    QImage(64, 64, QImage::Format_Grayscale8).save(QString::fromStdString(picture), "PNG");
    const struct {
        uint64_t bytes;
        const char* sizes;
    } cases[] = {
        {uint64_t(600) << 20, "600 MB, more than a picture file that can be read (512 MB)"},
        {(uint64_t(512) << 20) + 100 * 1024, "512.1 MB, more than a picture file that can be read (512.0 MB)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        fs::resize_file(picture, c.bytes);
        WriteProject(work / "p" / "large.qvlprj", {"large.png"});
        hub->loads.clear();
        const uint64_t before = BytesRead();
        Ref<vk::ICaseFile> loaded;
        EXPECT_EQ(-4, Load(work / "p" / "large.qvlprj", &loaded));
        EXPECT_LT(BytesRead() - before, uint64_t(1) << 20);
        EXPECT_TRUE(hub->loads.empty());
        EXPECT_EQ("its data file \"" + picture + "\" takes " + c.sizes, FailureOf(Instance<CCaseFileLoader>().Get()));
    }
}

namespace {

// A watch that tells what it is told, and stops the load where `goOn` says.
class CTestWatch : public vk::ICaseFileLoadWatch, public ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CTestWatch)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out,
                              {QueryPart<vk::ICaseFileLoadWatch>(vk::ICaseFileLoadWatch::IID(), this),
                               QueryPart<vk::ICaseFileLoadWatch>(IObject::IID(), this),
                               QueryPart<vk::ICaseFileLoadWatch>(IObjectBase::IID(), this)});
    }
    bool Reached(bool loading, int done, int items) override
    {
        const std::string step = loading ? "loaded " + std::to_string(done) + " of " + std::to_string(items)
                                         : "looked " + std::to_string(done);
        told += (told.empty() ? "" : ", ") + step;
        return !goOn || goOn(step);
    }
    std::string told;
    std::function<bool(const std::string&)> goOn;
};

// The picture loaders of CPictureHub, which decode what they load and keep
// the pixels as a loaded picture holds them.
class CDecodingHub : public CPictureHub {
public:
    int LoadData(const char* path, vk::IData** out) override
    {
        QImage picture(QString::fromUtf8(path));
        if (picture.isNull())
            return -1;
        pixels.push_back(picture.convertToFormat(QImage::Format_RGB32));
        return CPictureHub::LoadData(path, out);
    }
    std::vector<QImage> pixels;
};

}  // namespace

// A watch hears of every item looked at and loaded; where it says stop, the
// load stops there, loads no more, gives nothing and tells no failure.
TEST_F(ProjectFileTest, AWatchHearsOfEveryItemAndStopsTheLoadWhereItSays)
{
    std::vector<std::string> stored;
    for (const char* name : {"a.dat", "b.dat", "c.dat"}) {
        File(std::string("p/") + name);
        stored.push_back(name);
    }
    const fs::path path = work / "p" / "three.qvlprj";
    WriteProject(path, stored);
    const struct {
        const char* stop;  // the step at which the watch says stop
        size_t loads;
        const char* told;
    } cases[] = {
        {"", 3, "looked 1, looked 2, looked 3, loaded 0 of 3, loaded 1 of 3, loaded 2 of 3, loaded 3 of 3"},
        {"looked 2", 0, "looked 1, looked 2"},
        {"loaded 0 of 3", 0, "looked 1, looked 2, looked 3, loaded 0 of 3"},
        {"loaded 2 of 3", 2, "looked 1, looked 2, looked 3, loaded 0 of 3, loaded 1 of 3, loaded 2 of 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stop);
        Ref<CTestWatch> watch(new CTestWatch());
        const std::string stop = c.stop;
        watch->goOn = [stop](const std::string& step) { return step != stop; };
        wiring.hub->loads.clear();
        Ref<vk::ICaseFile> loaded;
        const int result =
            Instance<CCaseFileLoader>()->LoadProjectWatched(path.string().c_str(), watch.Get(), loaded.OutParam());
        EXPECT_EQ(c.told, watch->told);
        EXPECT_EQ(c.loads, wiring.hub->loads.size());
        EXPECT_EQ("", FailureOf(Instance<CCaseFileLoader>().Get()));
        if (stop.empty()) {
            EXPECT_EQ(0, result);
            ASSERT_TRUE(loaded);
            EXPECT_EQ(3, DataOf(loaded.Get())->GetCount());
        } else {
            EXPECT_LT(result, 0);
            EXPECT_FALSE(loaded);
        }
    }
    // What the watch's thread does meanwhile cannot load a project inside
    // the load, which goes on.
    Ref<CTestWatch> watch(new CTestWatch());
    int inside = 0;
    watch->goOn = [&](const std::string& step) {
        Ref<vk::ICaseFile> other;
        if (step == "loaded 1 of 3")
            inside = Load(path, &other);
        return true;
    };
    Ref<vk::ICaseFile> loaded;
    EXPECT_EQ(0,
              Instance<CCaseFileLoader>()->LoadProjectWatched(path.string().c_str(), watch.Get(), loaded.OutParam()));
    EXPECT_EQ(-7, inside);
    EXPECT_TRUE(loaded);
}

// A file that changes after the survey, as a sync tool may change it, is
// loaded as it is now; what the items really hold stops the load at the
// item past the budget, with the refusal of a project that cannot fit.
TEST_F(ProjectFileTest, TheLoadStopsAtTheItemPastTheBudgetByWhatItsItemsHold)
{
    Ref<CDecodingHub> hub(new CDecodingHub());
    Import<CDataProxyDeserializer>("IntakeHub", static_cast<vk::IIntakeHub4*>(hub.Get()));
    const fs::path p = work / "p";
    fs::create_directories(p);
    QImage small(64, 64, QImage::Format_RGB32);
    small.fill(Qt::gray);
    ASSERT_TRUE(small.save(QString::fromStdString((p / "picture.png").string()), "PNG"));
    QImage big(1000, 1000, QImage::Format_RGB32);
    big.fill(Qt::gray);
    ASSERT_TRUE(big.save(QString::fromStdString((p / "big.png").string()), "PNG"));
    constexpr uint64_t kEach = 1000 * 1000 * 4;
    constexpr uint64_t kBudget = 10 * kEach;
    Instance<CCaseFileLoader>()->SetMemoryBudget([] { return kBudget; });
    const fs::path path = p / "fifty.qvlprj";
    WriteProject(path, std::vector<std::string>(50, "picture.png"));
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        Ref<CTestWatch> watch(new CTestWatch());
        // Once the survey has looked at the small picture, it grows.
        watch->goOn = [&](const std::string& step) {
            if (changed && step == "loaded 0 of 50")
                fs::copy_file(p / "big.png", p / "picture.png", fs::copy_options::overwrite_existing);
            return true;
        };
        hub->loads.clear();
        hub->pixels.clear();
        Ref<vk::ICaseFile> loaded;
        const int result =
            Instance<CCaseFileLoader>()->LoadProjectWatched(path.string().c_str(), watch.Get(), loaded.OutParam());
        if (!changed) {
            EXPECT_EQ(0, result);
            EXPECT_EQ(50u, hub->loads.size());
            continue;
        }
        EXPECT_EQ(-5, result);
        EXPECT_FALSE(loaded);
        // No more than the item past the budget was loaded beyond it.
        EXPECT_GE(hub->loads.size(), 2u);
        EXPECT_LE(hub->loads.size() * kEach, kBudget + kEach);
        const std::string why = FailureOf(Instance<CCaseFileLoader>().Get());
        EXPECT_TRUE(std::regex_match(why, std::regex("its data would take at least [0-9.]+ MB once loaded, more than "
                                                     "this machine can give it now \\(about 38(\\.[0-9]+)? MB\\)")))
            << why;
    }
    Instance<CCaseFileLoader>()->SetMemoryBudget(nullptr);
}
