// Long documents and objects that misuse arrays: the text stays what one
// deflate of the whole Data text gives, written on the caller's thread alone,
// and the document stays well formed.
#include "CodecTestSupport.h"

#include <qvl/utils/TextEncoding.h>

#include <rapidjson/document.h>
#include <zlib.h>

#include <dirent.h>

#include <functional>

using namespace codectest;

namespace {

// An object whose members are whatever the test writes.
class CScripted : public ITestState, public ISerializable, public ObjectImpl {
public:
    // The script runs inside Serialize with the serializer of the enclosing document, and its
    // return value becomes the object's own result. That lets a test act, or fail, in the middle
    // of a nested object.
    explicit CScripted(std::function<int(ISerializer*)> script) : m_script(std::move(script)) {}
    QVL_IMPLEMENT_OBJECT(CScripted)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(
            id, out,
            {QueryPart<ISerializable>(ISerializable::IID(), this), QueryPart<ITestState>(IObject::IID(), this),
             QueryPart<ITestState>(IObjectBase::IID(), this)});
    }
    int GetFormatId(IString** out) override
    {
        *out = String::Create("com.velquor.test.CScripted/1.0");
        return 0;
    }
    int Serialize(ISerializer* s) override { return m_script(s); }

private:
    std::function<int(ISerializer*)> m_script;
};

class LargeDocument : public Codec {
protected:
    // `count` states of about 2 kB of text each, every tenth with a child.
    static void WriteStates(ISerializer* s, int count)
    {
        // A failed ASSERT returns from this helper only, so the calling test goes on with whatever
        // was written up to then.
        ASSERT_EQ(s->BeginArray("layers"), 0);
        for (int i = 0; i < count; ++i) {
            Ref<CTestState> state(new CTestState);
            state->index = i;
            // Sevenths rarely have a short decimal form: 1 / 7.0 needs many digits, which makes
            // the number text long and varied.
            state->zoom = i / 7.0;
            // The title mixes a two-byte UTF-8 character with quotes that must be escaped, so the
            // text's length differs from the count of its characters.
            state->title = "layer " + std::to_string(i) + " \xC2\xB5 \"q\"";
            state->visible = i % 3 == 0;
            // The numbering runs on from state to state, so the lists differ: state 2 at p = 5
            // gives 205 * 0.0137 - 5 = -2.1915.
            for (int p = 0; p < 100; ++p)
                state->points.push_back((i * 100 + p) * 0.0137 - 5);
            if (i % 10 == 0) {
                state->child = new CTestState;
                state->child->title = "child";
            }
            ASSERT_EQ(s->WriteObjectElement(static_cast<ITestState*>(state.Get())), 0);
        }
        ASSERT_EQ(s->EndArray(), 0);
        // A named member is accepted only outside an array, so this also shows that EndArray
        // brought the writer back to the object.
        ASSERT_EQ(s->WriteString("after", "the array"), 0);
    }
    // The document's members, parsed.
    static rapidjson::Document Parse(const std::string& text)
    {
        rapidjson::Document document;
        document.Parse(text.c_str(), text.size());
        EXPECT_FALSE(document.HasParseError()) << text.substr(0, 200);
        return document;
    }
    // The plain document's Data text: what follows its head, without the
    // envelope's closing brace.
    static std::string PlainData(const std::string& text)
    {
        // Suits only documents begun without compression or encryption, as a flag in the head
        // would move Data. For {"FormatVer":"1.0","Data":{"a":1}} the head and the last brace are
        // taken off and {"a":1} remains. The head check does not stop the function, so the text
        // must be at least as long as the head.
        const std::string head = R"({"FormatVer":"1.0","Data":)";
        EXPECT_EQ(text.compare(0, head.size(), head), 0) << text.substr(0, 100);
        return text.substr(head.size(), text.size() - head.size() - 1);
    }
    static std::string Deflated(const std::string& text)
    {
        // compressBound gives the largest size the result can have. compress then replaces length
        // with the size actually used, and the resize drops the rest. The call works at zlib's
        // default level in one pass, so equal bytes mean that the serializer's stream matches that
        // exactly.
        uLongf length = compressBound(text.size());
        std::string packed(length, '\0');
        EXPECT_EQ(compress(reinterpret_cast<Bytef*>(&packed[0]), &length, reinterpret_cast<const Bytef*>(text.data()),
                           text.size()),
                  Z_OK);
        packed.resize(length);
        return packed;
    }
};

