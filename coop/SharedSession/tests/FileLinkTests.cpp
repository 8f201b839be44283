// File links written to ".qvlfilelinkdata" documents by the real JSON
// serializer, with their deserializers found by serid as the serializer's
// collection finds plug-in exports, and read back.
#include "FileLinkData.h"

#include "Accounts.h"
#include "FileContent.h"
#include "LinkSerializers.h"

#include <DataTestDoubles.h>
#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <filesystem>
#include <fstream>

using namespace coop;
using qvl::Ref;

namespace {

namespace fs = std::filesystem;

using sstest::ReadAll;
using sstest::Write;

// File names and folders stand in the documents as Base64, so this gives the text to search for or
// to put into a document made by hand.
std::string Base64(const std::string& text) { return QByteArray::fromStdString(text).toBase64().toStdString(); }

// The checksum as a link holds it: the MD5 of the whole content in lower-case hex, 32 characters.
std::string Md5(const std::string& content)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(content), QCryptographicHash::Md5).toHex().toStdString();
}

}  // namespace

// Follows one link all the way: built from an item, saved, checked as raw text, loaded again and
// compared. The raw text is checked apart from the round trip because a writer and a reader that
// changed together would still agree with each other.
TEST(FileLinks, ALinkOfAnItemsFilesIsWrittenAndReadBack)
{
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    // Saving and loading use the serializer factory import that this object sets and its
    // destructor clears, so it has to live through both.
    sstest::LinkSerializers serializers;
    qvltest::ScratchFolder scratch;
    const fs::path root = scratch.Path() / "Stones";
    // A name outside ASCII, and one file long enough to need more than one
    // read for its checksum.
    const std::string first = "Stein \xc3\xbc 1.mp4";
    // 3 * 1048576 + 7 = 3145735 bytes. The odd 7 bytes make the last read a short one for a buffer
    // of any usual size.
    const std::string big(3 * 1024 * 1024 + 7, 'x');
    // The order counts: the link's entries and its default name follow it.
    const std::vector<std::string> paths = {Write(root / "2020" / first, big),
                                            Write(root / "2020" / "stone2.png", "png")};
    Ref<datatest::CTestData> item(new datatest::CTestData("stone", paths, true));

    Ref<CFileLinkData> link(new CFileLinkData);
    // The second argument is the local root that is cut from the files' folder: files in
    // "Stones/2020" with the root "Stones" leave "2020" as the relative folder.
    ASSERT_EQ(link->SetSourceData(item.Get(), QString::fromStdString(root.string())), 0);
    EXPECT_EQ(link->GetFolderRelative(), "2020");
    EXPECT_TRUE(link->GetFolderFull().endsWith("Stones/2020")) << link->GetFolderFull().toStdString();
    // The full folder is kept without its leading slash, so it cannot be used as an absolute path
    // as it stands.
    EXPECT_FALSE(link->GetFolderFull().startsWith("/"));
    // The name is built from the file names without their extensions, joined by " - ", and then
    // gets the document's extension.
    EXPECT_EQ(link->GetDefaultFileName().toStdString(), "Stein \xc3\xbc 1 - stone2.qvlfilelinkdata");

    const fs::path saved = scratch.Path() / "out.qvlfilelinkdata";
    ASSERT_EQ(CFileLinkDataLoaderSaver::SaveFileLinkData(saved.string().c_str(), link.Get()), 0);
    const std::string text = ReadAll(saved);
    // The size is looked for with its quotes, as "3145735", because the format stores it as a JSON
    // string and not as a number.
    for (const std::string& part :
         {std::string(kFileLinkDataFormat), std::string(kSeparateFileLinkDataFormat), Base64(first),
          Base64("stone2.png"), "\"" + std::to_string(big.size()) + "\"", Md5(big), Md5("png"), Base64("2020")})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;

    Ref<IFileLinkData> read;
    ASSERT_EQ(CFileLinkDataLoaderSaver::LoadFileLinkData(saved.string().c_str(), read.OutParam()), 0);
    EXPECT_EQ(read->GetFolderFull(), link->GetFolderFull());
    EXPECT_EQ(read->GetFolderRelative(), "2020");
    Ref<qvl::ICollection> files;
    ASSERT_EQ(read->GetFiles(files.OutParam()), 0);
    // Must hold before the loop below, which reads exactly two entries by index.
    ASSERT_EQ(files->GetCount(), 2);
    const struct {
        std::string name;
        int64_t size;
        std::string checksum;
    } expected[] = {{first, static_cast<int64_t>(big.size()), Md5(big)}, {"stone2.png", 3, Md5("png")}};
    for (int index = 0; index < 2; ++index) {
        Ref<ISeparateFileLinkData> file = files->GetItemRef<ISeparateFileLinkData>(index);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->GetFileName().toStdString(), expected[index].name);
        EXPECT_EQ(file->GetFileSize(), expected[index].size);
        EXPECT_EQ(file->GetFileChecksum().toStdString(), expected[index].checksum);
    }
    Ref<qvl::IString> name, fileName;
    read->GetName(name.OutParam());
    read->GetFileName(fileName.OutParam());
    // The two names differ in kind: GetName gives the canonical path of the document, with
    // symbolic links resolved, while GetFileName gives the path just as it was passed to the
    // loader.
    EXPECT_EQ(TextOf(name.Get()), fs::canonical(saved).string());
    EXPECT_EQ(TextOf(fileName.Get()), saved.string());
    // A link is no data that plays.
    qvl::IObject* controller = nullptr;
    EXPECT_EQ(read->GetController(&controller), qvl::STATUS_NOT_SUPPORTED);

    // The link holds its source weakly.
    Ref<vk::IFileData> source;
    ASSERT_EQ(link->GetSourceData(source.OutParam()), 0);
    // The cast brings the item to the same base as the returned pointer, so that equal addresses
    // mean the same object.
    EXPECT_EQ(source.Get(), static_cast<vk::IFileData*>(item.Get()));
    // GetSourceData gave a strong reference. Both it and the item's own must go, or the source
    // would still be alive for the check below.
    source.Reset();
    item.Reset();
    // A source that is gone is not an error: the call still returns 0 and leaves the result empty.
    ASSERT_EQ(link->GetSourceData(source.OutParam()), 0);
    EXPECT_FALSE(source);
}

