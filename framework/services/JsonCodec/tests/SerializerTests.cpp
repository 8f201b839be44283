// Writing documents, the factory and the deserializable collection.
#include "CodecTestSupport.h"
#include "CompactWriter.h"
#include "VersionNumber.h"

#include <qvl/PlugDLL.h>

#include <dlfcn.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

using namespace codectest;

TEST_F(Codec, EnvelopeIsCompressedByDefault)
{
    Ref<ISerializer> s;
    // Taken straight from the factory with no compression flag set, because the default itself is
    // under test. The plain serializer further down is the contrast.
    ASSERT_EQ(w->factory->CreateSerializer(s.OutParam()), 0);
    Begin(s);
    s->WriteInt("activeViewIndex", 1);
    const std::string text = Finish(s);
    // {"activeViewIndex":1} is 21 bytes.
    EXPECT_EQ(text.rfind("{\"FormatVer\":\"1.0\",\"Compressed\":true,\"Data\":\"", 0), 0u) << text;
    // The tail compared is twelve characters long, from the quote that ends the base64 text to the
    // closing brace. Size counts the text before it was packed.
    EXPECT_EQ(text.substr(text.size() - 12), "\",\"Size\":21}");

    Ref<ISerializer> plain = NewSerializer(false);
    Begin(plain);
    plain->WriteInt("activeViewIndex", 1);
    EXPECT_EQ(Finish(plain), R"({"FormatVer":"1.0","Data":{"activeViewIndex":1}})");
}

// Doubles are written as "%g" writes them, whatever the locale; a value
// whose six digits would not read back (123456.789 came back as 123457) gets
// as many more as it needs.
TEST_F(Codec, DoublesAreWrittenAsPercentGUnlessThatLosesDigits)
{
    // The values need very different numbers of digits. 1.0 / 3 takes 16 and DBL_MAX takes 17,
    // while 5e-324, the smallest subnormal, has neighbours so far away that the six digits of
    // 4.94066e-324 already read back.
    const double values[] = {3.14159265, 0.5,    2.0,      0.1,  1.0 / 3, -0.0,   1e-7, 123456.789,   DBL_MAX,
                             DBL_MIN,    5e-324, -2.5e300, 1e21, 100,     100000, 1e-4, 6.02214076e23};
    Ref<ISerializer> s = NewSerializer();
    Begin(s);
    s->BeginArray("v");
    for (double v : values)
        s->WriteDoubleElement(v);
    s->EndArray();
    const std::string text = Finish(s);
    // Six digits hold 0.5, 2, 0.1, -0, 1e-07, 1e+21, 100, 100000 and 0.0001
    // exactly: their text is "%g"'s own.
    EXPECT_NE(text.find("[3.14159265,0.5,2,0.1,0.3333333333333333,-0,1e-07,123456.789,1.7976931348623157e+308,"
                        "2.2250738585072014e-308,4.94066e-324,-2.5e+300,1e+21,100,100000,0.0001,"
                        "6.02214076e+23]"),
              std::string::npos)
        << text;

    Ref<IDeserializer> d = NewDeserializer();
    ASSERT_EQ(Load(d, text), 0);
    int count = 0;
    ASSERT_EQ(d->BeginArray("v", &count), 0);
    ASSERT_EQ(count, static_cast<int>(std::size(values)));
    for (double v : values) {
        double read = 0;
        ASSERT_EQ(d->ReadDoubleElement(&read), 0);
        // The comparison is exact, with no tolerance. Since -0.0 equals 0.0, the sign of zero is
        // covered only by the text check above.
        EXPECT_EQ(read, v);
    }
    d->EndArray();
}

