// Reading documents: envelopes, reads, nested objects, hostile input, and
// the helper library's one-call serializer utilities over the real codec.
#include "CodecTestSupport.h"
#include "BoundedChild.h"
#include "PlantedFiles.h"
#include "ScratchFolder.h"

#include <netvole/JsonEnvelope.h>
#include <qvl/utils/QVLCloneUtils.h>
#include <qvl/utils/QVLSerializerFileUtils.h>
#include <qvl/utils/QVLSerializerUtils.h>
#include <qvl/utils/TextEncoding.h>

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace codectest;

namespace {

std::string Compressed(const std::string& text)
{
    uLongf length = compressBound(text.size());
    std::string packed(length, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &length, reinterpret_cast<const Bytef*>(text.data()), text.size());
    packed.resize(length);
    return Base64Encode(packed);
}

std::string CompressedEnvelope(const std::string& data, const std::string& size)
{
    return R"({"FormatVer":"1.0","Compressed":true,"Data":")" + Compressed(data) + R"(","Size":)" + size + "}";
}

// A state nested depth levels deep through "child".
std::string NestedStates(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += R"({"serid":"com.velquor.test.CTestState/1.1","index":)" + std::to_string(i) + R"(,"child":)";
    text += "null";
    text.append(depth, '}');
    return R"({"obj":)" + text + "}";
}

Ref<CTestState> SampleState()
{
    Ref<CTestState> state(new CTestState);
    state->index = 42;
    state->zoom = 0.1;
    state->title = "Stone \"7\"\n5 \xC2\xB5m";
    state->visible = true;
    state->points = {1e-7, 2.5, -3};
    state->child = new CTestState;
    state->child->index = 9;
    return state;
}

}  // namespace

TEST_F(Codec, PlainJsonAndEnvelopeVersions)
{
    Ref<IDeserializer> d = NewDeserializer();
    int32_t value = 0;
    ASSERT_EQ(Load(d, R"({"activeViewIndex":1})"), 0);
    EXPECT_EQ(d->ReadInt("activeViewIndex", &value), 0);
    EXPECT_EQ(value, 1);
    ASSERT_EQ(Load(d, R"({"FormatVer":null,"x":2})"), 0);
    EXPECT_EQ(d->ReadInt("x", &value), 0);
    EXPECT_EQ(Load(d, R"([1,2])"), 0);
    for (const char* bad : {R"({"FormatVer":"1.1","Data":{}})", R"({"FormatVer":"1.00","Data":{}})",
                            R"({"FormatVer":1.0,"Data":{}})", R"({"FormatVer":"1.0"})", "", "null", "123", "{",
                            R"({"a":1} x)", R"({"FormatVer":"1.0","Compressed":true,"Data":{}})",
                            R"({"FormatVer":"1.0","Compressed":true,"Data":"","Size":0})"})
        EXPECT_EQ(Load(d, bad), -1) << bad;
    testing::internal::CaptureStdout();
    EXPECT_EQ(d->ReadInt("x", &value), -1) << "a failed Load leaves nothing to read";
    testing::internal::GetCapturedStdout();
    // "Compressed" counts only as the boolean true.
    EXPECT_EQ(Load(d, R"({"FormatVer":"1.0","Compressed":1,"Data":{"x":3}})"), 0);
    EXPECT_EQ(d->ReadInt("x", &value), 0);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(Load(d, R"({"FormatVer":"1.0","Compressed":false,"Data":{"x":4}})"), 0);
}

