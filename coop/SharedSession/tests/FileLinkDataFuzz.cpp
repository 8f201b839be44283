// Fuzzes the reading of ".qvlfilelinkdata" documents, which come from other
// stations: the JSON envelope, then the file link and separate file link
// deserializers, found by their serid as the plug-in's exports are. What
// loads must give sizes that are never negative, and a link whose files all
// have names is saved and read back to the same names, sizes, checksums and
// folders.
//
// With QVL_FILELINK_SEEDS set to a folder, the run only writes seed
// documents there as the plug-in writes them (links of real files) and
// stops.
#include "FuzzScratchFolder.h"
#include "FileLinkData.h"

#include <CooperativeClientFactory.h>
#include <Collection.h>
#include <DeserializableCollection.h>
#include <JSONSerializerFactory.h>
#include <ProxyDouble.h>
#include <String.h>
#include <qvl/utils/QVLSerializerFileUtils.h>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace coop;
using qvl::Ref;
namespace fs = std::filesystem;

namespace {

// The plug-in's objects wired as the component manager wires them.
struct Wiring {
    // Only these two outlive the constructor: json hands out the serializers, and strings makes
    // every string that CFiles returns.
    Ref<CJSONSerializerFactory> json;
    Ref<qvl::StringFactory> strings;

    Wiring()
    {
        CJSONSerializerFactory::GetInstance(&json);
        qvl::StringFactory::GetInstance(&strings);
        Ref<qvl::CollectionFactory> collections;
        qvl::CollectionFactory::GetInstance(&collections);
        Ref<CCooperativeClientFactory> records;
        CCooperativeClientFactory::GetInstance(&records);
        // The records factory holds the imports that the file link code works with, so they are
        // set there and not on the links themselves.
        qvltest::SetImport(records.Get(), "StringFactory", static_cast<qvl::IStringFactory*>(strings.Get()));
        qvltest::SetImport(records.Get(), "CollectionFactory",
                           static_cast<qvl::ICollectionFactory*>(collections.Get()));

        // The index maps a serid to its deserializer. The serializer asks it for each object in a
        // document that names one.
        Ref<CDeserializableCollection> index;
        CDeserializableCollection::GetInstance(&index);
        Ref<CFileLinkDataDeserializer> links;
        CFileLinkDataDeserializer::GetInstance(&links);
        Ref<CSeparateFileLinkDataDeserializer> entries;
        CSeparateFileLinkDataDeserializer::GetInstance(&entries);
        Ref<qvl::ICollection> exports;
        collections->CreateCollection(exports.OutParam());
        // A document may also name a plain collection by its serid, so that format is registered
        // beside the two file link formats and inputs can reach its deserializer too.
        exports->Add(qvltest::ProxyOf(static_cast<qvl::IDeserializable*>(collections.Get()),
                                      {{"serid", qvl::Collection::kFormatId}})
                         .Get());
        exports->Add(
            qvltest::ProxyOf(static_cast<qvl::IDeserializable*>(links.Get()), {{"serid", kFileLinkDataFormat}}).Get());
        exports->Add(qvltest::ProxyOf(static_cast<qvl::IDeserializable*>(entries.Get()),
                                      {{"serid", kSeparateFileLinkDataFormat}})
                         .Get());
        // The export list is complete before the index gets it: the index is built once, so an
        // export added after that could go unfound.
        index->SetImport("Deserializers", exports.Get());
        json->SetImport("String", qvltest::ProxyOf(static_cast<qvl::IStringFactory*>(strings.Get())).Get());
        json->SetImport("DeserializersCollection",
                        qvltest::ProxyOf(static_cast<qvl::IDeserializableCollection*>(index.Get())).Get());
        // The file links are written and read with the plug-in's serializers.
        qvltest::SetImport(records.Get(), "SerializerFactory", static_cast<qvl::ISerializerFactory*>(json.Get()));
    }
    // The pointer is borrowed from json and is good for as long as this Wiring lives.
    qvl::ISerializerFactory* Serializers() { return static_cast<qvl::ISerializerFactory*>(json.Get()); }
};

// What the seed writer, the data items and the fuzz runs share: the wired objects and one folder
// for their files.
struct Setup {
    Wiring wiring;
    fs::path folder;