TEST_F(LargeDocument, CompressedDataIsOneDeflateOfThePlainDataWhateverItsLength)
{
    // From a few states, which never reach the deflater's first piece, to
    // several megabytes, which reach it many times.
    for (int count : {1, 50, 130, 700, 3000}) {
        SCOPED_TRACE(count);
        Ref<ISerializer> plain = NewSerializer(false);
        Begin(plain);
        WriteStates(plain, count);
        // The same states go to a plain and to a compressed serializer, and the plain one's Data
        // text is the reference for both the deflated bytes and the size.
        const std::string data = PlainData(Finish(plain));

        Ref<ISerializer> packed = NewSerializer(true);
        Begin(packed);
        WriteStates(packed, count);
        const std::string text = Finish(packed);

        rapidjson::Document document = Parse(text);
        ASSERT_TRUE(document.IsObject());
        ASSERT_TRUE(document.HasMember("Data") && document["Data"].IsString());
        // Size is the length of the text before deflating, not that of the packed bytes or of
        // their base64 form.
        EXPECT_EQ(document["Size"].GetUint(), data.size());
        const std::string bytes = Base64Decode(document["Data"].GetString());
        // Comparing inside EXPECT_TRUE prints only the message on a mismatch, where EXPECT_EQ
        // would print both binary strings in full.
        EXPECT_TRUE(bytes == Deflated(data)) << "deflated bytes differ from one compress() of the whole Data text";
        // Comparing the whole text also fixes the order of the members and shows that no others
        // are present.
        EXPECT_EQ(text, R"({"FormatVer":"1.0","Compressed":true,"Data":")" + Base64Encode(Deflated(data)) +
                            R"(","Size":)" + std::to_string(data.size()) + "}");
    }
}

namespace {

// The threads of this process.
int ThreadCount()
{
    // Linux keeps one entry per thread in this folder, named by its number, so skipping names that
    // begin with a dot leaves out just "." and "..". The count stays 0 when the folder cannot be
    // opened.
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

}  // namespace

// The serializer starts no thread of its own: a long compressed document is
// written and deflated on the thread that writes it.
TEST_F(LargeDocument, ALongCompressedDocumentIsWrittenOnTheCallersThreadAlone)
{
    // Counted before the serializer exists, so a thread started by its creation or by Begin would
    // show in the later count as well.
    const int before = ThreadCount();
    Ref<ISerializer> packed = NewSerializer(true);
    Begin(packed);
    int during = 0;
    // The lambda holds references to the test's locals, which is sound because it runs within the
    // WriteObject call below. It counts while the object is still open, after over a megabyte of
    // text and before Finish could end a helper thread.
    Ref<CScripted> watched(new CScripted([&](ISerializer* s) {
        WriteStates(s, 700);
        during = ThreadCount();
        return 0;
    }));
    ASSERT_EQ(packed->WriteObject("watched", static_cast<ITestState*>(watched.Get())), 0);
    EXPECT_FALSE(Finish(packed).empty());
    EXPECT_EQ(during, before);
}

TEST_F(LargeDocument, FlagsChangedWhileALongDocumentIsWrittenStillDecideItsData)
{
    const int count = 700;
    Ref<ISerializer> plain = NewSerializer(false);
    Begin(plain);
    WriteStates(plain, count);
    const std::string data = PlainData(Finish(plain));
    const std::string packed = Base64Encode(Deflated(data));
    const std::string size = std::to_string(data.size());

    struct Case {
        const char* name;
        bool compressedAtBegin;
        bool compressedAtFinish;
        bool encryptedAtFinish;
        std::string expected;
    };
    // The head follows the flags at Begin and the Data those at Finish. The first case therefore
    // announces compression over a plain object, and the second carries packed text and a Size
    // without announcing it. With encryption the layers are deflate, base64, Blowfish as hex, then
    // base64 again, while Size remains the plain length.
    const Case cases[] = {
        {"compressed, then plain", true, false, false, R"({"FormatVer":"1.0","Compressed":true,"Data":)" + data + "}"},
        {"plain, then compressed", false, true, false,
         R"({"FormatVer":"1.0","Data":")" + packed + R"(","Size":)" + size + "}"},
        // The head was fixed at the beginning, without the encryption flag.
        {"compressed, then also encrypted", true, true, true,
         R"({"FormatVer":"1.0","Compressed":true,"Data":")" +
             Base64Encode(BlowfishEncryptToHex(Base64Encode(Deflated(data)), "stone key", ECB)) + R"(","Size":)" +
             size + "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ISerializer> s = NewSerializer(c.compressedAtBegin);
        Begin(s);
        WriteStates(s, count);
        auto flags = QueryRef<ICompessableSerializer>(s.Get());
        // The change comes after all states are written and before Finish, when a document this
        // long has already passed through the writer under the old flag.
        flags->SetCompressed(c.compressedAtFinish);
        if (c.encryptedAtFinish) {
            flags->SetEncrypted(true);
            flags->SetKey("stone key");
        }
        const std::string text = Finish(s);
        EXPECT_TRUE(text == c.expected) << text.substr(0, 200);
    }
}