// The first table covers links that can be made and the names they get, the second links that fail
// part of the way. Nothing is saved here, so no serializers are set up.
TEST(FileLinks, NamesFoldersAndFilesThatCannotBeLinked)
{
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    qvltest::ScratchFolder scratch;
    // A name counts up to its first dot, so "a.b.mp4" gives "a". The two "stone1" files add that
    // name once. ".hidden" has nothing before its dot, so the whole default name is empty, with no
    // extension either.
    const struct {
        std::vector<std::string> names;  // files with content, in the item's order
        std::string defaultName;
    } names[] = {
        {{"stone1.mp4", "stone1.png", "stone2.mp4"}, "stone1 - stone2.qvlfilelinkdata"},
        {{"a.b.mp4"}, "a.qvlfilelinkdata"},
        {{".hidden"}, ""},
    };
    for (const auto& c : names) {
        std::vector<std::string> paths;
        for (const std::string& name : c.names)
            paths.push_back(Write(scratch.Path() / "names" / name, "content"));
        Ref<datatest::CTestData> item(new datatest::CTestData("item", paths, true));
        Ref<CFileLinkData> link(new CFileLinkData);
        // A root that does not exist does not fail the link. It only leaves the relative folder
        // empty, while the full folder is still filled in.
        ASSERT_EQ(link->SetSourceData(item.Get(), "/no/such/root"), 0);
        EXPECT_EQ(link->GetDefaultFileName().toStdString(), c.defaultName);
        EXPECT_TRUE(link->GetFolderRelative().isEmpty()) << "a local root that does not exist";
        EXPECT_FALSE(link->GetFolderFull().isEmpty());
    }

    // One file that cannot be linked ends the link after the ones before it.
    const std::string good = Write(scratch.Path() / "bad" / "good.mp4", "good");
    // A file of no bytes exists but cannot be linked, just like a missing one.
    const std::string empty = Write(scratch.Path() / "bad" / "empty.mp4", "");
    // The count is what the link still holds after the failure: with a good file and then an empty
    // one, the good entry was added before the second was refused, so 1 remains. An item of no
    // files fails too, with 0 entries.
    const struct {
        std::vector<std::string> paths;
        size_t entries;
    } failing[] = {
        {{good, empty}, 1},
        {{good, (scratch.Path() / "bad" / "missing.mp4").string()}, 1},
        {{}, 0},
    };
    for (const auto& c : failing) {
        Ref<datatest::CTestData> item(new datatest::CTestData("item", c.paths, true));
        Ref<CFileLinkData> link(new CFileLinkData);
        EXPECT_EQ(link->SetSourceData(item.Get(), ""), -1);
        Ref<qvl::ICollection> files;
        // The collection can be read after a failed SetSourceData, so a caller has to go by the
        // result and not by whether entries are there.
        link->GetFiles(files.OutParam());
        EXPECT_EQ(static_cast<size_t>(files->GetCount()), c.entries);
    }
    Ref<CSeparateFileLinkData> entry(new CSeparateFileLinkData);
    // The failed check prints its message to standard output, which is captured to be compared.
    // Searching with rfind from position 0 matches only at the very start of the text.
    testing::internal::CaptureStdout();
    EXPECT_EQ(entry->InitFromFile((scratch.Path() / "bad" / "missing.mp4").string().c_str()), -1);
    // The entry's checks name its own source.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("QVL_RETURN_FAIL_IF: [Src/SeparateFileLinkData:", 0), 0u);
    // The size is -1 as long as no file could be measured.
    EXPECT_EQ(entry->GetFileSize(), -1);
    EXPECT_EQ(entry->InitFromFile(empty.c_str()), -1);
    // The same entry, used again: the empty file was measured before it was refused, so the size
    // is now 0 and no longer -1, though the call failed.
    EXPECT_EQ(entry->GetFileSize(), 0);
}