// JSON has no number for an infinity or a NaN, and a null in its place
// reads back as no number: a document given one, as a member or as an
// element, plain or compressed, is not written, and its reason names the
// value. The writes before it are no help: the text that an earlier Finish
// made stays the one handed out.
TEST_F(Codec, ADocumentGivenANumberThatJsonHasNotIsNotWritten)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The reason names the member when there is one and otherwise speaks of an element. The sign
    // is kept for an infinity but not for a NaN, so -nan is reported as nan.
    const struct {
        double value;
        bool element;
        const char* reason;
    } cases[] = {
        {nan, false, "the member \"x\" holds nan, for which JSON has no number"},
        {inf, false, "the member \"x\" holds inf, for which JSON has no number"},
        {-inf, false, "the member \"x\" holds -inf, for which JSON has no number"},
        {-nan, true, "an element holds nan, for which JSON has no number"},
        {inf, true, "an element holds inf, for which JSON has no number"},
        {-inf, true, "an element holds -inf, for which JSON has no number"},
    };
    for (bool compressed : {false, true}) {
        for (const auto& c : cases) {
            Ref<ISerializer> s = NewSerializer(compressed);
            Begin(s);
            // This finished document supplies the text that the failed Finish further down hands
            // out again.
            s->WriteDouble("before", 1.5);
            Finish(s);
            Begin(s);
            s->BeginArray("v");
            // A large but finite value is accepted, so the failure comes from the one value under
            // test and not from the array around it.
            s->WriteDoubleElement(FLT_MAX);
            // The array stays open for the element cases and is closed for the member cases. A
            // member written inside an array would be refused for that reason instead, and the
            // expected message would not appear.
            if (!c.element)
                s->EndArray();
            testing::internal::CaptureStdout();
            const int written = c.element ? s->WriteDoubleElement(c.value) : s->WriteDouble("x", c.value);
            const std::string line = testing::internal::GetCapturedStdout();
            EXPECT_EQ(written, -1) << c.reason;
            // Searching backwards from position 0 can match only at the start, so this is a test
            // for a prefix.
            EXPECT_EQ(line.rfind("QVL_RETURN_FAIL_IF: [Src/RapidJSONSerializer:", 0), 0u) << line;
            EXPECT_NE(line.find(std::string("RapidJSONSerializer: ") + c.reason + "\n"), std::string::npos) << line;
            if (c.element) {
                // Later writes do not clear the failure: the document stays refused although these
                // values could be written.
                s->WriteDoubleElement(2.5);
                s->EndArray();
            }
            s->WriteInt("after", 2);
            testing::internal::CaptureStdout();
            const std::string text = Finish(s, -1);
            const std::string printed = testing::internal::GetCapturedStdout();
            EXPECT_NE(printed.find(std::string("the document is not written: ") + c.reason), std::string::npos)
                << printed;
            // The earlier document's text, which read back whole.
            Ref<IDeserializer> d = NewDeserializer();
            ASSERT_EQ(Load(d, text), 0) << text;
            double before = 0;
            EXPECT_EQ(d->ReadDouble("before", &before), 0);
            EXPECT_EQ(before, 1.5);
        }
    }
}

namespace {

// The writer's number text by its definition: "%.*g" at precision 6, 7, ...
// until the text reads back as the value.
std::string TriedPrecisions(double value)
{
    // Room enough for the longest result: a sign, 17 digits, a point and an exponent such as e-308
    // make 24 characters.
    char text[32];
    std::to_chars_result end{};
    // Seventeen significant digits identify every finite double, so the loop finds a match by its
    // last step. 123456.789 gives 123457, 123456.8 and 123456.79, none of which read back, and
    // stops at precision 9 with 123456.789.
    for (int precision = 6; precision <= 17; ++precision) {
        end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
        // Starts at 0 because from_chars leaves it untouched when the text is out of range.
        // DBL_MAX at 15 digits rounds up to 1.79769313486232e+308, which is too large; back stays
        // 0 and the next precision is tried.
        double back = 0;
        std::from_chars(text, end.ptr, back);
        if (back == value)
            break;
    }
    return std::string(text, end.ptr);
}

std::string Written(double value)
{
    char text[32];
    // FormatRoundTripDouble returns the end of what it wrote, so the string is built from two
    // pointers and needs no terminating zero.
    return std::string(text, netvole::FormatRoundTripDouble(text, value));
}

}  // namespace

