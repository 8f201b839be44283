/*
 * Carries picture metadata from a simple map into a file's tags and back, through the kit under
 * test, and asks the exiv2 command-line tool for a second opinion on what the file holds. The
 * folder and the kit are made once and shared, so tests that write take a copy of a plain picture
 * under a name of their own. Tests that swap the kit's Logger or SerializerFactory import put it
 * back as they end. The failing serializer and deserializer are reached through a factory set as
 * that import, which drives the kit into its error paths one call at a time.
 */
#include "PictureKit.h"
#include "PictureKitSuite.h"

#include <CvReference.h>
#include <ImageFactory.h>
#include <PictureKitWiring.h>
#include <ScratchFolder.h>
#include <ShellAndFiles.h>
#include <SimpleMapFactory.h>

#include <FixedProxy.h>
#include <ItemText.h>

#include <ServiceTestDoubles.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <thread>
#include <atomic>

using PictureKit::CPictureKit;
using qvl::Ref;

namespace {

using picturekittest::EndsWith;
using qvltest::Env;
using qvltest::Shell;

// Exiv2's own reading of one key: its value as the command-line tool prints it.
std::string Exiv2Value(const std::string& file, const std::string& key)
{
    // Key and file are pasted into a shell line, so neither may hold a single quote. The tool's
    // complaints are dropped, which makes a key that the file lacks read as the empty string; the
    // tests below take empty as absent.
    std::string line = Shell("exiv2 -q -Pv -K " + key + " '" + file + "' 2>/dev/null");
    // Blanks at the end go together with the line end, so a value that ends in a blank cannot be
    // told from one that does not.
    while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    return line;
}

// Tests write to copies and leave the source pictures as encoded here, so they do not depend on
// the order in which they run.
class PictureKitMetadataTest : public picturekittest::PictureKitSuite {
protected:
    static void SetUpTestSuite()
    {
        // Comes first because it sets s_folder, from which the paths below are built.
        MakeFolder("picturekit-files-metadata");
        cvref::Raw picture;
        picture.width = 6;
        picture.height = 4;
        picture.channels = 3;
        picture.sampleBytes = 1;
        // 6 x 4 pixels x 3 channels x 1 byte = 72 bytes, which must agree with the four fields
        // above. One value throughout will do, as these tests look at tags and not at pixels.
        picture.bytes.assign(6 * 4 * 3, 77);
        for (const char* name : {"plain.jpg", "plain.png", "plain.ppm"})
            ASSERT_TRUE(cvref::Encode(picture, s_folder + "/" + name));
        WireKit();
    }
    // Replaces a file that already has the target name. The output stream is a temporary that
    // closes at the end of its statement, so the copy is complete on disk before the path is
    // returned to a caller that hands it to another process.
    static std::string Copy(const char* from, const std::string& to)
    {
        const std::string path = s_folder + "/" + to;
        std::ifstream in(s_folder + "/" + from, std::ios::binary);
        std::ofstream(path, std::ios::binary) << in.rdbuf();
        return path;
    }
    // The factory gives out a plain object, which is then asked for its map interface. Each call
    // makes a new map, so entries of one test or one file do not show up in another.
    static Ref<qvl::ISimpleMap> NewMap()
    {
        Ref<qvl::IObject> object;
        Ref<qvl::CSimpleMapFactory> maps;
        qvl::CSimpleMapFactory::GetInstance(&maps);
        maps->CreateObject(object.OutParam());
        return qvl::QueryRef<qvl::ISimpleMap>(object.Get());
    }
    // Answers a failed lookup and a lookup that succeeds without a string with the same marker, so
    // that an entry that is missing cannot pass for one that holds an empty text.
    static std::string Text(qvl::ISimpleMap* map, const char* key)
    {
        Ref<qvl::IString> text;
        if (map->GetString(key, text.OutParam()) < 0 || !text)
            return "<absent>";
        return text->GetString();
    }
};

// One map is split over two tags: the kit's own text goes to Xmp.velquor.vk, the Quobe entries go
// to the Exif user comment. Reading through the kit proves the way back, and exiv2 proves that
// both tags were really written.
TEST_F(PictureKitMetadataTest, MapRoundTripsAndExiv2SeesBothPlaces)
{
    for (const char* source : {"plain.jpg", "plain.png"}) {
        const std::string path = Copy(source, std::string("round_") + source);
        Ref<qvl::ISimpleMap> map = NewMap();
        map->SetString("VK/1.0\\Name", "left pavilion");
        map->SetDouble("CommonSettings/1.0\\Image\\MicronsInPixels", 2.5);
        // The next key lies beneath this one, so one path serves both as a value and as the prefix
        // of another entry.
        map->SetString("Quobe/1.0\\Stage", "A");
        map->SetInt("Quobe/1.0\\Stage\\Type", 1);
        ASSERT_EQ(0, s_kit->WriteImageMetadata(path.c_str(), map.Get())) << source;
        Ref<qvl::ISimpleMap> read;
        ASSERT_EQ(0, s_kit->ReadImageMetadata(path.c_str(), read.OutParam()));
        EXPECT_EQ("left pavilion", Text(read.Get(), "VK/1.0\\Name"));
        EXPECT_EQ("A", Text(read.Get(), "Quobe/1.0\\Stage"));
        // Starts at a value other than the expected one, so a read that sets nothing is noticed.
        // 2.5 has an exact binary form, which is why the comparison below needs no tolerance.
        double microns = 0;
        EXPECT_GE(read->GetDouble("CommonSettings/1.0\\Image\\MicronsInPixels", &microns), 0);
        EXPECT_EQ(2.5, microns);
        EXPECT_FALSE(Exiv2Value(path, "Xmp.velquor.vk").empty()) << source;
        // The device entry as the item document: <Stage encoding="base64">QQ==</Stage>.
        const std::string comment = Exiv2Value(path, "Exif.Photo.UserComment");
        // A search from the back that may start no later than position 0 is a test for a prefix.
        // It has to be fatal: the next step cuts off these 14 characters and would throw on a
        // shorter text.
        ASSERT_EQ(0u, comment.rfind("charset=Ascii ", 0)) << comment;
        // What follows the prefix is base64, which has no single quote and so fits the quoted
        // shell argument. The text is encoded twice: "A" becomes QQ== inside the document, and the
        // whole document is encoded again for the tag.
        const std::string document = Shell("printf '%s' '" + comment.substr(14) + "' | base64 -d");
        EXPECT_NE(std::string::npos, document.find("<Stage encoding=\"base64\">QQ==</Stage>")) << document;
        EXPECT_NE(std::string::npos, document.find("<MovieMetaData version=\"1\">")) << document;
    }
}

// A device entry whose name is no element name gives no document that can be
// read: the write fails as "metadata save failed" and nothing is written.
TEST_F(PictureKitMetadataTest, DeviceEntriesWithoutElementNamesFailTheWrite)
{
    const std::string path = Copy("plain.jpg", "names.jpg");
    Ref<qvl::ISimpleMap> map = NewMap();
    map->SetString("Quobe/1.0\\Stage", "A");
    // The blank keeps "Bad Key" from being an element name. The entry before it is a good one, so
    // the test also shows that a single bad entry fails the whole write.
    map->SetString("Quobe/1.0\\Bad Key", "B");
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger);
    s_kit->SetImport("Logger", testing_support::ProxyOf(logger.Get()).Get());
    EXPECT_EQ(-1, s_kit->WriteImageMetadata(path.c_str(), map.Get()));
    // The logger goes out before the first fatal check on what it recorded, so a failure there
    // does not leave it in the shared kit.
    s_kit->SetImport("Logger", nullptr);
    ASSERT_FALSE(logger->entries.empty());
    const std::string told = logger->entries.back().message;
    // The text is pinned up to the line number and again from its end, so the number itself may
    // change without failing the test.
    EXPECT_EQ(0u, told.rfind("Error (QVL status = -1) in file \"src/CPictureKit\" at line ", 0)) << told;
    EXPECT_TRUE(EndsWith(told, ". metadata save failed")) << told;
    // The copy started without either tag. Both must still be missing, as a write that fails
    // halfway may not leave one of the two behind.
    EXPECT_EQ("", Exiv2Value(path, "Exif.Photo.UserComment"));
    EXPECT_EQ("", Exiv2Value(path, "Xmp.velquor.vk"));
}

