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

using PictureKit::CPictureKit;
using qvl::Ref;

namespace {

using qvltest::Env;
using qvltest::Shell;

// Exiv2's own reading of one key: its value as the command-line tool prints it.
std::string Exiv2Value(const std::string& file, const std::string& key)
{
    std::string line = Shell("exiv2 -q -Pv -K " + key + " '" + file + "' 2>/dev/null");
    while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    return line;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class PictureKitMetadataTest : public picturekittest::PictureKitSuite {
protected:
    static void SetUpTestSuite()
    {
        MakeFolder("picturekit-files-metadata");
        cvref::Raw picture;
        picture.width = 6;
        picture.height = 4;
        picture.channels = 3;
        picture.sampleBytes = 1;
        picture.bytes.assign(6 * 4 * 3, 77);
        for (const char* name : {"plain.jpg", "plain.png", "plain.ppm"})
            ASSERT_TRUE(cvref::Encode(picture, s_folder + "/" + name));
        WireKit();
    }
    static std::string Copy(const char* from, const std::string& to)
    {
        const std::string path = s_folder + "/" + to;
        std::ifstream in(s_folder + "/" + from, std::ios::binary);
        std::ofstream(path, std::ios::binary) << in.rdbuf();
        return path;
    }
    static Ref<qvl::ISimpleMap> NewMap()
    {
        Ref<qvl::IObject> object;
        Ref<qvl::CSimpleMapFactory> maps;
        qvl::CSimpleMapFactory::GetInstance(&maps);
        maps->CreateObject(object.OutParam());
        return qvl::QueryRef<qvl::ISimpleMap>(object.Get());
    }
    static std::string Text(qvl::ISimpleMap* map, const char* key)
    {
        Ref<qvl::IString> text;
        if (map->GetString(key, text.OutParam()) < 0 || !text)
            return "<absent>";
        return text->GetString();
    }
};

TEST_F(PictureKitMetadataTest, MapRoundTripsAndExiv2SeesBothPlaces)
{
    for (const char* source : {"plain.jpg", "plain.png"}) {
        const std::string path = Copy(source, std::string("round_") + source);
        Ref<qvl::ISimpleMap> map = NewMap();
        map->SetString("VK/1.0\\Name", "left pavilion");
        map->SetDouble("CommonSettings/1.0\\Image\\MicronsInPixels", 2.5);
        map->SetString("Quobe/1.0\\Stage", "A");
        map->SetInt("Quobe/1.0\\Stage\\Type", 1);
        ASSERT_EQ(0, s_kit->WriteImageMetadata(path.c_str(), map.Get())) << source;
        Ref<qvl::ISimpleMap> read;
        ASSERT_EQ(0, s_kit->ReadImageMetadata(path.c_str(), read.OutParam()));
        EXPECT_EQ("left pavilion", Text(read.Get(), "VK/1.0\\Name"));
        EXPECT_EQ("A", Text(read.Get(), "Quobe/1.0\\Stage"));
        double microns = 0;
        EXPECT_GE(read->GetDouble("CommonSettings/1.0\\Image\\MicronsInPixels", &microns), 0);
        EXPECT_EQ(2.5, microns);
        EXPECT_FALSE(Exiv2Value(path, "Xmp.velquor.vk").empty()) << source;
        // The device entry as the item document: <Stage encoding="base64">QQ==</Stage>.
        const std::string comment = Exiv2Value(path, "Exif.Photo.UserComment");
        ASSERT_EQ(0u, comment.rfind("charset=Ascii ", 0)) << comment;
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
    map->SetString("Quobe/1.0\\Bad Key", "B");
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger);
    s_kit->SetImport("Logger", testing_support::ProxyOf(logger.Get()).Get());
    EXPECT_EQ(-1, s_kit->WriteImageMetadata(path.c_str(), map.Get()));
    s_kit->SetImport("Logger", nullptr);
    ASSERT_FALSE(logger->entries.empty());
    const std::string told = logger->entries.back().message;
    EXPECT_EQ(0u, told.rfind("Error (QVL status = -1) in file \"src/CPictureKit\" at line ", 0)) << told;
    EXPECT_TRUE(EndsWith(told, ". metadata save failed")) << told;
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
    int GetString(qvl::IString**) override { return Step(4); }

private:
    int Step(int step) const { return step == m_failing ? -1 : 0; }
    int m_failing;
};

class CFailingSerializerFactory : public qvl::ISerializerFactory, public qvl::ObjectImpl {
public:
    explicit CFailingSerializerFactory(int failing) : m_failing(failing) {}
    QVL_IMPLEMENT_OBJECT(CFailingSerializerFactory)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::ISerializerFactory>(qvl::ISerializerFactory::IID(), this),
                                    qvl::QueryPart<qvl::ISerializerFactory>(qvl::IObject::IID(), this)});
    }
    int CreateSerializer(qvl::ISerializer** out) override
    {
        *out = Ref<qvl::ISerializer>(new CFailingSerializer(m_failing)).Detach();
        return 0;
    }
    int CreateDeserializer(qvl::IDeserializer**) override { return -1; }