// The text of every double is the first precision's from six up that reads
// back: where those that read back lie unevenly around the value (powers of
// two), widely (subnormals), at the edges of the plain form (exponents -5,
// -4, 5 and 6) and where the digits round up into another exponent, and over
// millions of random values of every kind.
TEST(DoubleText, IsTheFirstPrecisionFromSixThatReadsBack)
{
    // Some entries sit where rounding carries over: 999999.5 at six digits becomes 1e+06, which
    // does not read back, so it takes seven digits and returns to the plain form.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  DBL_MIN,
                                  DBL_MAX,
                                  DBL_TRUE_MIN,
                                  -DBL_TRUE_MIN,
                                  DBL_EPSILON,
                                  1e-5,
                                  1e-4,
                                  9.9999e-5,
                                  99999.95,
                                  999999.5,
                                  9999995,
                                  0.1,
                                  1.0 / 3,
                                  2.0 / 3,
                                  123456.789,
                                  1e15,
                                  1e16,
                                  1e17,
                                  1e21,
                                  9.5367431640625e-07,
                                  4503599627370496.5,
                                  9007199254740993.0,
                                  5e-324,
                                  1e23};
    // Runs over every power of two a double can hold, from the smallest subnormal at -1074 to
    // 1023. Each comes with both neighbours and both signs, because below a power of two the
    // spacing is half of that above it.
    for (int e = -1074; e <= 1023; ++e) {
        const double power = std::ldexp(1.0, e);
        for (double v : {power, std::nextafter(power, 0.0), std::nextafter(power, DBL_MAX)})
            values.insert(values.end(), {v, -v});
    }
    // Near 9.999995 times a power of ten, rounding to six digits may carry into the next exponent.
    // At e = 308 that product overflows to infinity, which the check below leaves out, as the text
    // form is defined here only for finite values.
    for (int e = -323; e <= 308; ++e) {
        const double ten = std::pow(10.0, e);
        for (double v : {ten, std::nextafter(ten, 0.0), std::nextafter(ten, DBL_MAX), 9.999995 * ten, 1.5 * ten})
            if (std::isfinite(v))
                values.push_back(v);
    }
    // The fixed seed makes a run repeatable, so a reported difference can be produced again with
    // the same library.
    std::mt19937_64 random(97);
    std::uniform_real_distribution<double> near(-1000, 1000);
    std::uniform_int_distribution<int> decimals(0, 8);
    std::uniform_int_distribution<long long> whole(-100000000, 100000000);
    // Random bit patterns spread evenly over the exponents and thus reach very large and very
    // small numbers. About one in 2048 is an infinity or a NaN and is skipped.
    for (int i = 0; i < 1000000; ++i) {
        std::uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v))
            values.push_back(v);
    }
    // Adds the numbers that documents commonly hold: values of ordinary size with full precision,
    // and short decimals such as 12345678 / 10^3 = 12345.678, whose text should stop after eight
    // digits.
    for (int i = 0; i < 500000; ++i) {
        values.push_back(near(random));
        values.push_back(static_cast<double>(whole(random)) / std::pow(10.0, decimals(random)));
    }
    size_t differ = 0;
    for (double v : values) {
        const std::string expected = TriedPrecisions(v), written = Written(v);
        // The counter grows only when the texts differ, as && skips it otherwise. The first ten
        // differences are printed and the rest only counted, so a broad failure does not flood the
        // log.
        if (written != expected && ++differ <= 10)
            ADD_FAILURE() << "bits " << std::hex <<
                [&] {
                    // The bit pattern is reported because the decimal text is the very thing in
                    // doubt and may not identify the value.
                    std::uint64_t bits;
                    std::memcpy(&bits, &v, sizeof bits);
                    return bits;
                }() << std::dec
                          << ": written " << written << ", expected " << expected;
    }
    EXPECT_EQ(differ, 0u) << "of " << values.size();
}

TEST_F(Codec, TextsAreEscapedOnlyWhereJsonNeedsIt)
{
    Ref<ISerializer> s = NewSerializer();
    Begin(s);
    s->WriteString("t", "line\n\"quoted\"\t/\x01\xC2\xB5\\");
    EXPECT_EQ(Finish(s), "{\"FormatVer\":\"1.0\",\"Data\":{\"t\":\"line\\n\\\"quoted\\\"\\t/\\u0001\xC2\xB5\\\\\"}}");
}

