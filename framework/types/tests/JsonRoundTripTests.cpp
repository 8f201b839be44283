// The value types through the real JSON serializer, with the component
// manager wiring CoreTypes and JsonCodec from their manifests: null values
// come back as null values, and simple maps keep objects as JSON text.
#include "TestSupport.h"

#include "ManagerTestSupport.h"
#include "ScratchFolder.h"
#include "String.h"

#include <libmanager/LibManager.h>

#include <qvl/interfaces/ICollection.h>
#include <qvl/interfaces/IMap.h>
#include <qvl/interfaces/IPlugin.h>
#include <qvl/interfaces/ISimpleMap.h>
#include <qvl/interfaces/IVariant.h>
#include <qvl/utils/QVLSerializerUtils.h>

#include <cfloat>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

using namespace qvl;
namespace fs = std::filesystem;

namespace {

// One manager for the suite, as in a process: libraries once loaded stay
// loaded, so a second manager would find them wired by the first.
class JsonRoundTrip : public testing::Test {
protected:
    // Only the two libraries under test are copied into the scratch folder, so the manager finds
    // nothing else there to wire. The environment must name QVL_BIN_DIR, since a path cannot be
    // made from a null pointer.
    static void SetUpTestSuite()
    {
        scratch = std::make_unique<qvltest::ScratchFolder>("coretypes-json");
        folder = scratch->Path();
        const fs::path plugins = fs::path(std::getenv("QVL_BIN_DIR")) / "plugins";
        for (const char* plugin : {"CoreTypes.qvllib", "JsonCodec.qvllib"})
            fs::copy_file(plugins / plugin, folder / plugin);
        manager = new libmanager::CLibManager;
        manager->SetModulesPath(folder.string());
        // Whatever loading prints is collected here instead of mixing with the test output.
        coretest::Captured([&] { ASSERT_TRUE(manager->AddModules()); });
    }
    static void TearDownTestSuite()
    {
        // The manager goes before the folder that holds the libraries it loaded.
        coretest::Captured([&] { delete manager; });
        manager = nullptr;
        scratch.reset();
    }
    // A failed ASSERT here keeps the test body from running, so the tests use both factories
    // without checking them again.
    void SetUp() override
    {
        serializers = Exported<ISerializerFactory>("com.velquor.serializers.JSONSerializerContract/1.0");
        variants = Exported<IVariantFactory>("com.velquor.general.qvl.VariantContract/1.0");
        ASSERT_TRUE(serializers);
        ASSERT_TRUE(variants);
    }

    template <class I>
    Ref<I> Exported(const char* contract)
    {
        return managertest::Exported<I>(*manager, contract);
    }

    // Writes the object to JSON and reads a new one from it. A failure is reported here and yields
    // an empty reference, so callers check the result before using it. When text is given, it
    // receives the document, which some tests then alter and read again.
    Ref<IObject> RoundTrip(IObject* object, std::string* text = nullptr)
    {
        Ref<IString> written;
        EXPECT_EQ(QVLSerializerUtils::SerializeToString(object, serializers.Get(), written.OutParam()), 0);
        // Without a document there is nothing to read, and the lines below would go through an
        // empty reference.
        if (!written)
            return Ref<IObject>();
        if (text != nullptr)
            *text = written->GetString();
        Ref<IObject> read;
        EXPECT_EQ(QVLSerializerUtils::DeserializeFromString(written.Get(), serializers.Get(), read.OutParam()), 0)
            << written->GetString();
        return read;
    }

    static inline std::unique_ptr<qvltest::ScratchFolder> scratch;
    static inline fs::path folder;
    static inline libmanager::CLibManager* manager = nullptr;
    // These belong to the fixture object and are let go after each test, before the suite's end
    // deletes the manager that they came from.
    Ref<ISerializerFactory> serializers;
    Ref<IVariantFactory> variants;
};

}  // namespace