// A serializer that fails the call of its given step (1 BeginDocument, 2
// WriteObject, 3 Finish, 4 GetString) and does nothing else.
class CFailingSerializer : public qvl::ISerializer, public qvl::IStringSerializer, public qvl::ObjectImpl {
public:
    explicit CFailingSerializer(int failing) : m_failing(failing) {}
    QVL_IMPLEMENT_OBJECT(CFailingSerializer)
    int QueryInterface(const char* id, void** out) override
    {
        // With several interface bases, the plain object interface has to be answered through one
        // of them. Using the same base for it on each query keeps the object's identity one
        // pointer.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::ISerializer>(qvl::ISerializer::IID(), this),
                                    qvl::QueryPart<qvl::IStringSerializer>(qvl::IStringSerializer::IID(), this),
                                    qvl::QueryPart<qvl::IStringSerializer>(qvl::IObject::IID(), this)});
    }
    int WriteBool(const char*, bool) override { return 0; }
    int WriteInt(const char*, int32_t) override { return 0; }
    int WriteLong(const char*, int32_t) override { return 0; }
    int WriteDouble(const char*, double) override { return 0; }
    int WriteString(const char*, const char*) override { return 0; }
    int WriteObject(const char*, qvl::IObject*) override { return Step(2); }
    int WriteObjectData(const char*, qvl::IObject*) override { return 0; }
    int BeginArray(const char*) override { return 0; }
    int WriteBoolElement(bool) override { return 0; }
    int WriteIntElement(int32_t) override { return 0; }
    int WriteLongElement(int32_t) override { return 0; }
    int WriteDoubleElement(double) override { return 0; }
    int WriteStringElement(const char*) override { return 0; }
    int WriteObjectElement(qvl::IObject*) override { return 0; }
    int WriteObjectDataElement(qvl::IObject*) override { return 0; }
    int EndArray() override { return 0; }
    int BeginDocument() override { return Step(1); }
    int Finish() override { return Step(3); }
    // Sets no text even when it answers 0. Tests that write through this class choose a step from
    // 1 to 4, so the write has failed by the time this call returns.
    int GetString(qvl::IString**) override { return Step(4); }