TEST_F(Codec, ObjectsCarryTheirIdentifierFirst)
{
    Ref<CTestState> state(new CTestState);
    state->index = 3;
    state->title = "t";
    // This identifier is what appears as "serid", so the expected text depends on it and not on
    // the C++ type.
    state->formatId = "com.velquor.vk.client.CViewTabState/1.0";
    Ref<ISerializer> s = NewSerializer();
    Begin(s);
    ASSERT_EQ(s->WriteObject("obj", static_cast<ITestState*>(state.Get())), 0);
    // WriteObjectData writes the same members without "serid", so a reader has to know from
    // elsewhere which deserializer to use. WriteObject puts the identifier ahead of the object's
    // own members.
    ASSERT_EQ(s->WriteObjectData("data", static_cast<ITestState*>(state.Get())), 0);
    s->WriteInt("same", 1);
    // A repeated name is not merged or refused: both members stay in the text in the order
    // written.
    s->WriteInt("same", 2);
    const std::string members = R"("index":3,"zoom":1,"title":"t","visible":false,"points":[])";
    EXPECT_EQ(Finish(s), R"({"FormatVer":"1.0","Data":{"obj":{"serid":"com.velquor.vk.client.CViewTabState/1.0",)" +
                             members + R"(},"data":{)" + members + R"(},"same":1,"same":2}})");
}

TEST_F(Codec, WriteFailuresAreReported)
{
    Ref<ISerializer> s = NewSerializer();
    Ref<IString> notSerializable = Ref<IString>::Adopt(String::Create("x"));
    Ref<CTestState> failing(new CTestState);
    failing->failSerialize = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(s->WriteInt("early", 1), -1);  // before BeginDocument
    Begin(s);
    // The codes tell the causes apart: -4 for a null object or a null name, and -1 for an object
    // that cannot be serialized or whose own Serialize fails.
    EXPECT_EQ(s->WriteObject("o", nullptr), -4);
    EXPECT_EQ(s->WriteObjectData(nullptr, static_cast<ITestState*>(failing.Get())), -4);
    EXPECT_EQ(s->WriteObject("o", notSerializable.Get()), -1);
    EXPECT_EQ(s->WriteObject("o", static_cast<ITestState*>(failing.Get())), -1);
    EXPECT_EQ(s->WriteIntElement(1), -1);  // no array open
    EXPECT_EQ(s->EndArray(), -1);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("QVL_RETURN_EPOINTER_IF_NULL: [Src/RapidJSONSerializer:"), std::string::npos) << printed;

    // Encryption without a key: -1 and no output.
    Ref<ISerializer> e = NewSerializer();
    // The flag is set before Begin but no key follows. The lack of a key is reported when Finish
    // has to encrypt.
    QueryRef<ICompessableSerializer>(e.Get())->SetEncrypted(true);
    Begin(e);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Finish(e, -1), "");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("QVL_RETURN_FAIL_IF: [Src/RapidJSONSerializer:"),
              std::string::npos);
    testing::internal::CaptureStdout();
    // A null key has a code of its own, -7, unlike the -4 of the write calls for null pointers.
    EXPECT_EQ(QueryRef<ICompessableSerializer>(e.Get())->SetKey(nullptr), -7);
    testing::internal::GetCapturedStdout();
}