TEST_F(JsonRoundTrip, NullValuesOfMapsAndCollectionsComeBackAndAnArrayRefusesOne)
{
    Ref<IMapFactory> maps = Exported<IMapFactory>("com.velquor.general.qvl.MapContract/1.0");
    Ref<IMap> map;
    maps->CreateMap(map.OutParam());
    map->SetValue("empty", nullptr);
    map->SetValue("one", variants->CreateInt(1).Get());
    Ref<IMap> mapBack = QueryRef<IMap>(RoundTrip(map.Get()).Get());
    ASSERT_TRUE(mapBack);
    Ref<IObject> value;
    // The result is 102 for both keys, so it says that the key is there and nothing about the
    // value. Only the empty reference shows the null.
    EXPECT_EQ(mapBack->GetValue("empty", value.OutParam()), 102);
    EXPECT_FALSE(value);
    EXPECT_EQ(mapBack->GetValue("one", value.OutParam()), 102);
    EXPECT_TRUE(value);

    Ref<IFactory> arrays = Exported<IFactory>("com.velquor.general.qvl.VariantArray/1.0");
    Ref<IVariantArray> array = arrays->CreateRef<IVariantArray>();
    array->AddInt(1);
    // Sits between two real items, so the write meets it in the middle of the array.
    array->Add(nullptr);
    array->AddDouble(0.5);
    // An array cannot write its null item: the write fails.
    Ref<IString> written;
    coretest::Captured([&] {
        EXPECT_LT(QVLSerializerUtils::SerializeToString(array.Get(), serializers.Get(), written.OutParam()), 0);
    });

    Ref<ICollectionFactory> collections =
        Exported<ICollectionFactory>("com.velquor.general.qvl.CollectionContract/1.1");
    Ref<ICollection> list;
    collections->CreateCollection(list.OutParam());
    list->Add(nullptr);
    list->Add(variants->CreateInt(2));
    list->Add(nullptr);
    Ref<ICollection> listBack = QueryRef<ICollection>(RoundTrip(list.Get()).Get());
    ASSERT_TRUE(listBack);
    // The nulls at both ends must keep their places. If they were dropped, the count would be 1
    // and the 2 would move to index 0.
    ASSERT_EQ(listBack->GetCount(), 3);
    EXPECT_FALSE(listBack->GetItemRef<IObject>(0));
    EXPECT_TRUE(listBack->GetItemRef<IVariant>(1));
    EXPECT_FALSE(listBack->GetItemRef<IObject>(2));
}