TEST_F(Codec, ReadsFollowTheirRules)
{
    Ref<IDeserializer> d = NewDeserializer();
    ASSERT_EQ(Load(d, R"({"b":1,"t":true,"i":5,"s":"x","n":null,"a":[1,null,"y"],"dup":1,"dup":2})"), 0);
    bool flag = true;
    EXPECT_EQ(d->ReadBool("b", &flag), 0);
    EXPECT_FALSE(flag) << "only the boolean true reads as true";
    EXPECT_EQ(d->ReadBool("t", &flag), 0);
    EXPECT_TRUE(flag);
    double number = 0;
    EXPECT_EQ(d->ReadDouble("i", &number), 0);
    EXPECT_EQ(number, 5.0);
    int32_t value = 0;
    EXPECT_EQ(d->ReadInt("dup", &value), 0);
    EXPECT_EQ(value, 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(d->ReadInt("n", &value), -1);
    EXPECT_EQ(d->ReadInt("missing", &value), -1);
    EXPECT_EQ(d->ReadInt(nullptr, &value), -4);
    int count = 0;
    EXPECT_EQ(d->BeginArray("missing", &count), -1);
    EXPECT_EQ(d->ReadInt("i", &value), 0) << "a failed BeginArray changes nothing";
    ASSERT_EQ(d->BeginArray("a", &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(d->ReadIntElement(&value), 0);
    EXPECT_EQ(d->ReadIntElement(&value), -1) << "null element";
    Ref<IString> text;
    EXPECT_EQ(d->ReadStringElement(text.OutParam()), 0) << "the null element was passed";
    EXPECT_STREQ(text->GetString(), "y");
    EXPECT_EQ(d->ReadStringElement(text.OutParam()), -1) << "beyond the count";
    EXPECT_EQ(d->EndArray(), 0);
    EXPECT_EQ(d->EndArray(), -1);
    EXPECT_EQ(d->ReadIntElement(&value), -1) << "no open array";
    Ref<IString> id;
    EXPECT_EQ(QueryRef<IDeserializer1>(d.Get())->GetCurrentFormatId(id.OutParam()), -1);
    QueryRef<IStringDeserializer>(d.Get())->Reset();
    const std::string before = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_EQ(d->ReadInt("i", &value), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("QVL_RETURN_FAIL_IF_NULL: [Src/RapidJSONDeserializer:"),
              std::string::npos);
}

// A member that a document leaves out, or holds as null, fails its read of
// whichever kind with the reader's own line and leaves the output as it was;
// the readers of optional members rely on both.
TEST_F(Codec, MissingAndNullMembersFailWithTheReadersLine)
{
    Ref<IDeserializer> d = NewDeserializer();
    ASSERT_EQ(Load(d, R"({"i":5,"n":null,"o":{"x":1}})"), 0);
    const std::string line = "QVL_RETURN_FAIL_IF: [Src/RapidJSONDeserializer:";
    const struct {
        const char* kind;
        std::function<int(const char*)> read;
    } kinds[] = {
        {"int",
         [&](const char* name) {
             int32_t value = 7;
             const int result = d->ReadInt(name, &value);
             EXPECT_EQ(value, 7) << name;
             return result;
         }},
        {"bool",
         [&](const char* name) {
             bool value = true;
             const int result = d->ReadBool(name, &value);
             EXPECT_TRUE(value) << name;
             return result;
         }},
        {"string",
         [&](const char* name) {
             Ref<IString> value;
             const int result = d->ReadString(name, value.OutParam());
             EXPECT_FALSE(value) << name;
             return result;
         }},
        {"object",
         [&](const char* name) {
             Ref<IObject> value;
             const int result = d->ReadObject(name, value.OutParam());
             EXPECT_FALSE(value) << name;
             return result;
         }},
    };
    for (const auto& kind : kinds)
        for (const char* name : {"missing", "n", "x"}) {
            testing::internal::CaptureStdout();
            EXPECT_EQ(kind.read(name), -1) << kind.kind << " " << name;
            const std::string printed = testing::internal::GetCapturedStdout();
            EXPECT_NE(printed.find(line), std::string::npos) << kind.kind << " " << name << "\n" << printed;
        }
    int32_t value = 0;
    EXPECT_EQ(d->ReadInt("i", &value), 0) << "a failed read changes nothing";
    EXPECT_EQ(value, 5);
}

TEST_F(Codec, ObjectsRoundTripWithTheirVersionFromTheData)
{
    Ref<CTestState> state = SampleState();
    Ref<ISerializer> s = NewSerializer(true);
    QueryRef<ICompessableSerializer>(s.Get())->SetEncrypted(true);
    QueryRef<ICompessableSerializer>(s.Get())->SetKey("a key");
    Begin(s);
    ASSERT_EQ(s->WriteObject("obj", static_cast<ITestState*>(state.Get())), 0);
    const std::string text = Finish(s);

    Ref<IDeserializer> d = NewDeserializer();
    ASSERT_EQ(Load(d, text, "a key"), 0);
    Ref<IObject> object;
    ASSERT_EQ(d->ReadObject("obj", object.OutParam()), 0);
    CTestState* read = static_cast<CTestState*>(QueryRef<ITestState>(object.Get()).Get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->index, 42);
    EXPECT_EQ(read->zoom, 0.1);
    EXPECT_EQ(read->title, state->title);
    EXPECT_TRUE(read->visible);
    EXPECT_EQ(read->points, state->points);
    ASSERT_TRUE(read->child);
    EXPECT_EQ(read->child->index, 9);

    // Written as 1.0, rebuilt by the 1.1 factory, which sees "1.0".
    w->state->seenVersions.clear();
    ASSERT_EQ(Load(d, R"({"o":{"serid":"com.velquor.test.CTestState/1.0","index":1}})"), 0);
    ASSERT_EQ(d->ReadObject("o", object.OutParam()), 0);
    EXPECT_EQ(w->state->seenVersions, std::vector<std::string>{"1.0"});
    testing::internal::CaptureStdout();
    EXPECT_EQ(d->ReadObject("o", nullptr), -4);
    ASSERT_EQ(Load(d, R"({"o":{"serid":"com.velquor.test.Unknown/1.0"}})"), 0);
    EXPECT_EQ(d->ReadObject("o", object.OutParam()), -1);
    testing::internal::GetCapturedStdout();

    // ReadObjectData uses the given factory and no "serid".
    ASSERT_EQ(Load(d, R"({"o":{"index":8}})"), 0);
    ASSERT_EQ(d->ReadObjectData("o", w->state.Get(), object.OutParam()), 0);
    EXPECT_EQ(static_cast<CTestState*>(QueryRef<ITestState>(object.Get()).Get())->index, 8);
}

TEST_F(Codec, EncryptionNeedsTheRightKey)
{
    Ref<ISerializer> s = NewSerializer(false);
    QueryRef<ICompessableSerializer>(s.Get())->SetEncrypted(true);
    QueryRef<ICompessableSerializer>(s.Get())->SetKey("right");
    Begin(s);
    s->WriteString("secret", "value");
    const std::string text = Finish(s);
    EXPECT_EQ(text.find("value"), std::string::npos);
    Ref<IDeserializer> d = NewDeserializer();
    testing::internal::CaptureStdout();
    EXPECT_EQ(Load(d, text), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("QVL_RETURN_FAIL_IF: [Src/RapidJSONDeserializer:"),
              std::string::npos);
    EXPECT_EQ(Load(d, text, "wrong"), -1);
    ASSERT_EQ(Load(d, text, "right"), 0);
    Ref<IString> value;
    ASSERT_EQ(d->ReadString("secret", value.OutParam()), 0);
    EXPECT_STREQ(value->GetString(), "value");
}

TEST_F(Codec, HostileEnvelopesFailCleanly)
{
    const std::string data = R"({"x":1})";
    Ref<IDeserializer> d = NewDeserializer();
    ASSERT_EQ(Load(d, CompressedEnvelope(data, "7")), 0);
    const std::string sizes[] = {"6", "8", "4294967295", "4294967296", "-7", "7.0", "\"7\"", "null"};
    for (const std::string& size : sizes)
        EXPECT_EQ(Load(d, CompressedEnvelope(data, size)), -1) << size;
    // A large document whose "Size" asks for far more than it can inflate to.
    const std::string big = "{\"a\":\"" + std::string(1 << 20, 'a') + "\"}";
    EXPECT_EQ(Load(d, CompressedEnvelope(big, "4000000000")), -1);
    EXPECT_EQ(Load(d, CompressedEnvelope(big, std::to_string(big.size()))), 0);

    std::string truncated = CompressedEnvelope(big, std::to_string(big.size()));
    truncated.erase(60, 200);
    EXPECT_EQ(Load(d, truncated), -1);
    EXPECT_EQ(Load(d, R"({"FormatVer":"1.0","Compressed":true,"Data":"!!!!","Size":7})"), -1);
    EXPECT_EQ(Load(d, CompressedEnvelope("{\"x\":", "5")), -1) << "inflates, does not parse";

    // Deep nesting costs heap, not stack.
    const int depth = 300000;
    const std::string arrays = std::string(depth, '[') + std::string(depth, ']');
    EXPECT_EQ(Load(d, arrays), 0);
    std::string objects;
    for (int i = 0; i < depth; ++i)
        objects += "{\"a\":";
    objects += "1" + std::string(depth, '}');
    EXPECT_EQ(Load(d, objects), 0);
    EXPECT_EQ(Load(d, CompressedEnvelope(objects, std::to_string(objects.size()))), 0);
    EXPECT_EQ(Load(d, std::string(depth, '[')), -1);
}

// "Size" is only a claim: memory follows what the payload really inflates
// to, so a short payload claiming a gigabyte holds no gigabyte.
TEST_F(Codec, InflatingCommitsMemoryOnlyForRealOutput)
{
    std::string noise(2 << 20, '\0');
    uint32_t state = 12345;
    for (char& c : noise) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    const std::string claim = std::to_string(uint64_t(noise.size()) * 500);
    const std::string claims[] = {claim, std::to_string(noise.size() + 1)};
    for (const std::string& size : claims) {
        const std::string text = CompressedEnvelope(noise, size);
        const qvltest::ChildOutcome outcome = qvltest::RunBounded([&] {
            Ref<IDeserializer> d = NewDeserializer();
            return Load(d, text) == -1 ? 0 : 1;
        });
        ASSERT_TRUE(outcome.exited) << size << ": " << outcome.What();
        EXPECT_EQ(outcome.code, 0) << size;
        if (qvltest::kMemoryIsMeasurable) {
            EXPECT_LT(outcome.peakKiB, 256 << 10) << size << ": " << outcome.What();
        }
    }
}

TEST_F(Codec, NumbersAreConvertedExactlyAndSafely)
{
    Ref<IDeserializer> d = NewDeserializer();
    // Long digit runs once read out of bounds inside the JSON library.
    const std::string zeros = "0." + std::string(400, '0');
    ASSERT_EQ(Load(d, "{\"z\":" + zeros + ",\"w\":" + zeros +
                          "1e300,\"tiny\":1e-999,\"sub\":4.9e-324,"
                          "\"big\":18446744073709551615,\"neg\":-9223372036854775808,\"i\":-7,\"frac\":0.1}"),
              0);
    double value = -1;
    EXPECT_EQ(d->ReadDouble("z", &value), 0);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(d->ReadDouble("w", &value), 0);
    EXPECT_EQ(value, 1e-101);
    EXPECT_EQ(d->ReadDouble("tiny", &value), 0);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(d->ReadDouble("sub", &value), 0);
    EXPECT_EQ(value, 5e-324);
    EXPECT_EQ(d->ReadDouble("big", &value), 0);
    EXPECT_EQ(value, 18446744073709551615.0);
    EXPECT_EQ(d->ReadDouble("frac", &value), 0);
    EXPECT_EQ(value, 0.1);
    int32_t integer = 0;
    EXPECT_EQ(d->ReadInt("i", &integer), 0);
    EXPECT_EQ(integer, -7);
    testing::internal::CaptureStdout();
    EXPECT_EQ(d->ReadInt("big", &integer), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Load(d, R"({"x":1e999})"), -1);
    EXPECT_EQ(Load(d, R"({"x":-1e400})"), -1);
    EXPECT_EQ(Load(d, R"({"x":01})"), -1);
}

// The JSON parser stops at a zero written with an exponent past a double's
// range as at a number too large; such a zero reads as 0, as "1e-999" does,
// and the zeros after it too, while texts (which may hold the same letters)
// keep theirs and every other text reads as before: a number past the range
// after the zero, and every fault around one, still refuse the document.
TEST_F(Codec, AZeroWithAnExponentPastTheRangeIsZeroAndAllElseReadsAsBefore)
{
    Ref<IDeserializer> d = NewDeserializer();
    const struct {
        const char* text;
        bool negative;
    } zeros[] = {
        {R"({"x":0e400})", false},
        {R"({"x":-0.000E+99999999999999999999})", true},
        {R"({"a":[0e309,0.0e999],"x":0e+400,"s":"\"0e999\\","y":0E309})", false},
    };
    for (const auto& c : zeros) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Load(d, c.text), 0);
        double value = -1;
        EXPECT_EQ(d->ReadDouble("x", &value), 0);
        EXPECT_EQ(value, 0.0);
        EXPECT_EQ(std::signbit(value), c.negative);
    }
    Ref<IString> text;
    ASSERT_EQ(d->ReadString("s", text.OutParam()), 0);
    EXPECT_STREQ(text->GetString(), "\"0e999\\");
    double value = -1;
    EXPECT_EQ(d->ReadDouble("y", &value), 0);
    EXPECT_EQ(value, 0.0);
    const char* refused[] = {
        R"({"x":0e400,"y":1e400})", R"({"x":1e400,"y":0e400})", R"({"x":0e400)",
        R"({"x":0e400,})",          R"({"x":00e400})",          R"({"x":0e})",
        R"({"x":0.e400})",          R"({"x":0e400.5})",         R"({"x":-0e+-400})",
        R"({"x":0e400 "y":1})",     R"({"x":0.0001e400})",      R"({"x":"0e400)",
    };
    for (const char* bad : refused)
        EXPECT_EQ(Load(d, bad), -1) << bad;
    // What the payload of an envelope would inflate to is read past such a
    // zero as well, where the codec now reads it.
    const std::string envelope = CompressedEnvelope(R"({"x":1})", "7");
    const std::string zeroFirst = R"({"Junk":0e400,)" + envelope.substr(1);
    EXPECT_EQ(netvole::InflatedSize(zeroFirst.data(), zeroFirst.size()), 7u);
    ASSERT_EQ(Load(d, zeroFirst), 0);
    int32_t x = 0;
    EXPECT_EQ(d->ReadInt("x", &x), 0);
    EXPECT_EQ(x, 1);
}