// A write that the writer cannot make fails with its reason, and so does the
// document's Finish: its text would lack what the caller wrote (an array
// inside an array would be dropped and its elements land in the outer one).
TEST_F(Codec, WritesThatCannotBeMadeFailTheDocument)
{
    Ref<CTestState> zeroId(new CTestState);
    // The length is given because the literal holds a zero character, at which a plain conversion
    // would stop. The 27 characters of the name, the zero and the four of "/1.1" make 32.
    zeroId->formatId = std::string("com.velquor.test.CTestState\0/1.1", 32);
    const struct {
        const char* name;
        std::function<int(ISerializer*)> write;
        const char* reason;
    } cases[] = {
        {"array in array",
         [](ISerializer* s) {
             s->BeginArray("outer");
             // The result of the refused call is kept and returned after the calls that follow it,
             // so the check sees this failure and not the outcome of the clean-up.
             const int result = s->BeginArray("inner");
             s->WriteIntElement(1);
             s->EndArray();
             s->EndArray();
             return result;
         },
         "the member \"inner\" inside an array"},
        {"member in array",
         [](ISerializer* s) {
             s->BeginArray("a");
             const int result = s->WriteInt("x", 1);
             s->EndArray();
             return result;
         },
         "the member \"x\" inside an array"},
        {"element in object", [](ISerializer* s) { return s->WriteStringElement("e"); }, "an element outside an array"},
        {"identifier with a zero",
         [&](ISerializer* s) { return s->WriteObject("o", static_cast<ITestState*>(zeroId.Get())); },
         "holds a zero character"},
    };
    for (const auto& c : cases) {
        // Each case runs in both modes on a fresh serializer, since compressed text may leave the
        // writer before Finish and the failure must hold there as well.
        for (const bool compressed : {false, true}) {
            Ref<ISerializer> s = NewSerializer(compressed);
            Begin(s);
            s->WriteInt("before", 1);
            testing::internal::CaptureStdout();
            EXPECT_LT(c.write(s.Get()), 0) << c.name;
            // A valid write after the refused one does not rescue the document.
            s->WriteInt("after", 2);
            // The text is empty because this serializer has not finished a document before; with
            // an earlier one, that one's text would be handed out.
            EXPECT_EQ(Finish(s, -1), "") << c.name;
            const std::string printed = testing::internal::GetCapturedStdout();
            EXPECT_NE(printed.find(c.reason), std::string::npos) << c.name << ": " << printed;
            EXPECT_NE(printed.find("RapidJSONSerializer: the document is not written: "), std::string::npos)
                << c.name << ": " << printed;

            // A new document on the same serializer starts clean.
            Begin(s);
            s->WriteInt("a", 1);
            const std::string text = Finish(s);
            // Loading the next text shows that the failure was cleared by beginning again.
            EXPECT_EQ(Load(NewDeserializer(), text), 0) << c.name;
        }
    }

    // Nothing given to write (no text, no object, one that cannot be
    // serialized), or an object's own failure, fails that write alone: the
    // document keeps the rest, which callers rely on to leave out what they
    // cannot write.
    Ref<CTestState> failing(new CTestState);
    failing->failSerialize = true;
    Ref<IString> notSerializable = Ref<IString>::Adopt(String::Create("x"));
    Ref<ISerializer> s = NewSerializer();
    Begin(s);
    testing::internal::CaptureStdout();
    EXPECT_EQ(s->WriteObject("o", static_cast<ITestState*>(failing.Get())), -1);
    // A null text is refused with -4 and a reason that names the member, yet unlike the cases
    // above it does not mark the document as failed.
    EXPECT_EQ(s->WriteString("t", nullptr), -4);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("RapidJSONSerializer: no text for the member \"t\""), std::string::npos) << printed;
    // No object, or one that cannot be serialized: the write's check line alone.
    const struct {
        // The calls are stored as functions so that each runs within its own capture and its
        // output can be checked alone.
        std::function<int()> write;
        int result;
        const char* line;
    } refused[] = {
        {[&] { return s->WriteObject("none", nullptr); }, -4, "QVL_RETURN_EPOINTER_IF_NULL"},
        {[&] { return s->WriteObjectData("none", nullptr); }, -4, "QVL_RETURN_EPOINTER_IF_NULL"},
        {[&] { return s->WriteObject("x", notSerializable.Get()); }, -1, "QVL_RETURN_FAIL_IF_NULL"},
        {[&] { return s->WriteObjectData("x", notSerializable.Get()); }, -1, "QVL_RETURN_FAIL_IF_NULL"},
    };
    for (const auto& r : refused) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(r.write(), r.result) << r.line;
        const std::string line = testing::internal::GetCapturedStdout();
        EXPECT_EQ(line.rfind(std::string(r.line) + ": [Src/RapidJSONSerializer:", 0), 0u) << line;
        // Exactly one newline means that the check line is all that was printed, with no further
        // reason after it.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    }
    s->WriteInt("after", 2);
    // Finish succeeds and the last member is present, which shows that none of the refused writes
    // spoiled the document.
    EXPECT_NE(Finish(s).find("\"after\":2"), std::string::npos);
}

// A text that holds U+0000 is not handed out cut at the zero character.
TEST_F(Codec, TextsWithAZeroCharacterAreNotReadCut)
{
    Ref<IDeserializer> d = NewDeserializer();
    ASSERT_EQ(Load(d, R"({"FormatVer":"1.0","Data":{"t":"a\u0000b","fine":"ab","list":["c\u0000d"]}})"), 0);
    Ref<IString> text;
    testing::internal::CaptureStdout();
    EXPECT_EQ(d->ReadString("t", text.OutParam()), -1);
    // The failed read leaves the reference empty, so a caller gets no shortened text.
    EXPECT_FALSE(text);
    int count = 0;
    ASSERT_EQ(d->BeginArray("list", &count), 0);
    EXPECT_EQ(d->ReadStringElement(text.OutParam()), -1);
    // Closing the list returns the reader to the enclosing object, where "fine" is then found. A
    // refused text does not disturb the reads after it.
    d->EndArray();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("zero character"), std::string::npos) << printed;
    ASSERT_EQ(d->ReadString("fine", text.OutParam()), 0);
    EXPECT_STREQ(text->GetString(), "ab");
}