    Setup() { folder = qvltest::MakeFuzzScratchFolder("filelink-fuzz"); }
};

// Built on the first call and then reused for each input, so the wiring is paid for once. It is
// held by a pointer that is not deleted, so no destructor runs at exit, when other statics may
// already be gone. Nothing in Setup's own construction may call this, because entering the
// initialization of a static again is undefined.
Setup& TheSetup()
{
    static Setup* setup = new Setup;
    return *setup;
}

std::string Write(const fs::path& path, const std::string& content)
{
    // Does nothing when the folder is there already, as for the second file of an item.
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the content is in the file
    // before the path is returned to a caller that reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    return path.string();
}

// A data item of files on disk, as the loaders make them.
class CFiles : public vk::IFileData1, public qvl::ObjectImpl {
public:
    // Needs at least one path, since GetName and GetFileName answer with the first.
    explicit CFiles(std::vector<std::string> paths) : m_paths(std::move(paths)) {}
    QVL_IMPLEMENT_OBJECT(CFiles)
    int QueryInterface(const char* id, void** out) override
    {
        // All four ids are answered through the IFileData1 base, which keeps the choice of base
        // explicit for a class that also inherits ObjectImpl.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IFileData1>(vk::IFileData1::IID(), this),
                                    qvl::QueryPart<vk::IFileData1>(vk::IFileData::IID(), this),
                                    qvl::QueryPart<vk::IFileData1>(vk::IData::IID(), this),
                                    qvl::QueryPart<vk::IFileData1>(qvl::IObject::IID(), this)});
    }
    int GetName(qvl::IString** out) override { return GetFileName(out); }
    int SetName(const char*) override { return 0; }
    int GetType(qvl::IString** out) override { return Text("files", out); }
    int GetController(qvl::IObject** out) override
    {
        *out = nullptr;
        return 0;
    }
    int HasFileName(bool* out) override
    {
        *out = true;
        return 0;
    }
    int GetFileName(qvl::IString** out) override { return Text(m_paths.front(), out); }
    // The negative result refuses the call: the paths are fixed when the item is made.
    int SetFileName(const char*) override { return -11; }
    int IsMultiFile(bool* out) override
    {
        *out = m_paths.size() > 1;
        return 0;
    }
    // Keeps the order of the paths, with new strings and a new collection on each call. Detach
    // passes the reference to the caller, who must release it.
    int GetFileNames(qvl::ICollection** out) override
    {
        Ref<qvl::ICollection> names(new qvl::Collection);
        for (const std::string& path : m_paths)
            names->Add(TheSetup().wiring.strings->CreateString(path.c_str()).Get());
        *out = names.Detach();
        return 0;
    }

private:
    static int Text(const std::string& text, qvl::IString** out)
    {
        *out = TheSetup().wiring.strings->CreateString(text.c_str()).Detach();
        return 0;
    }
    std::vector<std::string> m_paths;
};

// Links of real files, as the room data publishing writes them, and one
// separate file link on its own.
void WriteSeeds(const fs::path& corpus)
{
    Setup& setup = TheSetup();
    // The linked files lie in the scratch folder, so the corpus folder receives documents alone.
    // The files go to "2020" below this root, which gives each link a relative folder to store.
    const fs::path root = setup.folder / "Stones";
    // Links of one, two and three files. The second has a name with a space and a UTF-8 letter
    // outside ASCII, so that the seeds hold more than plain names.
    const std::vector<std::vector<std::pair<std::string, std::string>>> items = {
        {{"stone.mp4", std::string(5000, 'v')}},
        {{"Stein \xc3\xbc 1.mp4", std::string(70000, 'x')}, {"stone2.png", "png"}},
        {{"a.jpg", "a"}, {"b.jpg", "bb"}, {"c.jpg", "ccc"}},
    };
    int number = 0;
    for (const auto& files : items) {
        std::vector<std::string> paths;
        for (const auto& file : files)
            paths.push_back(Write(root / "2020" / file.first, file.second));
        // The link holds its source weakly, so the item needs this reference of its own while the
        // link is in use.
        Ref<CFiles> item(new CFiles(paths));
        Ref<CFileLinkData> link(new CFileLinkData);
        const fs::path out = corpus / ("link" + std::to_string(++number) + ".qvlfilelinkdata");
        // A failure aborts the run, so it cannot pass for a finished one with part of the seeds.
        // The save is tried only after the source was accepted.
        if (link->SetSourceData(item.Get(), QString::fromStdString(root.string())) < 0 ||
            CFileLinkDataLoaderSaver::SaveFileLinkData(out.string().c_str(), link.Get()) < 0)
            std::abort();
    }
    // SaveFileLinkData takes a whole link, so a lone entry goes through a serializer directly. Its
    // document has an entry at the top, where the others have a link.
    Ref<CSeparateFileLinkData> entry(new CSeparateFileLinkData);
    Ref<qvl::ISerializer> serializer;
    const fs::path out = corpus / "entry.qvlfilelinkdata";
    if (entry->InitFromFile(Write(root / "one.avi", "avi").c_str()) < 0 ||
        setup.wiring.Serializers()->CreateSerializer(serializer.OutParam()) < 0 ||
        QVLSerializerFileUtils::SaveToFile(serializer.Get(), static_cast<ISeparateFileLinkData*>(entry.Get()),
                                           out.string().c_str()) < 0)
        std::abort();
}

