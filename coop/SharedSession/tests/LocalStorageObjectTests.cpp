// The local storage as the other parts of the plug-in reach it, through its
// interface: the live folder list, which local folder holds a data item's
// file, and the loading of a file link's item from files found on this
// station's disks (real links written and read by the real JSON serializer).
#include "LocalStorage.h"

#include "Accounts.h"
#include "FileContent.h"
#include "LinkSerializers.h"
#include "LoadedItem.h"
#include "PluginLog.h"

#include <DataTestDoubles.h>
#include <ScratchFolder.h>
#include <qvl/utils/TextEncoding.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace coop;
using qvl::Ref;

namespace {

namespace fs = std::filesystem;

using sstest::ReadAll;
using sstest::Write;

// A storage without settings store over these folders; the loader records
// the files that it is asked to load.
struct Storage {
    explicit Storage(const std::vector<std::string>& folders, bool withCollections = true)
    {
        LocalStorageParts parts;
        if (withCollections) {
            Ref<qvl::CollectionFactory> collections;
            qvl::CollectionFactory::GetInstance(&collections);
            parts.collections = collections.Get();
        }
        parts.strings = svctest::Strings();
        parts.loadFiles = [this](const std::vector<std::string>& paths, vk::IData** out) {
            loaded.push_back(paths);
            *out = Ref<sstest::CLoadedItem>(new sstest::CLoadedItem(paths)).Detach();
            return 0;
        };
        object = new CLocalStorage(parts);
        for (const std::string& folder : folders)
            object->GetLocalFolders()->Add(svctest::Strings()->CreateString(folder.c_str()).Get());
    }
    Ref<CLocalStorage> object;
    std::vector<std::vector<std::string>> loaded;
};

}  // namespace

TEST(LocalStorageObject, AnswersItsInterfacesAndHandsOutItsLiveFolderList)
{
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    Storage storage({"/srv/b"});
    ILocalStorage* face = storage.object.Get();
    for (const char* id : {ILocalStorage::IID(), qvl::IObject::IID(), qvl::IObjectBase::IID()}) {
        void* answer = nullptr;
        ASSERT_EQ(storage.object->QueryInterface(id, &answer), 0) << id;
        EXPECT_EQ(answer, static_cast<void*>(static_cast<qvl::IObjectBase*>(face))) << id;
        static_cast<qvl::IObjectBase*>(answer)->Release();
    }
    for (const char* id : {"com.velquor.vk.coopplugin.ILocalStorage/2.0", "com.velquor.vk.coopplugin.ILocalStorage",
                           qvl::ICollection::IID(), qvl::ICollection2::IID(), vk::IFileData::IID(),
                           "com.velquor.vk.coopplugin.ISharedSession/1.0", ""}) {
        void* answer = reinterpret_cast<void*>(1);
        EXPECT_EQ(storage.object->QueryInterface(id, &answer), -3) << id;
    }

    // The list handed out is the storage's own: what is added to it is
    // looked in, and the dialog's choice refills that same list, sorted.
    Ref<qvl::ICollection2> folders = face->GetLocalFolders();
    ASSERT_TRUE(folders);
    EXPECT_EQ(face->GetLocalFolders().Get(), folders.Get());
    folders->Add(svctest::Strings()->CreateString("/srv/a").Get());
    EXPECT_EQ(FolderTexts(face->GetLocalFolders().Get()), (QStringList{"/srv/b", "/srv/a"}));
    // Without a settings store the choice is kept for this run, not saved.
    EXPECT_LT(storage.object->SetLocalFolders({"/srv/d", "", "/srv/c"}), 0);
    EXPECT_EQ(face->GetLocalFolders().Get(), folders.Get());
    EXPECT_EQ(FolderTexts(folders.Get()), (QStringList{"/srv/c", "/srv/d"}));

    // Without a collection factory there is no list, and nothing is found.
    Storage bare({}, false);
    EXPECT_FALSE(bare.object->GetLocalFolders());
    EXPECT_LT(bare.object->LoadLocalFolders(), 0);
    EXPECT_LT(bare.object->SetLocalFolders({"/srv/a"}), 0);
    QString folder = "untouched";
    Ref<datatest::CTestData> item(new datatest::CTestData("a", {"/srv/a/a.mp4"}));
    EXPECT_FALSE(bare.object->IsInLocalFolders(static_cast<vk::IFileData1*>(item.Get()), folder));
}