TEST_F(LargeDocument, ArraysMisusedInsideAnObjectLeaveAWellFormedDocument)
{
    struct Case {
        const char* name;
        std::function<int(ISerializer*)> members;
        int expectedResult;
        const char* expectedData;
    };
    // Each object is written as the first element of "outer" and followed by the element 2 and the
    // member "next". Their places in the expected text show that the nesting was restored after
    // the object, whatever it did.
    const Case cases[] = {
        {"an array left open ends with its object",
         [](ISerializer* s) {
             s->BeginArray("open");
             s->WriteIntElement(1);
             return 0;
         },
         0, R"({"outer":[{"serid":"com.velquor.test.CScripted/1.0","open":[1]},2],"next":3})"},
        {"an array that the object did not open is not closed by it",
         [](ISerializer* s) {
             // The outer array is open at this point, yet the call is refused: an object can close
             // only arrays opened within itself.
             EXPECT_EQ(s->EndArray(), -1);
             return s->WriteInt("inside", 1);
         },
         0, R"({"outer":[{"serid":"com.velquor.test.CScripted/1.0","inside":1},2],"next":3})"},
        {"a failing object keeps what it wrote and closes",
         [](ISerializer* s) {
             // The failure is returned while "partial" is still open, so closing the object has to
             // close that array too. The element 0.5 stays in the text.
             s->BeginArray("partial");
             s->WriteDoubleElement(0.5);
             return -1;
         },
         -1, R"({"outer":[{"serid":"com.velquor.test.CScripted/1.0","partial":[0.5]},2],"next":3})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ISerializer> s = NewSerializer(false);
        Begin(s);
        ASSERT_EQ(s->BeginArray("outer"), 0);
        Ref<CScripted> object(new CScripted(c.members));
        // Refused calls print a line, which is captured and dropped here to keep it out of the
        // test's output.
        testing::internal::CaptureStdout();
        EXPECT_EQ(s->WriteObjectElement(static_cast<ITestState*>(object.Get())), c.expectedResult);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(s->WriteIntElement(2), 0) << "the outer array is still the one open";
        EXPECT_EQ(s->EndArray(), 0);
        EXPECT_EQ(s->WriteInt("next", 3), 0);
        const std::string text = Finish(s);
        EXPECT_EQ(PlainData(text), c.expectedData);
        Parse(text);
    }
}

TEST_F(LargeDocument, NothingIsWrittenAfterFinishAndFinishingAgainGivesTheSameText)
{
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        Ref<ISerializer> s = NewSerializer(compressed);
        Begin(s);
        WriteStates(s, 200);
        const std::string text = Finish(s);
        testing::internal::CaptureStdout();
        // After Finish the document is closed to further writes. The refused one leaves the
        // finished text as it was, which the second Finish confirms.
        EXPECT_EQ(s->WriteInt("late", 1), -1);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(Finish(s) == text);
        // A new document starts afresh.
        Begin(s);
        EXPECT_EQ(s->WriteInt("a", 1), 0);
        const std::string second = Finish(s);
        // The first document's states run to hundreds of kilobytes before packing, so a text under
        // 200 bytes shows that none of them were carried over.
        EXPECT_LT(second.size(), 200u);
        Parse(second);
    }
}

}  // namespace