// Documents are put together by hand here, so that they can hold what the writer would not
// produce. After the table come the loader's own failures: a missing file, a null path and a
// missing serializer factory.
TEST(FileLinks, DocumentsThatDoNotReadAsALink)
{
    Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    sstest::LinkSerializers serializers;
    qvltest::ScratchFolder scratch;
    // Left open after "fileSize": each case adds its value and the closing brace, so entry
    // followed by "\"12\"}" is one whole file entry without a checksum.
    const std::string entry = std::string("{\"serid\":\"") + kSeparateFileLinkDataFormat + "\",\"fileName\":\"" +
                              Base64("a.mp4") + "\",\"fileSize\":";
    // Puts the link inside the "data" envelope. The text given must be empty or start with a
    // comma, since it follows the serid directly.
    auto document = [](const std::string& data) {
        return std::string("{\"data\":{\"serid\":\"") + kFileLinkDataFormat + "\"" + data + "}}";
    };
    // A checksum, folders and even a file name may be missing or empty, but the "files" list and a
    // proper size may not. The size must be all digits: "12a", "-5" and "" are refused, while
    // 6000000000, above 2^32 = 4294967296, is accepted. An element of "files" must be a separate
    // file link, so a nested link or an unknown serid fails the whole document.
    const struct {
        std::string label;
        std::string data;
        bool reads;
    } cases[] = {
        {"no folders, no checksum", ",\"files\":[" + entry + "\"12\"}]", true},
        {"a size past 4 GiB", ",\"files\":[" + entry + "\"6000000000\"}]", true},
        {"an empty file name",
         ",\"files\":[{\"serid\":\"" + std::string(kSeparateFileLinkDataFormat) +
             "\",\"fileName\":\"\",\"fileSize\":\"12\"}]",
         true},
        {"an empty size", ",\"files\":[" + entry + "\"\"}]", false},
        {"no files", "", false},
        {"a size that is no number", ",\"files\":[" + entry + "\"12a\"}]", false},
        {"a negative size", ",\"files\":[" + entry + "\"-5\"}]", false},
        {"a nested link", ",\"files\":[{\"serid\":\"" + std::string(kFileLinkDataFormat) + "\",\"files\":[]}]", false},
        {"an unknown element", ",\"files\":[{\"serid\":\"com.example.Unknown/1.0\"}]", false},
    };
    for (const auto& c : cases) {
        const fs::path path = scratch.Path() / "case.qvlfilelinkdata";
        // One path serves all the cases; Write replaces the content of the one before.
        Write(path, document(c.data));
        Ref<IFileLinkData> link;
        const int read = CFileLinkDataLoaderSaver::LoadFileLinkData(path.string().c_str(), link.OutParam());
        // Only the sign is compared, so the cases do not depend on which error code a refused
        // document gives.
        EXPECT_EQ(read >= 0, c.reads) << c.label << " " << read;
        if (read < 0)
            continue;
        // Holds for each case that reads: none of them gives a folder or a checksum, and each has
        // exactly one file.
        EXPECT_TRUE(link->GetFolderFull().isEmpty()) << c.label;
        Ref<qvl::ICollection> files;
        link->GetFiles(files.OutParam());
        ASSERT_EQ(files->GetCount(), 1) << c.label;
        Ref<ISeparateFileLinkData> file = files->GetItemRef<ISeparateFileLinkData>(0);
        EXPECT_TRUE(file->GetFileChecksum().isEmpty()) << c.label;
        EXPECT_GT(file->GetFileSize(), 0) << c.label;
    }
    Ref<IFileLinkData> none;
    // A missing file has a result of its own, -9, apart from the -7 for a failed precondition such
    // as the null path below.
    EXPECT_EQ(CFileLinkDataLoaderSaver::LoadFileLinkData((scratch.Path() / "missing.qvlfilelinkdata").string().c_str(),
                                                         none.OutParam()),
              -9);
    // The loader's checks name its own source.
    testing::internal::CaptureStdout();
    EXPECT_EQ(CFileLinkDataLoaderSaver::LoadFileLinkData(nullptr, none.OutParam()), -7);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("QVL_CHECK_PRECOND: [Src/FileLinkDataLoaderSaver:", 0), 0u);
    // Files are read and written with the plug-in's serializers alone: without
    // its import neither is done.
    ASSERT_EQ(sstest::LinkSerializers::Records()->SetImport("SerializerFactory", nullptr), 0);
    Ref<CFileLinkData> unsaved(new CFileLinkData);
    const std::string never = (scratch.Path() / "never.qvlfilelinkdata").string();
    // Captured only to keep the expected messages out of the test output; the text is dropped.
    testing::internal::CaptureStdout();
    EXPECT_EQ(CFileLinkDataLoaderSaver::SaveFileLinkData(never.c_str(), unsaved.Get()), -7);
    EXPECT_EQ(CFileLinkDataLoaderSaver::LoadFileLinkData(never.c_str(), none.OutParam()), -7);
    testing::internal::GetCapturedStdout();
    // The save was refused before it created a file, so no empty document is left behind.
    EXPECT_FALSE(std::filesystem::exists(never));
    // Puts the import back, so that the shared factory is as it was until the destructor of
    // serializers clears it.
    qvltest::SetImport(sstest::LinkSerializers::Records().Get(), "SerializerFactory", serializers.Factory());
}