// A member that a document leaves out is read like any other: the reader
// says so in its check line, the array takes a null item and reads on, and a
// variant without its type is refused.
TEST_F(JsonRoundTrip, AbsentMembersAreReportedByTheReader)
{
    Ref<IFactory> arrays = Exported<IFactory>("com.velquor.general.qvl.VariantArray/1.0");
    Ref<IVariantArray> array = arrays->CreateRef<IVariantArray>();
    array->AddInt(7);
    std::string text;
    // This round trip serves to get the document's text, which is then changed by hand.
    ASSERT_TRUE(RoundTrip(array.Get(), &text));
    // The array says it has more items than it has members.
    const std::string written = "\"size\":1";
    const size_t at = text.find(written);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, written.size(), "\"size\":3");
    // Ends before the line number, so a report from any check of this kind in the reader is
    // counted.
    const std::string line = "QVL_RETURN_FAIL_IF: [Src/RapidJSONDeserializer:";
    // Counts the reports by searching again from one character after the last find.
    auto lines = [&](const std::string& said) {
        int count = 0;
        for (size_t found = said.find(line); found != std::string::npos; found = said.find(line, found + 1))
            ++count;
        return count;
    };
    Ref<IString> source;
    *source.OutParam() = String::Create(text.c_str());
    Ref<IObject> read;
    // Starts as a failure, so a call that never set it could not pass for a success.
    int result = -1;
    const std::string said = coretest::Captured(
        [&] { result = QVLSerializerUtils::DeserializeFromString(source.Get(), serializers.Get(), read.OutParam()); });
    ASSERT_EQ(result, 0);
    // Size 3 with one member present leaves two absent, and each of them is reported once.
    EXPECT_EQ(lines(said), 2) << said;
    Ref<IVariantArray> back = QueryRef<IVariantArray>(read.Get());
    ASSERT_TRUE(back);
    int count = 0;
    back->GetCount(&count);
    EXPECT_EQ(count, 3);
    Ref<IVariant> item;
    back->GetAt(0, item.OutParam());
    ASSERT_TRUE(item);
    int value = 0;
    EXPECT_EQ(item->GetInt(&value), 0);
    EXPECT_EQ(value, 7);
    // The same reference held the 7 before, so it must come back empty and not keep the earlier
    // item.
    for (int i : {1, 2}) {
        back->GetAt(i, item.OutParam());
        EXPECT_FALSE(item) << i;
    }

    // A complete document for a single variant, with its identifier and value but no "type"
    // member.
    const std::string noType = R"({"FormatVer":"1.0","Data":{"obj":{"serid":")" +
                               std::string("com.velquor.general.qvl.GenericVariantImplementationFormat/1.1") +
                               R"(","value":1}}})";
    *source.OutParam() = String::Create(noType.c_str());
    const std::string refused = coretest::Captured(
        [&] { result = QVLSerializerUtils::DeserializeFromString(source.Get(), serializers.Get(), read.OutParam()); });
    // The result was 0 after the previous read, so a negative value can only come from this one.
    EXPECT_LT(result, 0);
    EXPECT_NE(refused.find(line), std::string::npos) << refused;
}

// An array's "size" comes from the document: a few more items than members
// are read as null items, but no more items than the document has bytes.
TEST_F(JsonRoundTrip, AnArraySizeBeyondTheDocumentIsRefused)
{
    Ref<IFactory> arrays = Exported<IFactory>("com.velquor.general.qvl.VariantArray/1.0");
    Ref<IVariantArray> array = arrays->CreateRef<IVariantArray>();
    array->AddInt(7);
    std::string text;
    ASSERT_TRUE(RoundTrip(array.Get(), &text));
    const std::string written = "\"size\":1";
    const size_t at = text.find(written);
    ASSERT_NE(at, std::string::npos) << text;
    // Size 5 leaves four absent members, which become null items. The last case lies just beyond
    // the limit: for a text of 120 bytes it is 160, while the changed document has only 122. The
    // 2000000000 shows that a huge size is turned down as well.
    const struct {
        std::string size;
        int count;  // -1: refused
    } cases[] = {{"5", 5}, {"2000000000", -1}, {std::to_string(text.size() + 40), -1}};
    for (const auto& c : cases) {
        std::string changed = text;
        // The position found in the original text stays right because every case starts from a
        // fresh copy.
        changed.replace(at, written.size(), "\"size\":" + c.size);
        Ref<IString> source;
        *source.OutParam() = String::Create(changed.c_str());
        Ref<IObject> read;
        int result = 0;
        const std::string said = coretest::Captured([&] {
            result = QVLSerializerUtils::DeserializeFromString(source.Get(), serializers.Get(), read.OutParam());
        });
        Ref<IVariantArray> back = QueryRef<IVariantArray>(read.Get());
        // A refusal shows in three ways: no array, a negative result, and a check line from the
        // array's own source, not from the reader.
        if (c.count < 0) {
            EXPECT_FALSE(back) << c.size;
            EXPECT_LT(result, 0) << c.size;
            EXPECT_NE(said.find("QVL_RETURN_FAIL_IF: [Src/VariantArrayFactory:"), std::string::npos) << said;
            continue;
        }
        ASSERT_TRUE(back) << c.size;
        int count = 0;
        back->GetCount(&count);
        EXPECT_EQ(count, c.count);
    }
}