private:
    // The steps are numbered from 1, so a failing step of 0 matches none of them and the
    // serializer reports success throughout; the reading test uses it that way.
    int Step(int step) const { return step == m_failing ? -1 : 0; }
    int m_failing;
};

// A deserializer that reads nothing: without a text reading of its own
// (refusesText false), or with one that refuses every text.
class CFailingDeserializer : public qvl::IDeserializer, public qvl::IStringDeserializer, public qvl::ObjectImpl {
public:
    explicit CFailingDeserializer(bool refusesText) : m_refusesText(refusesText) {}
    QVL_IMPLEMENT_OBJECT(CFailingDeserializer)
    int QueryInterface(const char* id, void** out) override
    {
        // The text interface is offered here and left out of the table below, so with
        // m_refusesText false a query for it fails although the class derives from it. Other ids
        // fall through to the table in both cases.
        if (m_refusesText &&
            qvl::QueryFromTable(id, out,
                                {qvl::QueryPart<qvl::IStringDeserializer>(qvl::IStringDeserializer::IID(), this)}) >= 0)
            return 0;
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IDeserializer>(qvl::IDeserializer::IID(), this),
                                    qvl::QueryPart<qvl::IStringDeserializer>(qvl::IObject::IID(), this)});
    }
    int ReadBool(const char*, bool*) override { return -1; }
    int ReadInt(const char*, int32_t*) override { return -1; }
    int ReadLong(const char*, int32_t*) override { return -1; }
    int ReadDouble(const char*, double*) override { return -1; }
    int ReadString(const char*, qvl::IString**) override { return -1; }
    int ReadObject(const char*, qvl::IObject**) override { return -1; }
    int ReadObjectData(const char*, qvl::IDeserializable*, qvl::IObject**) override { return -1; }
    int BeginArray(const char*, int*) override { return -1; }
    int ReadBoolElement(bool*) override { return -1; }
    int ReadIntElement(int32_t*) override { return -1; }
    int ReadLongElement(int32_t*) override { return -1; }
    int ReadDoubleElement(double*) override { return -1; }
    int ReadStringElement(qvl::IString**) override { return -1; }
    int ReadObjectElement(qvl::IObject**) override { return -1; }
    int ReadObjectDataElement(qvl::IDeserializable*, qvl::IObject**) override { return -1; }
    int EndArray() override { return -1; }
    int Load() override { return -1; }
    int Reset() override { return 0; }
    // The call at which a deserializer that does offer the text interface turns its text down.
    int SetString(qvl::IString*) override { return -1; }

private:
    bool m_refusesText;
};