TEST(LocalStorageObject, TellsWhichLocalFolderHoldsAnItemsFile)
{
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    qvltest::ScratchFolder scratch;
    const std::string media = (scratch / "media").string();
    const std::string movie = Write(scratch / "media/Stones/2020/a.mp4", "movie");
    const std::string beside = Write(scratch / "mediaX/b.mp4", "beside");
    fs::create_symlink(scratch / "media", scratch / "linked");
    const std::string linked = (scratch / "linked").string();
    const std::string missing = (scratch / "missing").string();

    const struct {
        std::vector<std::string> folders;
        std::string file;
        bool inside;
        std::string folder;  // as listed
    } cases[] = {
        {{media}, movie, true, media},
        {{media + "/"}, movie, true, media + "/"},
        {{missing, "", media}, movie, true, media},
        {{media + "/Stones/2020"}, movie, true, media + "/Stones/2020"},
        {{media + "/Stones", media}, movie, true, media + "/Stones"},
        {{media}, media + "/Stones/../Stones/2020/a.mp4", true, media},
        // Folders and files are compared with their links resolved.
        {{linked}, movie, true, linked},
        {{media}, linked + "/Stones/2020/a.mp4", true, media},
        // A folder whose name begins another one's does not hold its files.
        {{media}, beside, false, ""},
        {{media}, media + "/Stones/2020/none.mp4", false, ""},
        {{movie}, movie, false, ""},
        {{missing}, movie, false, ""},
        {{}, movie, false, ""},
        {{media}, "", false, ""},
    };
    for (const auto& c : cases) {
        Storage storage(c.folders);
        Ref<datatest::CTestData> item(new datatest::CTestData("a", {c.file}));
        QString folder = "untouched";
        EXPECT_EQ(storage.object->IsInLocalFolders(static_cast<vk::IFileData1*>(item.Get()), folder), c.inside)
            << c.file << " in " << (c.folders.empty() ? "" : c.folders.front());
        EXPECT_EQ(folder.toStdString(), c.folder) << c.file;
    }
    // Something that is not file data lies nowhere.
    Storage storage({media});
    QString folder = "untouched";
    EXPECT_FALSE(storage.object->IsInLocalFolders(nullptr, folder));
    Ref<qvl::ICollection2> notData = storage.object->GetLocalFolders();
    EXPECT_FALSE(storage.object->IsInLocalFolders(notData.Get(), folder));
    EXPECT_EQ(folder, "untouched");
}