TEST_F(Codec, NestedObjectsAreBoundedInDepth)
{
    Ref<IDeserializer> d = NewDeserializer();
    Ref<IObject> object;
    ASSERT_EQ(Load(d, NestedStates(200)), 0);
    EXPECT_EQ(d->ReadObject("obj", object.OutParam()), 0);
    w->state->requireChild = true;
    ASSERT_EQ(Load(d, NestedStates(100000)), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(d->ReadObject("obj", object.OutParam()), -1);
    testing::internal::GetCapturedStdout();
    w->state->requireChild = false;
    // The read position is back where it was.
    int32_t index = 0;
    EXPECT_EQ(Load(d, NestedStates(3)), 0);
    ASSERT_EQ(d->ReadObject("obj", object.OutParam()), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(d->ReadInt("index", &index), -1) << "the root has no index";
    testing::internal::GetCapturedStdout();
}

namespace {

// The codec's serializer behind a face without the compression interface,
// as another codec's serializer might be.
class CWithoutCompression : public ISerializer, public IStringSerializer, public ObjectImpl {
public:
    explicit CWithoutCompression(ISerializer* real) : m_real(real), m_document(QueryRef<IStringSerializer>(real)) {}
    QVL_IMPLEMENT_OBJECT(CWithoutCompression)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(
            id, out,
            {QueryPart<ISerializer>(ISerializer::IID(), this),
             QueryPart<IStringSerializer>(IStringSerializer::IID(), this),
             QueryPart<IStringSerializer>(IObject::IID(), this), QueryPart<ISerializer>(IObjectBase::IID(), this)});
    }
    int WriteBool(const char* n, bool v) override { return m_real->WriteBool(n, v); }
    int WriteInt(const char* n, int32_t v) override { return m_real->WriteInt(n, v); }
    int WriteLong(const char* n, int32_t v) override { return m_real->WriteLong(n, v); }
    int WriteDouble(const char* n, double v) override { return m_real->WriteDouble(n, v); }
    int WriteString(const char* n, const char* v) override { return m_real->WriteString(n, v); }
    int WriteObject(const char* n, IObject* o) override { return m_real->WriteObject(n, o); }
    int WriteObjectData(const char* n, IObject* o) override { return m_real->WriteObjectData(n, o); }
    int BeginArray(const char* n) override { return m_real->BeginArray(n); }
    int WriteBoolElement(bool v) override { return m_real->WriteBoolElement(v); }
    int WriteIntElement(int32_t v) override { return m_real->WriteIntElement(v); }
    int WriteLongElement(int32_t v) override { return m_real->WriteLongElement(v); }
    int WriteDoubleElement(double v) override { return m_real->WriteDoubleElement(v); }
    int WriteStringElement(const char* v) override { return m_real->WriteStringElement(v); }
    int WriteObjectElement(IObject* o) override { return m_real->WriteObjectElement(o); }
    int WriteObjectDataElement(IObject* o) override { return m_real->WriteObjectDataElement(o); }
    int EndArray() override { return m_real->EndArray(); }
    int BeginDocument() override { return m_document->BeginDocument(); }
    int Finish() override { return m_document->Finish(); }
    int GetString(IString** out) override { return m_document->GetString(out); }

private:
    Ref<ISerializer> m_real;
    Ref<IStringSerializer> m_document;
};

class CFactoryWithoutCompression : public ISerializerFactory, public ObjectImpl {
public:
    explicit CFactoryWithoutCompression(ISerializerFactory* real) : m_real(real) {}
    QVL_IMPLEMENT_OBJECT(CFactoryWithoutCompression)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(id, out, {QueryPart<ISerializerFactory>(ISerializerFactory::IID(), this)});
    }
    int CreateSerializer(ISerializer** out) override
    {
        Ref<ISerializer> real;
        QVL_FORWARD_FAILURE(m_real->CreateSerializer(real.OutParam()));
        *out = Ref<ISerializer>(new CWithoutCompression(real.Get())).Detach();
        return STATUS_OK;
    }
    int CreateDeserializer(IDeserializer** out) override { return m_real->CreateDeserializer(out); }

private:
    Ref<ISerializerFactory> m_real;
};

}  // namespace