// Stands in for the kit's serializer factory. It makes a new object on each call from the same two
// settings, so the same factory can serve several reads or writes.
class CFailingSerializerFactory : public qvl::ISerializerFactory, public qvl::ObjectImpl {
public:
    // deserializer: 0 none, 1 one without a text reading, 2 one that refuses its text.
    explicit CFailingSerializerFactory(int failing, int deserializer = 0)
        : m_failing(failing), m_deserializer(deserializer)
    {
    }
    QVL_IMPLEMENT_OBJECT(CFailingSerializerFactory)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::ISerializerFactory>(qvl::ISerializerFactory::IID(), this),
                                    qvl::QueryPart<qvl::ISerializerFactory>(qvl::IObject::IID(), this)});
    }
    // Detach gives the reference up without releasing it: the new object's one reference passes to
    // the caller.
    int CreateSerializer(qvl::ISerializer** out) override
    {
        *out = Ref<qvl::ISerializer>(new CFailingSerializer(m_failing)).Detach();
        return 0;
    }
    int CreateDeserializer(qvl::IDeserializer** out) override
    {
        // Fails without touching the out pointer, which is enough for tests that write and ask for
        // no deserializer.
        if (m_deserializer == 0)
            return -1;
        *out = Ref<qvl::IDeserializer>(new CFailingDeserializer(m_deserializer == 2)).Detach();
        return 0;
    }

private:
    int m_failing;
    int m_deserializer;
};

// The serializer's calls fail with the texts their readers know them by.
TEST_F(PictureKitMetadataTest, AFailedSerializerCallIsNamedAsItsReadersKnowIt)
{
    const std::string path = Copy("plain.jpg", "serializer.jpg");
    Ref<qvl::ISimpleMap> map = NewMap();
    map->SetString("VK/1.0\\Name", "x");
    // Indexed by step - 1, so the order here must follow the step numbers of CFailingSerializer.
    // Step 2, for example, makes WriteObject fail, and the log must then end with the
    // SerializeObject text.
    const char* const calls[] = {
        "refStringSerializer->Start()", "refSerializer->SerializeObject(\"metadata\", in_pMetadata)",
        "refStringSerializer->Finish()", "refStringSerializer->GetResult(refSerialization.ResetAndExportPP())"};
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger);
    s_kit->SetImport("Logger", testing_support::ProxyOf(logger.Get()).Get());
    for (int step = 1; step <= 4; ++step) {
        Ref<CFailingSerializerFactory> failing(new CFailingSerializerFactory(step));
        // The factory has two bases, so the cast picks the interface that the proxy is to carry.
        ASSERT_EQ(
            0, s_kit->SetImport("SerializerFactory",
                                testing_support::ProxyOf(static_cast<qvl::ISerializerFactory*>(failing.Get())).Get()));
        EXPECT_EQ(-1, s_kit->WriteImageMetadata(path.c_str(), map.Get())) << step;
        ASSERT_FALSE(logger->entries.empty());
        // The logger is not cleared between steps, so the newest entry is the one that belongs to
        // this step.
        const std::string told = logger->entries.back().message;
        EXPECT_TRUE(EndsWith(told, std::string(". Failed call \"") + calls[step - 1] + "\".")) << told;
    }
    s_kit->SetImport("Logger", nullptr);
    // Taking the logger out does not bring back the factory; wiring the kit again does, and later
    // tests on the shared kit depend on it.
    WireKit();
}

// The deserializer's failures are named as their readers know them, and told
// by the wrapper in its own name.
TEST_F(PictureKitMetadataTest, AFailedDeserializerIsNamedAsItsReadersKnowIt)
{
    const std::string path = Copy("plain.jpg", "deserializer.jpg");
    Ref<qvl::ISimpleMap> map = NewMap();
    map->SetString("VK/1.0\\Name", "x");
    // Written while the real serializer is still wired, so that the file holds text for the
    // failing deserializers to be given.
    ASSERT_EQ(0, s_kit->WriteImageMetadata(path.c_str(), map.Get()));
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger);
    s_kit->SetImport("Logger", testing_support::ProxyOf(logger.Get()).Get());
    // The two cases fail one call apart. The first deserializer has no text interface, so the
    // pointer asked for is null; the second has one and refuses the text, which gives the general
    // failure code.
    const struct {
        int deserializer;
        int result;
        const char* told;
    } cases[] = {
        {1, qvl::STATUS_NULL_POINTER, ". Pointer \"refStringDeserializer\" is null."},
        {2, qvl::STATUS_FAIL, ". Failed call \"refStringDeserializer->SetSource(refSerialization)\"."},
    };
    for (const auto& c : cases) {
        // Step 0 makes no serializer call fail, so only the deserializer setting is at work.
        Ref<CFailingSerializerFactory> failing(new CFailingSerializerFactory(0, c.deserializer));
        ASSERT_EQ(
            0, s_kit->SetImport("SerializerFactory",
                                testing_support::ProxyOf(static_cast<qvl::ISerializerFactory*>(failing.Get())).Get()));
        Ref<qvl::ISimpleMap> read;
        ::testing::internal::CaptureStderr();
        // The failure is also written to the standard error stream. It is expected here, so the
        // output is captured and dropped, and the test looks at the result and the log.
        EXPECT_EQ(c.result, s_kit->ReadImageMetadata(path.c_str(), read.OutParam())) << c.told;
        ::testing::internal::GetCapturedStderr();
        ASSERT_FALSE(logger->entries.empty());
        EXPECT_TRUE(EndsWith(logger->entries.back().message, c.told)) << logger->entries.back().message;
        EXPECT_EQ("RunInternalFunction", logger->entries.back().function);
        EXPECT_EQ(qvl::LOG_ERROR, logger->entries.back().level);
    }
    s_kit->SetImport("Logger", nullptr);
    WireKit();
}