TEST_F(Codec, FlagsDecideTheMembersAtBeginAndTheDataAtFinish)
{
    Ref<ISerializer> s = NewSerializer(false);
    Begin(s);
    s->WriteInt("a", 1);
    // Set after Begin, so the head is already fixed without the flag, while Data is still packed
    // at Finish. Size is 7, the length of {"a":1}.
    QueryRef<ICompessableSerializer>(s.Get())->SetCompressed(true);
    const std::string text = Finish(s);
    EXPECT_EQ(text.find("Compressed"), std::string::npos);
    EXPECT_NE(text.find("\"Size\":7"), std::string::npos) << text;
    EXPECT_EQ(Load(NewDeserializer(), text), 0) << "no flag: Data is taken as it stands";
}

TEST_F(Codec, FactoryAnswersItsInterfaces)
{
    void* p = nullptr;
    EXPECT_EQ(w->factory->QueryInterface("com.velquor.general.qvl.IImportsContainer/1.0", &p), 0);
    // Each successful QueryInterface hands out a reference, and a raw pointer does not release it
    // by itself.
    static_cast<IObjectBase*>(p)->Release();
    EXPECT_EQ(w->factory->CreateSerializer(nullptr), -4);
    EXPECT_EQ(w->factory->CreateDeserializer(nullptr), -4);
    Ref<ISerializer> s;
    w->factory->CreateSerializer(s.OutParam());
    for (const char* id :
         {"com.velquor.general.qvl.IStringSerializer/1.0", "com.velquor.general.qvl.IUserDataContainer/1.0",
          "com.velquor.general.qvl.ICompessableSerializer/1.0", "com.velquor.general.qvl.IObject/1.0"}) {
        EXPECT_EQ(s->QueryInterface(id, &p), 0) << id;
        static_cast<IObjectBase*>(p)->Release();
    }
    // An unsupported identifier gives -3. Nothing is released afterwards, because no reference was
    // handed out.
    EXPECT_EQ(s->QueryInterface("com.velquor.general.qvl.IString/1.0", &p), -3);
    Ref<IDeserializer> d = NewDeserializer();
    for (const char* id :
         {"com.velquor.general.qvl.IDeserializer/1.1", "com.velquor.general.qvl.IStringDeserializer/1.0",
          "com.velquor.general.qvl.ICompessableDeserializer/1.0"}) {
        EXPECT_EQ(d->QueryInterface(id, &p), 0) << id;
        static_cast<IObjectBase*>(p)->Release();
    }
}

TEST(VersionText, ParsesTheVersionPattern)
{
    netvole::VersionNumber v;
    // The text after the hyphen up to the plus sign is the pre-release part, dots included, and
    // what follows the plus sign is the build.
    netvole::ParseVersionText("2.0.3-beta.1+exp", v);
    EXPECT_EQ(v.major, 2);
    EXPECT_EQ(v.minor, 0);
    EXPECT_EQ(v.patch, 3);
    EXPECT_EQ(v.preRelease, "beta.1");
    EXPECT_EQ(v.build, "exp");
    // The same object is parsed into again, so patch must go from 3 back to 0: parts absent from
    // the text are reset and not left over.
    netvole::ParseVersionText("1.2", v);
    EXPECT_EQ(v.minor, 2);
    EXPECT_EQ(v.patch, 0);
    // The minor number is required, a leading letter or a trailing blank is refused, and a major
    // number too large for its type counts as malformed instead of wrapping around.
    for (const char* bad : {"1", "v1.0", "1.0 ", "", "99999999999.0"})
        EXPECT_THROW(netvole::ParseVersionText(bad, v), netvole::bad_format_exception) << bad;
    // This variant answers with major 0 where the other throws, even for a number of 100000
    // digits.
    EXPECT_EQ(netvole::ParseVersionOrZero(std::string(100000, '1') + ".0").major, 0);
}