TEST(LocalStorageObject, LoadsALinkedItemOnlyWhenEveryFileIsFound)
{
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    // The storage logs as the plug-in object.
    sstest::PluginLog pluginLog(logger.Get());
    sstest::LinkSerializers serializers;
    qvltest::ScratchFolder scratch;
    // The master's item: three files of one folder, linked relative to the
    // master's local folder.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"s1.mp4", std::string(3000, '1')}, {"s2.mp4", std::string(2000, '2')}, {"s3.png", "png"}};
    std::vector<std::string> masterPaths;
    for (const auto& file : files)
        masterPaths.push_back(Write(scratch / "master/Stones/2020" / file.first, file.second));
    Ref<datatest::CTestData> item(new datatest::CTestData("stone", masterPaths, true));
    Ref<CFileLinkData> link(new CFileLinkData);
    ASSERT_EQ(link->SetSourceData(item.Get(), QString::fromStdString((scratch / "master").string())), 0);

    // The guest keeps the same files elsewhere: one under the link's folder,
    // one under a shorter folder, one only found by its name.
    const fs::path guest = scratch / "guest";
    const std::string folderFull = link->GetFolderFull().toStdString();
    const std::vector<std::string> guestPaths = {Write(guest / folderFull / "s1.mp4", files[0].second),
                                                 Write(guest / "2020" / "s2.mp4", files[1].second),
                                                 Write(guest / "deep/er/S3.PNG", files[2].second)};
    Storage storage({(scratch / "elsewhere").string(), guest.string()});

    Ref<vk::IData> data;
    Ref<qvl::ICollection> notFound;
    ASSERT_EQ(storage.object->LoadData(link.Get(), data.OutParam(), notFound.OutParam()), 0);
    ASSERT_TRUE(data);
    ASSERT_TRUE(notFound);
    EXPECT_EQ(notFound->GetCount(), 0);
    ASSERT_EQ(storage.loaded.size(), 1u);
    EXPECT_EQ(storage.loaded.front(), guestPaths);
    for (const std::string& line :
         {"Main|1|CLocalStorage::FindFile|Try to search files using folder subpath relative to drive: '" + folderFull +
              "'",
          std::string("Main|1|CLocalStorage::FindFile|Try to search file using only fileName: 's3.png'"),
          "Main|1|CLocalStorage::LoadData|File 's1.mp4' is found in the local storage: " + guestPaths[0]})
        EXPECT_TRUE(logger->LoggedFrom(sstest::kPluginLogSource, line)) << line;

    // A copy of another size is not the file: nothing is loaded, and the
    // missing file is named.
    Write(guestPaths[1], files[1].second + "!");
    storage.loaded.clear();
    data.Reset();
    ASSERT_EQ(storage.object->LoadData(link.Get(), data.OutParam(), notFound.OutParam()), 0);
    EXPECT_FALSE(data);
    ASSERT_TRUE(notFound);
    ASSERT_EQ(notFound->GetCount(), 1);
    EXPECT_EQ(notFound->GetItemRef<ISeparateFileLinkData>(0)->GetFileName(), "s2.mp4");
    EXPECT_TRUE(storage.loaded.empty());
    EXPECT_TRUE(logger->LoggedFrom(sstest::kPluginLogSource,
                                   "Main|1|CLocalStorage::LoadData|File 's2.mp4' is not found in the local storage"));

    // A link that another station wrote with a folder or a name that leaves
    // the local folders finds nothing of it, even where such files exist.
    Write(guestPaths[1], files[1].second);
    Write(scratch / "outside/s1.mp4", files[0].second);
    const fs::path saved = scratch / "link.qvlfilelinkdata";
    ASSERT_EQ(CFileLinkDataLoaderSaver::SaveFileLinkData(saved.string().c_str(), link.Get()), 0);
    const std::string document = ReadAll(saved);
    const struct {
        std::string from, to;
        std::vector<std::string> missing;
    } escapes[] = {{folderFull, "../outside", {"s1.mp4", "s2.mp4", "s3.png"}},
                   {"s1.mp4", "../outside/s1.mp4", {"../outside/s1.mp4"}}};
    for (const auto& escape : escapes) {
        std::string changed = document;
        const std::string from = Base64Encode(escape.from);
        ASSERT_NE(changed.find(from), std::string::npos) << escape.from;
        changed.replace(changed.find(from), from.size(), Base64Encode(escape.to));
        const fs::path path = scratch / "escape.qvlfilelinkdata";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << changed;
        Ref<IFileLinkData> read;
        ASSERT_EQ(CFileLinkDataLoaderSaver::LoadFileLinkData(path.string().c_str(), read.OutParam()), 0);
        Storage inGuest({guest.string(), scratch.String()});
        data.Reset();
        ASSERT_EQ(inGuest.object->LoadData(read.Get(), data.OutParam(), notFound.OutParam()), 0) << escape.to;
        EXPECT_FALSE(data) << escape.to;
        std::vector<std::string> missing;
        for (int index = 0; index < notFound->GetCount(); ++index)
            missing.push_back(notFound->GetItemRef<ISeparateFileLinkData>(index)->GetFileName().toStdString());
        EXPECT_EQ(missing, escape.missing) << escape.to;
        EXPECT_TRUE(inGuest.loaded.empty());
    }

    // Wrong calls.
    Ref<CFileLinkData> empty(new CFileLinkData);
    EXPECT_EQ(storage.object->LoadData(empty.Get(), data.OutParam(), notFound.OutParam()), -1);
    EXPECT_EQ(storage.object->LoadData(nullptr, data.OutParam(), notFound.OutParam()), -7);
    EXPECT_EQ(storage.object->LoadData(link.Get(), nullptr, notFound.OutParam()), -7);
    EXPECT_EQ(storage.object->LoadData(link.Get(), data.OutParam(), nullptr), -7);
}