// The device reader has one parser, whose texts last until its next parse:
// reads of several threads at once each get their own file's entries.
TEST_F(PictureKitMetadataTest, DeviceEntriesReadOnSeveralThreadsAtOnceAreEachTheirFilesOwn)
{
    // Eight threads over four files put two threads on each file at the start, so both the same
    // file and different files are read at once.
    constexpr int kFiles = 4;
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; ++i) {
        paths.push_back(Copy("plain.jpg", "device" + std::to_string(i) + ".jpg"));
        Ref<qvl::ISimpleMap> map = NewMap();
        // A long text whose letter depends on the file: 200 times 'a' for file 0, 'b' for file 1.
        // A text overwritten by another thread's parse then differs from the expected one almost
        // anywhere it is cut.
        map->SetString("Quobe/1.0\\Stage", ("stage " + std::string(200, char('a' + i))).c_str());
        ASSERT_EQ(0, s_kit->WriteImageMetadata(paths.back().c_str(), map.Get()));
        // Without the system's own text, the device reader is asked.
        std::ofstream(s_folder + "/device.cmd") << "reg velquor VelquorNamespace/\ndel Xmp.velquor.vk\n";
        // The command file has been closed by the end of the statement above, so exiv2 sees it
        // whole. Its first line makes the velquor prefix known, without which the key to delete
        // could not be named.
        ASSERT_EQ(0, std::system(("exiv2 -q -m '" + s_folder + "/device.cmd' '" + paths.back() + "'").c_str()));
        // If the kit's own text were still there, the read could be answered from it and the
        // parser under test would not be put to work.
        ASSERT_TRUE(Exiv2Value(paths.back(), "Xmp.velquor.vk").empty());
    }
    // Threads count their failures and the main thread checks the sum once. The reads number 8 x
    // 40 = 320.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 40; ++round) {
                // Moves each thread on by one file per round: thread 5 reads files 1, 2, 3, 0 and
                // so on, so the parser keeps changing from one text to another.
                const int i = (t + round) % kFiles;
                Ref<qvl::ISimpleMap> read;
                // The order matters: the result and the pointer are tested before Text uses the
                // map.
                if (s_kit->ReadImageMetadata(paths[i].c_str(), read.OutParam()) != 0 || !read ||
                    Text(read.Get(), "Quobe/1.0\\Stage") != "stage " + std::string(200, char('a' + i)))
                    ++wrong;
            }
        });
    // The threads use paths and wrong by reference, so they must end before the count is read and
    // before either goes out of scope.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, wrong.load());
}

// The comment holds foreign text before the write. A map with no device entries must clear that
// text and not keep it, while the kit's own tag is written as usual.
TEST_F(PictureKitMetadataTest, AMapWithoutDeviceEntriesEmptiesTheComment)
{
    const std::string path = Copy("plain.jpg", "camera.jpg");
    ASSERT_EQ(
        0, std::system(("exiv2 -q -M'set Exif.Photo.UserComment charset=Ascii taken at noon' '" + path + "'").c_str()));
    Ref<qvl::ISimpleMap> map = NewMap();
    map->SetString("VK/1.0\\Name", "x");
    ASSERT_EQ(0, s_kit->WriteImageMetadata(path.c_str(), map.Get()));
    // "charset=Ascii " with nothing behind it; Exiv2Value drops the blank.
    EXPECT_EQ("charset=Ascii", Exiv2Value(path, "Exif.Photo.UserComment"));
    EXPECT_FALSE(Exiv2Value(path, "Xmp.velquor.vk").empty());
}