// Float and double variants at the edges of what they hold come back bit for
// bit (a zero's sign apart: the reader takes "-0" for the integer 0); a
// float read from a number that no float holds is refused, where it came
// out infinite; and a value that JSON has no number for is not written.
TEST_F(JsonRoundTrip, FloatsAndDoublesAtTheirEdgesComeBackAndNoneIsWrittenThatCannot)
{
    // Covers both ends of the range, the smallest normal value, the smallest subnormal of either
    // sign, a fraction that has no exact binary form, and negative zero.
    const float floats[] = {FLT_MAX, -FLT_MAX, FLT_MIN, FLT_TRUE_MIN, -FLT_TRUE_MIN, 0.1f, -0.0f};
    for (float value : floats) {
        std::string text;
        Ref<IVariant> back = QueryRef<IVariant>(RoundTrip(variants->CreateFloat(value).Get(), &text).Get());
        ASSERT_TRUE(back) << text;
        // Starts at 1, a value that is not in the list, so an output left unwritten would be
        // noticed.
        float read = 1;
        ASSERT_EQ(back->GetFloat(&read), 0) << text;
        // A zero is compared by value because its sign may be lost; the others must match in every
        // bit.
        EXPECT_TRUE(value == 0 ? read == 0 : std::memcmp(&read, &value, sizeof read) == 0) << text;
    }
    // 1e-310 and DBL_TRUE_MIN are subnormal, below DBL_MIN, where a less careful conversion would
    // lose digits or give zero.
    const double doubles[] = {DBL_MAX, -DBL_MAX, DBL_MIN, DBL_TRUE_MIN, 1e-310, 0.1};
    for (double value : doubles) {
        std::string text;
        Ref<IVariant> back = QueryRef<IVariant>(RoundTrip(variants->CreateDouble(value).Get(), &text).Get());
        ASSERT_TRUE(back) << text;
        double read = 1;
        ASSERT_EQ(back->GetDouble(&read), 0) << text;
        EXPECT_EQ(std::memcmp(&read, &value, sizeof read), 0) << text;
    }

    // The limit is halfway between FLT_MAX and 2^128, which is 3.4028235677973366e38. The double
    // just below it still rounds down to FLT_MAX and is held; the halfway value itself would round
    // to infinity and is refused. A number too small is no error: 1e-46 is less than half of the
    // smallest float and becomes 0.
    const struct {
        const char* number;
        bool held;
        float value;
    } read[] = {
        {"3.4028235e38", true, FLT_MAX},
        {"3.4028235677973362e38", true, FLT_MAX},
        {"-3.4028235677973362e38", true, -FLT_MAX},
        {"1e-46", true, 0.0f},
        {"3.4028235677973366e38", false, 0},
        {"1e39", false, 0},
        {"1.7976931348623157e308", false, 0},
        {"-1.7976931348623157e308", false, 0},
    };
    for (const auto& c : read) {
        // The number is put in as text, so the reader parses exactly these digits. The identifier
        // is split over two literals, which the compiler joins. This document starts with "obj",
        // without the version and "Data" around it.
        const std::string text = std::string(R"({"obj":{"serid":"com.velquor.general.qvl.GenericVariantImplementation)"
                                             R"(Format/1.1","type":3,"value":)") +
                                 c.number + "}}";
        Ref<IString> source;
        *source.OutParam() = String::Create(text.c_str());
        Ref<IObject> object;
        int result = 0;
        const std::string said = coretest::Captured([&] {
            result = QVLSerializerUtils::DeserializeFromString(source.Get(), serializers.Get(), object.OutParam());
        });
        Ref<IVariant> variant = QueryRef<IVariant>(object.Get());
        // The refusal comes from the variant's own check, not from the reader: the number is valid
        // JSON and only too large for a float.
        if (!c.held) {
            EXPECT_LT(result, 0) << c.number;
            EXPECT_FALSE(variant) << c.number;
            EXPECT_NE(said.find("QVL_RETURN_FAIL_IF: [Src/VariantFactory:"), std::string::npos) << said;
            continue;
        }
        ASSERT_TRUE(variant) << c.number << said;
        float value = 1;
        ASSERT_EQ(variant->GetFloat(&value), 0);
        EXPECT_EQ(value, c.value) << c.number;
    }

    // Both signs of infinity and a NaN, over both types. The write has to fail, since a document
    // without a proper number could not be read back.
    for (Ref<IVariant> unwritable : {variants->CreateFloat(std::numeric_limits<float>::infinity()),
                                     variants->CreateDouble(-std::numeric_limits<double>::infinity()),
                                     variants->CreateDouble(std::numeric_limits<double>::quiet_NaN())}) {
        Ref<IString> written;
        int result = 0;
        const std::string said = coretest::Captured([&] {
            result = QVLSerializerUtils::SerializeToString(unwritable.Get(), serializers.Get(), written.OutParam());
        });
        // The reference is empty when nothing was written, so it is tested before its text is
        // shown.
        EXPECT_LT(result, 0) << (written ? written->GetString() : "");
        EXPECT_NE(said.find("for which JSON has no number"), std::string::npos) << said;
    }
}