// Each deserializer answers the deserializer's interface and the base with
// its deserializer face, the imports container and the object with its
// imports-container face, and nothing else.
TEST(FileLinks, DeserializersAnswerTheirFacesAndNothingElse)
{
    Ref<CFileLinkDataDeserializer> links;
    CFileLinkDataDeserializer::GetInstance(&links);
    Ref<CSeparateFileLinkDataDeserializer> entries;
    CSeparateFileLinkDataDeserializer::GetInstance(&entries);
    // Plain pointers, kept alive by links and entries above. The conversion to IDeserializable
    // also fixes the face that the answers are compared with.
    const std::vector<std::pair<const char*, qvl::IDeserializable*>> deserializers = {{"links", links.Get()},
                                                                                      {"entries", entries.Get()}};
    for (const auto& [name, deserializer] : deserializers) {
        ASSERT_NE(deserializer, nullptr) << name;
        qvl::IImportsContainer* container = nullptr;
        // The container face may lie at another address than the deserializer face of the same
        // object, so it is asked for first and then serves as the expected answer.
        ASSERT_EQ(0, deserializer->QueryInterface(qvl::IImportsContainer::IID(), reinterpret_cast<void**>(&container)))
            << name;
        // Both faces lead to a base object, so the pointer has to come from the right one:
        // IObjectBase through the deserializer, IObject through the container.
        const struct {
            const char* id;
            void* face;
        } faces[] = {{qvl::IDeserializable::IID(), deserializer},
                     {qvl::IObjectBase::IID(), static_cast<qvl::IObjectBase*>(deserializer)},
                     {qvl::IImportsContainer::IID(), container},
                     {qvl::IObject::IID(), static_cast<qvl::IObject*>(container)}};
        for (const auto& f : faces) {
            void* out = nullptr;
            EXPECT_EQ(0, deserializer->QueryInterface(f.id, &out)) << name << " " << f.id;
            EXPECT_EQ(f.face, out) << name << " " << f.id;
            // An answered query hands over a reference, which is given back here. The one taken
            // for container is released after the loop, once the table no longer needs it.
            if (out != nullptr)
                static_cast<qvl::IObjectBase*>(static_cast<qvl::IObject*>(out))->Release();
        }
        container->Release();
        void* other = nullptr;
        // The interface of the links themselves is not one that a deserializer has, so the query
        // is refused with -3.
        EXPECT_EQ(-3, deserializer->QueryInterface(IFileLinkData::IID(), &other)) << name;
    }
}