// The kit's text is changed to name another implementation, then read. The read as a whole still
// succeeds, but the entry is not there and the log says why.
TEST_F(PictureKitMetadataTest, OnlyTheSimpleMapIsRebuiltFromAFile)
{
    const std::string path = Copy("plain.jpg", "foreign.jpg");
    Ref<qvl::ISimpleMap> map = NewMap();
    map->SetString("VK/1.0\\Name", "x");
    ASSERT_EQ(0, s_kit->WriteImageMetadata(path.c_str(), map.Get(), false, false, ""));
    std::string text = Exiv2Value(path, "Xmp.velquor.vk");
    const std::string format = "GenericSimpleMapImplementationFormat";
    const size_t at = text.find(format);
    // Fatal because the replacement below would throw at a position that was not found.
    ASSERT_NE(std::string::npos, at) << text;
    text.replace(at, format.size(), "GenericCollectionImplementationFormat");
    // The text travels in a command file and not on the command line, so quotes inside it do not
    // meet the shell.
    std::ofstream(s_folder + "/foreign.cmd")
        << "reg velquor VelquorNamespace/\nset Xmp.velquor.vk XmpText " << text << "\n";
    ASSERT_EQ(0, std::system(("exiv2 -q -m '" + s_folder + "/foreign.cmd' '" + path + "'").c_str()));
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger);
    s_kit->SetImport("Logger", testing_support::ProxyOf(logger.Get()).Get());
    Ref<qvl::ISimpleMap> read;
    ASSERT_EQ(0, s_kit->ReadImageMetadata(path.c_str(), read.OutParam()));
    EXPECT_EQ("<absent>", Text(read.Get(), "VK/1.0\\Name"));
    s_kit->SetImport("Logger", nullptr);
    // Told at the information level by the step that found it, and then the
    // device readers' answer.
    std::vector<std::string> told;
    // Level, function and message are joined into one line per entry, so a single comparison
    // checks the number of entries and their order too; one extra message fails the test.
    for (const svctest::LogEntry& entry : logger->entries)
        told.push_back(std::to_string(entry.level) + " " + entry.function + ": " + entry.message);
    EXPECT_EQ(
        (std::vector<std::string>{"3 ReadImageVKMetadataInternal: Cannot deserialize VK metadata as qvl::ISimpleMap!",
                                  "3 ReadImageMetadataInternal: Can't read Quobe metadata, continue without it"}),
        told);
}

TEST_F(PictureKitMetadataTest, UnreadableMetadataFailsAReadThatAsksForIt)
{
    // Exiv2 cannot read the damaged text chunk: reading its metadata fails,
    // and so does a read of the picture with its metadata; the picture alone
    // reads.
    const std::string script = Env("QVL_SOURCE_DIR") + "/data/PictureKit/tests/picture_files.py";
    ASSERT_EQ(0, std::system(("/usr/bin/python3 '" + script + "' '" + s_folder + "/files'").c_str()));
    const std::string path = s_folder + "/files/damaged_text.png";
    Ref<qvl::ISimpleMap> alone;
    EXPECT_EQ(qvl::STATUS_FAIL, s_kit->ReadImageMetadata(path.c_str(), alone.OutParam()));
    Ref<qvl::IImage> image;
    Ref<qvl::ISimpleMap> metadata;
    EXPECT_EQ(qvl::STATUS_FAIL, s_kit->ReadImageWithFactory(path.c_str(), nullptr, image.OutParam(),
                                                            metadata.OutParam(), qvl::IF_RGB, qvl::IO_TOPLEFT));
    // The pixels of this file can be read, yet with metadata asked for neither result may be
    // handed out: the read gives both or nothing.
    EXPECT_FALSE(image);
    EXPECT_FALSE(metadata);
    // A null metadata pointer is how a caller says that it does not want metadata. The damaged
    // chunk is then no obstacle, and the same file reads. The check is fatal because the image is
    // used next.
    ASSERT_EQ(
        0, s_kit->ReadImageWithFactory(path.c_str(), nullptr, image.OutParam(), nullptr, qvl::IF_RGB, qvl::IO_TOPLEFT));
    EXPECT_EQ(13, image->GetWidth());
}

}  // namespace