TEST_F(JsonRoundTrip, SimpleMapKeepsObjectsAsJsonText)
{
    Ref<IFactory> factory = Exported<IFactory>("com.velquor.general.qvl.SimpleMapContract/1.2");
    ASSERT_TRUE(factory);
    Ref<ISimpleMap5> map = factory->CreateRef<ISimpleMap5>();
    Ref<INamedVariantFactory> named =
        Exported<INamedVariantFactory>("com.velquor.general.qvl.NamedVariantContract/1.0");
    Ref<INamedVariant> width;
    named->CreateNamedInt("width", 640, width.OutParam());
    // The map stores the object as a string under the same key, which is why GetString below finds
    // the JSON document there.
    ASSERT_EQ(map->SetObject("param", width.Get()), 0);
    // The text is the serializer's document, as it writes it.
    Ref<IString> text;
    EXPECT_EQ(map->GetString("param", text.OutParam()), 102);
    EXPECT_EQ(std::string(text->GetString()).rfind("{\"FormatVer\":\"1.0\"", 0), 0u) << text->GetString();
    Ref<IObject> back;
    ASSERT_EQ(map->GetObject("param", back.OutParam()), 0);
    // The object read back is a new one, so it is compared by content and not by address.
    EXPECT_TRUE(QueryRef<IEquatable>(width.Get())->Equals(back.Get()));

    // The map itself, with a text that holds a section separator.
    map->SetString("A\\b", "x y");
    // The key is A, a backslash and b in memory. It has to come through the JSON escaping
    // unchanged to be found again.
    Ref<ISimpleMap> mapBack = QueryRef<ISimpleMap>(RoundTrip(map.Get()).Get());
    ASSERT_TRUE(mapBack);
    Ref<IString> value;
    EXPECT_EQ(mapBack->GetString("A\\b", value.OutParam()), 102);
    EXPECT_STREQ(value->GetString(), "x y");
    // No text, no document: the reader refuses the missing text and the
    // parse without one, and the read fails.
    const std::string said = coretest::Captured([&] { EXPECT_LT(map->GetObject("absent", back.OutParam()), 0); });
    // The three messages are checked in their order: this one at the very beginning, the second at
    // the start of a later line, and the map's own at the very end.
    EXPECT_EQ(said.rfind("QVL_RETURN_EPOINTER_IF_NULL: [", 0), 0u) << said;
    EXPECT_NE(said.find("\nQVL_RETURN_FAIL_IF_NULL: ["), std::string::npos) << said;
    const std::string last = "QVL_FORWARD_FAILURE: [Src/SimpleMap:65]\n";
    // Must hold before the substring is taken: with a shorter text the unsigned subtraction would
    // wrap round and substr would throw.
    ASSERT_GE(said.size(), last.size()) << said;
    EXPECT_EQ(said.substr(said.size() - last.size()), last) << said;
}