// The string helpers switch compression off where the serializer lets them,
// and write the text as the serializer makes it where it does not.
TEST_F(Codec, StringHelpersTakeASerializerWithoutCompression)
{
    Ref<CTestState> state = SampleState();
    IObject* object = static_cast<ITestState*>(state.Get());
    Ref<CFactoryWithoutCompression> factory(new CFactoryWithoutCompression(w->factory.Get()));
    Ref<IString> text;
    ASSERT_EQ(QVLSerializerUtils::SerializeToString(object, factory.Get(), text.OutParam()), 0);
    EXPECT_EQ(std::string(text->GetString()).rfind(R"({"FormatVer":"1.0","Compressed":true,"Data":")", 0), 0u);
    Ref<IObject> back;
    ASSERT_EQ(QVLSerializerUtils::DeserializeFromString(text.Get(), w->factory.Get(), back.OutParam()), 0);
    EXPECT_EQ(static_cast<CTestState*>(QueryRef<ITestState>(back.Get()).Get())->title, state->title);
}

TEST_F(Codec, StringFileAndCloneUtilities)
{
    Ref<CTestState> state = SampleState();
    IObject* object = static_cast<ITestState*>(state.Get());
    Ref<IString> text;
    ASSERT_EQ(QVLSerializerUtils::SerializeToString(object, w->factory.Get(), text.OutParam()), 0);
    EXPECT_EQ(std::string(text->GetString()).rfind(R"({"FormatVer":"1.0","Data":{"obj":{"serid":)", 0), 0u);
    Ref<IObject> back;
    ASSERT_EQ(QVLSerializerUtils::DeserializeFromString(text.Get(), w->factory.Get(), back.OutParam()), 0);
    EXPECT_EQ(static_cast<CTestState*>(QueryRef<ITestState>(back.Get()).Get())->title, state->title);

    Ref<IObject> copy;
    ASSERT_EQ(CloneSerializable(object, w->factory.Get(), copy.OutParam()), 0);
    EXPECT_NE(copy.Get(), object);
    Ref<IString> copyText;
    QVLSerializerUtils::SerializeToString(copy.Get(), w->factory.Get(), copyText.OutParam());
    EXPECT_STREQ(copyText->GetString(), text->GetString());

    qvltest::ScratchFolder scratch("qvl-codec-file");
    const std::string file = (scratch / "document").string();
    const char* path = file.c_str();
    std::ofstream(path).close();
    Ref<ISerializer> s;
    w->factory->CreateSerializer(s.OutParam());  // compressed by default: the file is not
    ASSERT_EQ(QVLSerializerFileUtils::SaveToFile(s.Get(), object, path), 0);
    std::stringstream content;
    content << std::ifstream(path).rdbuf();
    EXPECT_EQ(content.str().rfind(R"({"FormatVer":"1.0","Data":{"data":{"serid":)", 0), 0u);
    Ref<IStringFactory> strings;
    StringFactory::CreateInterface(strings.OutParam());
    ASSERT_EQ(QVLSerializerFileUtils::LoadFromFile(NewDeserializer(), strings.Get(), path, back.OutParam()), 0);
    EXPECT_EQ(static_cast<CTestState*>(QueryRef<ITestState>(back.Get()).Get())->index, 42);

    testing::internal::CaptureStdout();
    // Member names differ between the two kinds of helper.
    Ref<IString> fileText = Ref<IString>::Adopt(String::Create(content.str()));
    EXPECT_EQ(QVLSerializerUtils::DeserializeFromString(fileText.Get(), w->factory.Get(), back.OutParam()), -4);
    std::ofstream(path) << text->GetString();
    EXPECT_EQ(QVLSerializerFileUtils::LoadFromFile(NewDeserializer(), strings.Get(), path, back.OutParam()), -4);
    std::ofstream(path, std::ios::trunc).close();
    EXPECT_EQ(QVLSerializerFileUtils::LoadFromFile(NewDeserializer(), strings.Get(), path, back.OutParam()), -1);
    std::remove(path);
    EXPECT_EQ(QVLSerializerFileUtils::LoadFromFile(NewDeserializer(), strings.Get(), path, back.OutParam()), -9);
    EXPECT_EQ(QVLSerializerFileUtils::SaveToFile(s.Get(), object, "/no/such/folder/x"), -9);
    // Opened but not written (a full disk): a failure, not a saved file.
    EXPECT_EQ(QVLSerializerFileUtils::SaveToFile(s.Get(), object, "/dev/full"), -9);
    testing::internal::GetCapturedStdout();
    // Each unit names itself in its check lines.
    const struct {
        std::function<int()> call;
        const char* line;
    } checks[] = {
        {[&] { return CloneSerializable(object, nullptr, copy.OutParam()); }, "QVL_CHECK_PRECOND: [QVLCloneUtils:"},
        {[&] {
             return QVLSerializerUtils::SerializeToString(object, static_cast<ISerializerFactory*>(nullptr),
                                                          text.OutParam());
         },
         "QVL_CHECK_PRECOND: [QVLSerializerUtils:"},
        {[&] { return QVLSerializerUtils::DeserializeFromString(text.Get(), w->factory.Get(), nullptr); },
         "QVL_CHECK_PRECOND: [QVLSerializerUtils:"},
        {[&] { return QVLSerializerFileUtils::SaveToFile(s.Get(), object, nullptr); },
         "QVL_CHECK_PRECOND: [QVLSerializerFileUtils:"},
        {[&] { return QVLSerializerFileUtils::SaveToFile(nullptr, object, path); },
         "QVL_RETURN_EPOINTER_IF_NULL: [QVLSerializerFileUtils:"},
        {[&] { return QVLSerializerFileUtils::LoadFromFile(nullptr, strings.Get(), path, back.OutParam()); },
         "QVL_CHECK_PRECOND: [QVLSerializerFileUtils:"},
    };
    for (const auto& check : checks) {
        testing::internal::CaptureStdout();
        EXPECT_LT(check.call(), 0) << check.line;
        EXPECT_EQ(testing::internal::GetCapturedStdout().rfind(check.line, 0), 0u) << check.line;
    }
}

// A file to load that is no regular file, or larger than the helper reads,
// is refused like one that cannot be opened: a FIFO without a writer would
// hold the caller for good, a device would be read without end.
TEST_F(Codec, FilesToLoadAreRegularFilesOfABoundedSize)
{
    qvltest::ScratchFolder scratch("qvl-codec-hostile");
    const std::string fifo = (scratch / "link.qvlfilelinkdata").string();
    ASSERT_TRUE(qvltest::PlantFifo(fifo));
    const std::string big = (scratch / "big.qvlfilelinkdata").string();
    std::ofstream(big) << R"({"FormatVer":"1.0","Data":{"data":)";
    ::truncate(big.c_str(), static_cast<off_t>(QVLSerializerFileUtils::kMaxFileBytes) + 1);
    Ref<IStringFactory> strings;
    StringFactory::CreateInterface(strings.OutParam());
    for (const std::string& path : {fifo, std::string("/dev/zero"), big}) {
        SCOPED_TRACE(path);
        Ref<IObject> back;
        int result = 0;
        EXPECT_TRUE(qvltest::ReturnsWithoutAReader(path, [&] {
            result =
                QVLSerializerFileUtils::LoadFromFile(NewDeserializer(), strings.Get(), path.c_str(), back.OutParam());
        }));
        EXPECT_EQ(result, -9);
        EXPECT_FALSE(back);
    }
}