TEST_F(Codec, CollectionChoosesByExactThenMajorVersion)
{
    // Returns a bare pointer whose reference is released on return. It is used only for comparing
    // addresses, with the objects themselves kept alive by the fixture. Any failure becomes
    // nullptr.
    auto choose = [this](const char* id) -> IObject* {
        Ref<IDeserializable> found;
        if (w->collection->GetDeserializer(id, found.OutParam()) != 0)
            return nullptr;
        return found.Get();
    };
    const int requestsBefore = w->stateProxy->objectRequests;
    EXPECT_EQ(choose("com.velquor.test.CTestState/1.1"), static_cast<IDeserializable*>(w->state.Get()));
    // No exact match is needed when the major number agrees, so the same object serves 1.0 and
    // 1.1, whereas 2.0 is refused.
    EXPECT_EQ(choose("com.velquor.test.CTestState/1.0"), static_cast<IDeserializable*>(w->state.Get()));
    // Each successful lookup asked the proxy for its object once, so a lookup does not reuse the
    // object found by the one before.
    EXPECT_EQ(w->stateProxy->objectRequests, requestsBefore + 2);
    EXPECT_EQ(choose("com.velquor.test.CTestState/2.0"), nullptr);
    EXPECT_EQ(choose("com.velquor.test.Versioned/1.1"), static_cast<IDeserializable*>(w->versioned11.Get()));
    // Without an exact entry for 1.5 the choice falls back on the major number, which gives a
    // different object from the one that 1.1 selects exactly.
    EXPECT_EQ(choose("com.velquor.test.Versioned/1.5"), static_cast<IDeserializable*>(w->versioned10.Get()));
    // No minor number: major 0, as an unparsable version.
    EXPECT_EQ(choose("com.velquor.test.Zero/7"), static_cast<IDeserializable*>(w->zero.Get()));
    EXPECT_EQ(choose("com.velquor.test.Zero"), static_cast<IDeserializable*>(w->zero.Get()));
    // Read as major 0 like the identifiers above, but none of the Versioned entries has that major
    // number, so the 7 is not matched as a major version.
    EXPECT_EQ(choose("com.velquor.test.Versioned/7"), nullptr);
    EXPECT_EQ(choose("no serid"), nullptr);
    EXPECT_EQ(choose("com.velquor.test.Plain/1.0"), nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(choose("com.velquor.test.Broken/1.0"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("QVL_RETURN_FAIL_IF_FAILED: [CDeserializableCollection:"),
              std::string::npos);
    Ref<IDeserializable> unused;
    // A missing out pointer is refused with -4 even though the identifier has a match.
    EXPECT_EQ(w->collection->GetDeserializer("com.velquor.test.CTestState/1.1", nullptr), -4);

    // After the first shutdown pass nothing is found any more (in a child
    // process: the singleton serves the other tests).
    EXPECT_EXIT(
        {
            w->collection->OnShutdown();
            std::exit(choose("com.velquor.test.CTestState/1.1") == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(JsonCodecPlugin, ExportsBothObjects)
{
    // RTLD_NOW makes an unresolved symbol fail the load here and not at a later call. RTLD_LOCAL
    // keeps the plug-in's symbols from being used to resolve those of libraries loaded afterwards.
    void* library = dlopen(JSONCODEC_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // dlsym returns an untyped address, so the signature written here must agree with the exported
    // function; the compiler cannot check it.
    auto getExport = reinterpret_cast<int (*)(const char*, IObject**)>(dlsym(library, "GetExport"));
    ASSERT_NE(getExport, nullptr);
    Ref<IObject> factory, collection;
    ASSERT_EQ(getExport("com.velquor.general.serializers.jsonserializer/1.1", factory.OutParam()), 0);
    ASSERT_EQ(
        getExport("com.velquor.general.qvl.GenericDeserializableCollectionImplementation/1.0", collection.OutParam()),
        0);
    // The exports arrive as plain IObject references, and the queries show that each object offers
    // the interfaces its users ask for.
    EXPECT_TRUE(QueryRef<ISerializerFactory>(factory.Get()));
    EXPECT_TRUE(QueryRef<IDeserializableCollection>(collection.Get()));
    EXPECT_TRUE(QueryRef<IImportsContainer>(collection.Get()));
    // Both objects are released while the library is still loaded, since their code lives in it.
    factory.Reset();
    collection.Reset();
}