private:
    int m_failing;
};

// The serializer's calls fail with the texts their readers know them by.
TEST_F(PictureKitMetadataTest, AFailedSerializerCallIsNamedAsItsReadersKnowIt)
{
    const std::string path = Copy("plain.jpg", "serializer.jpg");
    Ref<qvl::ISimpleMap> map = NewMap();
    map->SetString("VK/1.0\\Name", "x");
    const char* const calls[] = {
        "refStringSerializer->Start()", "refSerializer->SerializeObject(\"metadata\", in_pMetadata)",
        "refStringSerializer->Finish()", "refStringSerializer->GetResult(refSerialization.ResetAndExportPP())"};
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger);
    s_kit->SetImport("Logger", testing_support::ProxyOf(logger.Get()).Get());
    for (int step = 1; step <= 4; ++step) {
        Ref<CFailingSerializerFactory> failing(new CFailingSerializerFactory(step));
        ASSERT_EQ(
            0, s_kit->SetImport("SerializerFactory",
                                testing_support::ProxyOf(static_cast<qvl::ISerializerFactory*>(failing.Get())).Get()));
        EXPECT_EQ(-1, s_kit->WriteImageMetadata(path.c_str(), map.Get())) << step;
        ASSERT_FALSE(logger->entries.empty());
        const std::string told = logger->entries.back().message;
        EXPECT_TRUE(EndsWith(told, std::string(". Failed call \"") + calls[step - 1] + "\".")) << told;
    }
    s_kit->SetImport("Logger", nullptr);
    WireKit();
}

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

TEST_F(PictureKitMetadataTest, OnlyTheSimpleMapIsRebuiltFromAFile)
{
    const std::string path = Copy("plain.jpg", "foreign.jpg");
    Ref<qvl::ISimpleMap> map = NewMap();
    map->SetString("VK/1.0\\Name", "x");
    ASSERT_EQ(0, s_kit->WriteImageMetadata(path.c_str(), map.Get(), false, false, ""));
    std::string text = Exiv2Value(path, "Xmp.velquor.vk");
    const std::string format = "GenericSimpleMapImplementationFormat";
    const size_t at = text.find(format);
    ASSERT_NE(std::string::npos, at) << text;
    text.replace(at, format.size(), "GenericCollectionImplementationFormat");
    std::ofstream(s_folder + "/foreign.cmd")
        << "reg velquor VelquorNamespace/\nset Xmp.velquor.vk XmpText " << text << "\n";
    ASSERT_EQ(0, std::system(("exiv2 -q -m '" + s_folder + "/foreign.cmd' '" + path + "'").c_str()));
    Ref<qvl::ISimpleMap> read;
    ASSERT_EQ(0, s_kit->ReadImageMetadata(path.c_str(), read.OutParam()));
    EXPECT_EQ("<absent>", Text(read.Get(), "VK/1.0\\Name"));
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
    EXPECT_FALSE(image);
    EXPECT_FALSE(metadata);
    ASSERT_EQ(
        0, s_kit->ReadImageWithFactory(path.c_str(), nullptr, image.OutParam(), nullptr, qvl::IF_RGB, qvl::IO_TOPLEFT));
    EXPECT_EQ(13, image->GetWidth());
}

}  // namespace