// A copy of one file's values, which stays usable after the link it came from is released.
// Comparing two vectors of these also compares their length and order.
struct Entry {
    QString name;
    int64_t size;
    QString checksum;
    bool operator==(const Entry& other) const
    {
        return name == other.name && size == other.size && checksum == other.checksum;
    }
};

// The link's entries, read through its interface; false when one is not a
// separate file link.
bool EntriesOf(IFileLinkData* link, std::vector<Entry>* entries)
{
    Ref<qvl::ICollection> files;
    if (link->GetFiles(files.OutParam()) < 0 || !files)
        return false;
    // Cleared only once the link has given a collection; after a failure in the loop the vector
    // keeps the entries read so far.
    entries->clear();
    for (int index = 0; index < files->GetCount(); ++index) {
        Ref<ISeparateFileLinkData> file = files->GetItemRef<ISeparateFileLinkData>(index);
        if (!file)
            return false;
        entries->push_back({file->GetFileName(), file->GetFileSize(), file->GetFileChecksum()});
    }
    return true;
}

// Gives null for a document that does not load, which is a normal outcome for a fuzz input but a
// finding for a document this program has just saved.
Ref<IFileLinkData> Load(const fs::path& path)
{
    Setup& setup = TheSetup();
    Ref<IFileLinkData> link;
    // Drops whatever a failed load may have left, so callers need to test the link alone.
    if (CFileLinkDataLoaderSaver::LoadFileLinkData(path.string().c_str(), link.OutParam()) < 0)
        link.Reset();
    return link;
}

}  // namespace

// libFuzzer calls this once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* corpus = std::getenv("QVL_FILELINK_SEEDS")) {
        WriteSeeds(corpus);
        // Leaves before any fuzzing starts. WriteSeeds aborts on failure, so status 0 means that
        // all the seeds were written.
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup& setup = TheSetup();
    const fs::path input = setup.folder / "input.qvlfilelinkdata";
    const fs::path saved = setup.folder / "saved.qvlfilelinkdata";
    // The loader takes a path, so the bytes go through a file. It is truncated each time, or the
    // tail of a longer earlier input would stay behind a shorter one.
    std::ofstream(input, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);

    Ref<IFileLinkData> link = Load(input);
    if (!link)
        return 0;
    std::vector<Entry> entries;
    // A document may be refused, but one that was accepted must hold separate file links alone.
    if (!EntriesOf(link.Get(), &entries))
        __builtin_trap();
    // Stays true for a link with no entries, so such a link goes through the round trip as well.
    bool named = true;
    for (const Entry& entry : entries) {
        if (entry.size < 0)
            __builtin_trap();
        named = named && !entry.name.isEmpty();
    }
    // Taken now because the link is released before the comparison.
    const QString folderFull = link->GetFolderFull(), folderRelative = link->GetFolderRelative();
    const QString defaultName = link->GetDefaultFileName();
    // The default name may be empty, when the file names give nothing to build it from; otherwise
    // it must carry the extension.
    if (!defaultName.isEmpty() && !defaultName.endsWith(".qvlfilelinkdata"))
        __builtin_trap();
    // A document with an empty file name may load, but only links with every file named are held
    // to the round trip.
    if (!named)
        return 0;

    if (CFileLinkDataLoaderSaver::SaveFileLinkData(saved.string().c_str(), link.Get()) < 0)
        __builtin_trap();
    // Released first, so that the second load has to rest on the saved file.
    link.Reset();
    Ref<IFileLinkData> again = Load(saved);
    std::vector<Entry> entriesAgain;
    // The order matters: a failed load is caught before the later terms use the link, and the
    // entries are read before they are compared.
    if (!again || !EntriesOf(again.Get(), &entriesAgain) || !(entriesAgain == entries) ||
        again->GetFolderFull() != folderFull || again->GetFolderRelative() != folderRelative)
        __builtin_trap();
    return 0;
}
