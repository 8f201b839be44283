// Envelopes exchanged with an independent implementation (python3's json,
// zlib and base64 with pycryptodome's Blowfish), byte for byte where the
// format is fixed.
#include "CodecTestSupport.h"
#include "ReferenceProgram.h"

#include <qvl/utils/QVLSerializerUtils.h>

#include <cstdlib>

using namespace codectest;
using sdktest::Hex;

namespace {

// The arguments go into one command line split by spaces, so a key holding spaces and bytes
// outside ASCII has to be passed as hex. QVL_TEST_DATA must be set, since a std::string cannot be
// built from a null pointer.
std::string Reference(const std::string& arguments, const std::string& input)
{
    const std::string command =
        "/usr/bin/python3 " + std::string(std::getenv("QVL_TEST_DATA")) + "/envelope_reference.py " + arguments;
    return sdktest::RunWithInput(command, input, "reference failed: " + arguments);
}

struct Flags {
    bool compressed, encrypted;
};
const Flags kAllFlags[] = {{false, false}, {true, false}, {false, true}, {true, true}};
// Longer than the 56 bytes the cipher uses, with bytes outside ASCII.
const std::string kKey = "k\xC3\xA9y of the station, long enough to pass the 56 bytes of Blowfish";

}  // namespace

TEST_F(Codec, OurEnvelopesAreReadAndRemadeByTheReference)
{
    for (const Flags& f : kAllFlags) {
        Ref<ISerializer> s = NewSerializer(f.compressed);
        auto options = QueryRef<ICompessableSerializer>(s.Get());
        // The key is set in all four rounds, so the plain envelope is also written with a key
        // present.
        options->SetEncrypted(f.encrypted);
        options->SetKey(kKey.c_str());
        Begin(s);
        s->WriteString("title", "Stone \"7\"\n5 \xC2\xB5m");
        s->WriteInt("index", -12);
        s->BeginArray("points");
        // 2.0 / 3 has no exact short decimal, so the text must carry enough digits for the exact
        // comparison at the end to hold.
        for (double v : {0.1, 1e-7, 12345.678, 1e300, 2.0 / 3})
            s->WriteDoubleElement(v);
        s->EndArray();
        const std::string ours = Finish(s);

        const std::string data = Reference("decode " + Hex(kKey), ours);
        // Encoding the decoded data again must give our bytes back. The flags go as two digits,
        // compressed first: "1 0" is compressed but not encrypted. The plain envelope is only
        // decoded.
        if (f.compressed || f.encrypted) {
            const std::string flags = std::string(f.compressed ? "1" : "0") + " " + (f.encrypted ? "1" : "0");
            EXPECT_EQ(Reference("encode " + flags + " " + Hex(kKey), data), ours)
                << "compressed " << f.compressed << " encrypted " << f.encrypted;
        }
        // The reference parsed our numbers to the same doubles (its own
        // text of them is read back here).
        Ref<IDeserializer> d = NewDeserializer();
        // This deserializer gets no key, because the decoded data is loaded as plain text.
        ASSERT_EQ(Load(d, data), 0) << data;
        int count = 0;
        ASSERT_EQ(d->BeginArray("points", &count), 0);
        std::vector<double> points(count);
        for (double& p : points)
            d->ReadDoubleElement(&p);
        EXPECT_EQ(points, (std::vector<double>{0.1, 1e-7, 12345.678, 1e300, 2.0 / 3}));
    }
}

TEST_F(Codec, ReferenceEnvelopesAreRead)
{
    const std::string data = R"({"obj":{"serid":"com.velquor.test.CTestState/1.1","index":7,"zoom":0.1,)"
                             R"("title":"5 \u00b5m \"x\"","visible":true,"points":[1e-07,2.5,1e+300]}})";
    for (const Flags& f : kAllFlags) {
        const std::string flags = std::string(f.compressed ? "1" : "0") + " " + (f.encrypted ? "1" : "0");
        const std::string envelope = Reference("encode " + flags + " " + Hex(kKey), data);
        Ref<IDeserializer> d = NewDeserializer();
        // Only the key is handed over; whether the text is compressed or encrypted must be learnt
        // from the envelope itself.
        QueryRef<ICompessableDeserializer>(d.Get())->SetKey(kKey.c_str());
        Ref<IString> text = Ref<IString>::Adopt(String::Create(envelope));
        Ref<IObject> object;
        ASSERT_EQ(QVLSerializerUtils::DeserializeFromString(text.Get(), d.Get(), object.OutParam()), 0) << envelope;
        // The Ref made by QueryRef ends with this statement, so `object` must outlive `state`. A
        // null query result stays null through the cast and stops at the assertion.
        CTestState* state = static_cast<CTestState*>(QueryRef<ITestState>(object.Get()).Get());
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->index, 7);
        EXPECT_EQ(state->zoom, 0.1);
        EXPECT_EQ(state->title, "5 \xC2\xB5m \"x\"");
        EXPECT_TRUE(state->visible);
        EXPECT_EQ(state->points, (std::vector<double>{1e-7, 2.5, 1e300}));
    }
}
