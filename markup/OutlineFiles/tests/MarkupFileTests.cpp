// Markup files: the exact text of a save, a load and save back byte for
// byte, the envelopes that load, and the files that must not.
#include "BoundedChild.h"
#include "MarkupWiring.h"
#include "ScratchFolder.h"
#include "ServiceTestDoubles.h"
#include "ShellAndFiles.h"

#include <2DContourLoader.h>
#include <2DContourSaver.h>
#include <MarkupDocumentCheck.h>
#include <WexalProjectLoader.h>

#include <qvl/utils/FloatNarrowing.h>
#include <qvl/utils/TextEncoding.h>
#include <vk/IMetadataContainer.h>

#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace markuptest;

namespace {

const std::string kContainer =
    R"({"serid":"com.velquor.C2dContourContainerFormat/1.0","contours":{"serid":"com.velquor.general.qvl.)"
    R"(GenericCollectionImplementationFormat/1.0","Values":[{"serid":"com.velquor.C2dContourFormat/1.0",)"
    R"("points":{"serid":"com.velquor.C2dPointFArrayFormat/1.0","points":[10,20,30.5,40]}}]}})";
const std::string kMetadata =
    R"({"serid":"com.velquor.general.qvl.GenericSimpleMapImplementationFormat/1.1","Values":[]})";

std::string MarkupText(const std::string& frames, const std::string& dataSerid = vk::outline::kDataFormat)
{
    return R"({"FormatVer":"1.0","Data":{"data":{"serid":")" + dataSerid + R"(","frames":[)" + frames +
           R"(],"userdata":[],"metadata":)" + kMetadata + "}}}";
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The text in a compressed envelope whose "Size" says `size`.
std::string CompressedEnvelope(const std::string& text, size_t size)
{
    uLongf length = compressBound(text.size());
    std::string packed(length, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &length, reinterpret_cast<const Bytef*>(text.data()), text.size());
    packed.resize(length);
    return R"({"FormatVer":"1.0","Compressed":true,"Data":")" + Base64Encode(packed) + R"(","Size":)" +
           std::to_string(size) + "}";
}

class MarkupFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WireMarkup();
        Import<C2DContourSaver>("SerializerFactory", JsonFactory());
        Import<C2DContourLoader>("SerializerFactory", JsonFactory());
        Import<C2DContourLoader>("StringFactory", svctest::Strings().Get());
    }
    int Load(const std::filesystem::path& path, Ref<vk::IContour2dData>* out)
    {
        Ref<vk::IData> data;
        const int result = Instance<C2DContourLoader>()->LoadData(path.c_str(), data.OutParam());
        *out = QueryRef<vk::IContour2dData>(data.Get());
        return result;
    }
    int Save(const std::filesystem::path& path, IObject* data)
    {
        return Instance<C2DContourSaver>()->SaveData(path.c_str(), QueryRef<vk::IData>(data).Get());
    }
    qvltest::ScratchFolder folder{"markup"};
};

TEST_F(MarkupFileTest, SaveWritesTheDocumentExactly)
{
    Ref<vk::IContour2dData> data = NewMarkup();
    Ref<vk::I2dContourContainer> c = NewContainer();
    c->Add(NewContour({10, 20, 30.5f, 40}).Get());
    data->SetContainer(3, 1, c.Get());
    ASSERT_EQ(0, Save(folder / "one.qvlmkp", data.Get()));
    EXPECT_EQ(MarkupText("3,1," + kContainer), ReadFile(folder / "one.qvlmkp"));

    ASSERT_EQ(0, Save(folder / "empty.qvlmkp", NewMarkup().Get()));
    Ref<vk::IContour2dData> empty;
    ASSERT_EQ(0, Load(folder / "empty.qvlmkp", &empty));
    Ref<vk::I2dContourContainerIterator> it;
    empty->CreateIterator(it.OutParam());
    bool end = false;
    it->IsEnd(&end);
    EXPECT_TRUE(end);
}

TEST_F(MarkupFileTest, LoadsAndSavesBackByteForByte)
{
    const std::string text = MarkupText("0,0," + kContainer + ",12,-1," + kContainer);
    WriteFile(folder / "stone 7.qvlmkp", text);
    Ref<vk::IContour2dData> data;
    ASSERT_EQ(0, Load(folder / "stone 7.qvlmkp", &data));
    Ref<IString> name, file;
    data->GetName(name.OutParam());
    data->GetFileName(file.OutParam());
    EXPECT_STREQ("stone 7.qvlmkp", name->GetString());
    EXPECT_EQ((folder / "stone 7.qvlmkp").string(), file->GetString());
    bool modified = true;
    QueryRef<IModifiable>(data.Get())->IsModified(&modified);
    EXPECT_FALSE(modified);
    ASSERT_EQ(0, Save(folder / "again.qvlmkp", data.Get()));
    EXPECT_EQ(text, ReadFile(folder / "again.qvlmkp"));
}

TEST_F(MarkupFileTest, AMarkupWithoutMetadataLoadsWithAnEmptyMapAfterTheReadersCheckLine)
{
    // The member is read like any other; the reader says that it is absent.
    const std::string text = R"({"FormatVer":"1.0","Data":{"data":{"serid":"com.velquor.vk.COutlineDataFormat/1.0",)"
                             R"("frames":[0,0,)" +
                             kContainer + "]}}}";
    WriteFile(folder / "old.qvlmkp", text);
    Ref<vk::IContour2dData> data;
    testing::internal::CaptureStdout();
    const int result = Load(folder / "old.qvlmkp", &data);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(0, result) << out;
    EXPECT_EQ(1, std::count(out.begin(), out.end(), '\n')) << out;
    EXPECT_EQ(0u, out.rfind("QVL_", 0)) << out;
    Ref<ISimpleMap> metadata;
    QueryRef<vk::IMetadataContainer>(data.Get())->GetMetadata(metadata.OutParam());
    ASSERT_TRUE(metadata);
    Ref<ISimpleMapIterator> entries;
    metadata->GetIterator(entries.OutParam());
    bool end = false;
    entries->IsEnd(&end);
    EXPECT_TRUE(end);
}

TEST_F(MarkupFileTest, CoordinatesComeBack)
{
    Ref<vk::IContour2dData> data = NewMarkup();
    Ref<vk::I2dContourContainer> c = NewContainer();
    c->Add(NewContour({1234.5678f, 0}).Get());
    data->SetContainer(0, 0, c.Get());
    ASSERT_EQ(0, Save(folder / "six.qvlmkp", data.Get()));
    Ref<vk::IContour2dData> read;
    ASSERT_EQ(0, Load(folder / "six.qvlmkp", &read));
    Ref<vk::I2dContourContainer> container;
    read->GetContainer(0, 0, container.OutParam());
    // The codec writes "%g" unless its six digits lose the value: a point
    // comes back where it was saved, not moved to 1234.57.
    EXPECT_EQ(1234.5678f, PointsOf(container->GetContour(0).Get())[0]);
}

TEST_F(MarkupFileTest, CompressedEnvelopeLoads)
{
    Ref<vk::IContour2dData> data = NewMarkup();
    Ref<vk::I2dContourContainer> c = NewContainer();
    c->Add(NewContour({5, 6}).Get());
    data->SetContainer(2, 0, c.Get());
    Ref<ISerializer> serializer;
    Instance<CJSONSerializerFactory>()->CreateSerializer(serializer.OutParam());
    QueryRef<ICompessableSerializer>(serializer.Get())->SetCompressed(true);
    Ref<IStringSerializer> document = QueryRef<IStringSerializer>(serializer.Get());
    document->BeginDocument();
    serializer->WriteObject("data", data.Get());
    document->Finish();
    Ref<IString> text;
    document->GetString(text.OutParam());
    ASSERT_NE(std::string::npos, std::string(text->GetString()).find("\"Compressed\":true"));
    WriteFile(folder / "packed.qvlmkp", text->GetString());
    Ref<vk::IContour2dData> read;
    ASSERT_EQ(0, Load(folder / "packed.qvlmkp", &read));
    Ref<vk::I2dContourContainer> container;
    EXPECT_EQ(102, read->GetContainer(2, 0, container.OutParam()));
}

// Each file must fail without building anything it names.
TEST_F(MarkupFileTest, FilesThatMustNotLoad)
{
    const std::string foreign = R"({"serid":"com.velquor.vk.CCaseFileFormat/1.0"})";
    // What the serializer's reader refuses answers its failure (-1); a
    // document without a markup data item under "data", -4.
    struct Case {
        const char* what;
        std::string text;
        int result;
    };
    const Case cases[] = {
        {"no JSON", "not a markup", -1},
        {"no document in the envelope", R"({"FormatVer":"1.0","Other":{}})", -1},
        {"another envelope version", R"({"FormatVer":"2.0","Data":{"data":{}}})", -1},
        {"no data member", R"({"FormatVer":"1.0","Data":{"other":1}})", -4},
        {"another data item", MarkupText("", "com.velquor.general.qvl.GenericCollectionImplementationFormat/1.0"), -4},
        {"a foreign class inside", MarkupText("0,0," + foreign), -4},
        {"a foreign class in a collection",
         MarkupText(
             R"(0,0,{"serid":"com.velquor.C2dContourContainerFormat/1.0","contours":{"serid":"com.velquor.general.qvl.GenericCollectionImplementationFormat/1.0","Values":[)" +
             foreign + "]}}"),
         -4},
        {"an element that is no container", MarkupText("0,0," + kMetadata), -4},
        {"encrypted", R"({"FormatVer":"1.0","Encrypted":true,"Data":"AAAA"})", -1},
        {"a damaged compressed document", R"({"FormatVer":"1.0","Compressed":true,"Size":10,"Data":"AAAA"})", -1},
    };
    for (const Case& c : cases) {
        WriteFile(folder / "bad.qvlmkp", c.text);
        Ref<vk::IContour2dData> data;
        EXPECT_EQ(c.result, Load(folder / "bad.qvlmkp", &data)) << c.what;
        EXPECT_FALSE(data) << c.what;
    }
    // A file that cannot be read at all says why, as the user's box does.
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger());
    Import<C2DContourLoader>("Logger", logger.Get());
    std::filesystem::create_directory(folder / "folder.qvlmkp");
    const struct {
        const char* name;
        std::string told;
    } unread[] = {
        {"missing.qvlmkp", std::string("cannot be read: ") + std::strerror(ENOENT) + "."},
        {"folder.qvlmkp", "is not a regular file."},
    };
    for (const auto& c : unread) {
        logger->entries.clear();
        Ref<vk::IContour2dData> data;
        EXPECT_EQ(-9, Load(folder / c.name, &data)) << c.name;
        ASSERT_EQ(logger->entries.size(), 1u) << c.name;
        EXPECT_EQ(logger->entries[0].level, qvl::LOG_ERROR);
        EXPECT_EQ(logger->entries[0].message, "The markup file \"" + (folder / c.name).string() + "\" " + c.told);
    }
}

// The text of a double that reads back as exactly that double.
std::string Text(double value)
{
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A point's coordinate at the edges of what a float holds, read from a file
// through the real loader: a number whose nearest float is a finite one
// loads as that float (a zero as 0, whatever its exponent), and a markup
// saved with it loads again with the same float; one whose nearest float is
// an infinity is refused, and the log (and so the user's box) says which
// number it was. Numbers that the codec's reader itself refuses, or takes for
// no number, are refused with theirs.
TEST_F(MarkupFileTest, CoordinatesAtTheEdgesOfAFloatLoadAndSaveAgainAndThoseBeyondAreRefusedWithTheirReason)
{
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger());
    Import<C2DContourLoader>("Logger", logger.Get());
    Import<C2DContourSaver>("Logger", logger.Get());
    auto file = [](const std::string& number) {
        return MarkupText(
            R"(0,0,{"serid":"com.velquor.C2dContourContainerFormat/1.0","contours":{"serid":"com.velquor.general.)"
            R"(qvl.GenericCollectionImplementationFormat/1.0","Values":[{"serid":"com.velquor.C2dContourFormat/1.0",)"
            R"("points":{"serid":"com.velquor.C2dPointFArrayFormat/1.0","points":[1,2,)" +
            number + "," + number + "]}}]}}");
    };
    const double overflow = qvl::utils::kFloatOverflow;
    const struct {
        std::string number;
        float loaded;
    } held[] = {
        {"3.4028234663852886e+38", FLT_MAX},  // the largest float as the saver writes it
        {"-3.4028234663852886e+38", -FLT_MAX},
        {"3.4028235e38", FLT_MAX},                       // its shortest text as a float, past it as a double
        {Text(std::nextafter(overflow, 0.0)), FLT_MAX},  // the last double nearer to it than to infinity
        {Text(-std::nextafter(overflow, 0.0)), -FLT_MAX},
        {"-0", 0.0f},
        {"1.401298464324817e-45", FLT_TRUE_MIN},  // the smallest subnormal float
        {"1e-40", 1e-40f},
        {"1.1754942e-38", 1.1754942e-38f},
        {"1e-46", 0.0f},  // below half the smallest subnormal: zero
        {"-1e-46", -0.0f},
        {"4.9406564584124654e-324", 0.0f},  // the smallest subnormal double
        {"1e-400", 0.0f},                   // below every double: zero, as the reader rounds it
        {"0e400", 0.0f},                    // a zero whatever its exponent
        {"-0.0E+999", -0.0f},
        {"123456789012345678901234567890", 1.2345679e29f},
    };
    for (const auto& c : held) {
        SCOPED_TRACE(c.number);
        WriteFile(folder / "edge.qvlmkp", file(c.number));
        Ref<vk::IContour2dData> data;
        ASSERT_EQ(Load(folder / "edge.qvlmkp", &data), 0);
        Ref<vk::I2dContourContainer> container;
        data->GetContainer(0, 0, container.OutParam());
        std::vector<float> points = PointsOf(container->GetContour(0).Get());
        ASSERT_EQ(points.size(), 4u);
        EXPECT_EQ(points[2], c.loaded);
        EXPECT_EQ(points[3], c.loaded);
        ASSERT_EQ(Save(folder / "again.qvlmkp", data.Get()), 0);
        Ref<vk::IContour2dData> again;
        ASSERT_EQ(Load(folder / "again.qvlmkp", &again), 0) << ReadFile(folder / "again.qvlmkp");
        again->GetContainer(0, 0, container.OutParam());
        const std::vector<float> back = PointsOf(container->GetContour(0).Get());
        ASSERT_EQ(back.size(), 4u);
        // The reader takes "-0" for the integer 0: the sign of a zero does
        // not come back, every other float does, bit for bit.
        EXPECT_TRUE(c.loaded == 0 ? back[2] == 0 : SameBits(back[2], points[2])) << back[2];
    }
    EXPECT_TRUE(logger->entries.empty());

    const std::string beyond = ", beyond the coordinates that a point holds (up to about 3.40282e+38 either way).";
    const struct {
        std::string number;
        int result;
        std::string reason;
    } refused[] = {
        {"1.7976931348623157e308", -4, "a point of it lies at 1.7976931348623157e308" + beyond},
        {"-1.7976931348623157e308", -4, "a point of it lies at -1.7976931348623157e308" + beyond},
        {Text(overflow), -4, "a point of it lies at " + Text(overflow) + beyond},  // the tie rounds away
        {"340282356779733661637539395458142568448", -4,
         "a point of it lies at 340282356779733661637539395458142568448" + beyond},
        {"3.4028236e38", -4, "a point of it lies at 3.4028236e38" + beyond},
        {"1e39", -4, "a point of it lies at 1e39" + beyond},
        // No double: the codec's reader refuses the whole text.
        {"1.7976931348623159e308", -1,
         "it holds the number 1.7976931348623159e308, larger than any number that it may hold."},
        {"-1e309", -1, "it holds the number -1e309, larger than any number that it may hold."},
        {"0e400,1e400", -1, "it holds the number 1e400, larger than any number that it may hold."},
        {"1" + std::string(400, '0'), -1,
         "it holds the number " + std::string("1") + std::string(39, '0') +
             "..., larger than any number that it may hold."},
        // No numbers in JSON.
        {"NaN", -1, "it is no JSON document."},
        {"Infinity", -1, "it is no JSON document."},
        {"-Infinity", -1, "it is no JSON document."},
        {"inf", -1, "it is no JSON document."},
        // What a save of an infinite point used to write.
        {"null", -4, "a point of it has null for a coordinate, which is no number."},
        {R"("7")", -4, "a point of it has a text for a coordinate, which is no number."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.number.substr(0, 50));
        logger->entries.clear();
        const std::filesystem::path path = folder / "beyond.qvlmkp";
        WriteFile(path, file(c.number));
        Ref<vk::IContour2dData> data;
        testing::internal::CaptureStdout();
        EXPECT_EQ(Load(path, &data), c.result);
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(data);
        ASSERT_EQ(logger->entries.size(), 1u);
        EXPECT_EQ(logger->entries[0].level, qvl::LOG_ERROR);
        EXPECT_EQ(logger->entries[0].message, "The file \"" + path.string() + "\" is no markup file: " + c.reason);
    }
}

// A number is a coordinate where the reader reads one, and only there: in
// the first "points" array of a point array, whichever member comes first,
// two by two (an odd last number is not read). The check and the reader
// agree on each such file, compressed or not.
TEST_F(MarkupFileTest, ANumberIsRefusedAsACoordinateOnlyWhereTheReaderReadsOne)
{
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger());
    Import<C2DContourLoader>("Logger", logger.Get());
    const std::string array = R"("serid":"com.velquor.C2dPointFArrayFormat/1.0")";
    auto file = [](const std::string& pointArray, const std::string& extra = std::string()) {
        std::string text = MarkupText(
            R"(0,0,{"serid":"com.velquor.C2dContourContainerFormat/1.0","contours":{"serid":"com.velquor.general.)"
            R"(qvl.GenericCollectionImplementationFormat/1.0","Values":[{"serid":"com.velquor.C2dContourFormat/1.0",)"
            R"("points":{)" +
            pointArray + "}}]}}");
        if (!extra.empty())
            text.insert(text.find(R"(,"metadata")"), "," + extra);
        return text;
    };
    // The same document in a compressed envelope.
    auto compressed = [](const std::string& text) {
        const size_t data = text.find(R"("Data":)") + 7;
        const std::string document = text.substr(data, text.size() - 1 - data);
        return CompressedEnvelope(document, document.size());
    };
    const std::string reason =
        "a point of it lies at 1e39, beyond the coordinates that a point holds (up to about "
        "3.40282e+38 either way).";
    const struct {
        const char* what;
        std::string text;
        size_t points;  // loaded, or refused with the reason when 0
    } cases[] = {
        {"its class named after its points", file(R"("points":[1,2,1e39,4],)" + array), 0},
        {"in the first of two arrays", file(array + R"(,"points":[1e39,1],"points":[1,2])"), 0},
        {"in the second of two arrays", file(array + R"(,"points":[1,2],"points":[1e39,1])"), 1},
        {"the odd last number", file(array + R"(,"points":[1,2,1e39])"), 1},
        {"in an array inside the points", file(array + R"(,"points":[1,2,[1e39],4])"), 0},
        {"in an object of no class", file(array + R"(,"points":[1,2])", R"("extra":{"points":[1e39,1]})"), 1},
        {"compressed", compressed(file(array + R"(,"points":[1,2,1e39,4])")), 0},
        {"compressed, the odd last number", compressed(file(array + R"(,"points":[1,2,3,4,1e39])")), 2},
        {"compressed, zeros past the range", compressed(file(array + R"(,"points":[1,2,0e400,-0E999])")), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        logger->entries.clear();
        const std::filesystem::path path = folder / "placed.qvlmkp";
        WriteFile(path, c.text);
        Ref<vk::IContour2dData> data;
        testing::internal::CaptureStdout();
        const int result = Load(path, &data);
        const std::string printed = testing::internal::GetCapturedStdout();
        if (c.points == 0) {
            EXPECT_EQ(result, -4) << printed;
            ASSERT_EQ(logger->entries.size(), 1u) << printed;
            if (c.text.find("[1e39]") == std::string::npos)
                EXPECT_EQ(logger->entries[0].message,
                          "The file \"" + path.string() + "\" is no markup file: " + reason);
            else
                EXPECT_EQ(logger->entries[0].message, "The file \"" + path.string() +
                                                          "\" is no markup file: a point of it has an array for a "
                                                          "coordinate, which is no number.");
            continue;
        }
        ASSERT_EQ(result, 0) << printed;
        EXPECT_TRUE(logger->entries.empty());
        Ref<vk::I2dContourContainer> container;
        data->GetContainer(0, 0, container.OutParam());
        EXPECT_EQ(PointsOf(container->GetContour(0).Get()).size(), 2 * c.points);
    }
}

// Points that a computation took past what a float holds, and a value that
// JSON has no number for anywhere in the markup: the save is refused, the
// earlier file stays as it was, and the log says which point it was.
TEST_F(MarkupFileTest, AMarkupThatCannotBeReadBackIsNotSaved)
{
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger());
    Import<C2DContourSaver>("Logger", logger.Get());
    const std::filesystem::path path = folder / "kept.qvlmkp";
    ASSERT_EQ(Save(path, NewMarkup().Get()), 0);
    const std::string before = ReadFile(path);

    Ref<vk::IContour2dData> moved = NewMarkup();
    Ref<vk::I2dContourContainer> container = NewContainer();
    container->Add(NewContour({1, 2}).Get());
    container->Add(NewContour({3, 4, FLT_MAX, 5.5f}).Get());
    moved->SetContainer(2, 1, container.Get());
    const vk::PointF far{FLT_MAX, 0};
    QueryRef<vk::I2dContour1>(container->GetContour(1).Get())->Offset(&far);
    testing::internal::CaptureStdout();
    EXPECT_LT(Save(path, moved.Get()), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadFile(path), before);
    ASSERT_EQ(logger->entries.size(), 1u);
    // The point's numbers as the C locale writes them, whatever the user's.
    EXPECT_EQ(logger->entries[0].message, "Cannot write the markup file \"" + path.string() +
                                              "\": the point 1 of contour 1 in frame 2, view 1 lies at (inf, 5.5), "
                                              "where no file holds a point.");

    Ref<vk::IContour2dData> noted = NewMarkup();
    Ref<IVariant> nan;
    VariantFactory::Instance()->CreateDouble(std::numeric_limits<double>::quiet_NaN(), nan.OutParam());
    QueryRef<IUserDataContainer>(noted.Get())->SetUserData("note", nan.Get());
    testing::internal::CaptureStdout();
    EXPECT_LT(Save(path, noted.Get()), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("the member \"value\" holds nan, for which JSON has no number"), std::string::npos)
        << printed;
    EXPECT_EQ(ReadFile(path), before);
}

// Another plug-in's data item with a deserializer of its own: the kind of
// class that a file could otherwise make the program build.
class CForeignItems : public IDeserializable, public ObjectImpl {
public:
    static constexpr const char* kFormat = "com.example.ForeignItemFormat/1.0";
    QVL_IMPLEMENT_OBJECT(CForeignItems)
    int QueryInterface(const char* id, void** out) override
    {
        return QueryFromTable(
            id, out,
            {QueryPart<IDeserializable>(IDeserializable::IID(), this), QueryPart<IDeserializable>(IObject::IID(), this),
             QueryPart<IDeserializable>(IObjectBase::IID(), this)});
    }
    int GetFormatId(IString** out) override { return svctest::Strings()->CreateString(kFormat, out); }
    int Deserialize(IDeserializer*, IObject** out) override
    {
        ++built;
        Ref<datatest::CTestData> item(new datatest::CTestData("foreign"));
        *out = Ref<IObject>(static_cast<IObject*>(item->Data())).Detach();
        return 0;
    }
    int built = 0;
};

// A markup file reaches the markup classes and plain values only: a data
// item of another class that the program could build is refused before
// anything in the file is built.
TEST_F(MarkupFileTest, AFileCannotMakeTheProgramBuildAnotherClass)
{
    Ref<CForeignItems> foreign(new CForeignItems());
    Ref<ICollection> exports = CDeserializableCollection::GetImportCollection("Deserializers");
    ASSERT_TRUE(exports);
    Ref<IObject> proxy =
        qvltest::ProxyOf(static_cast<IDeserializable*>(foreign.Get()), {{"serid", CForeignItems::kFormat}});
    exports->Add(proxy.Get());
    WriteFile(folder / "foreign.qvlmkp",
              std::string(R"({"FormatVer":"1.0","Data":{"data":{"serid":")") + CForeignItems::kFormat + R"("}}})");
    Ref<vk::IData> data;
    EXPECT_EQ(-4, Instance<C2DContourLoader>()->LoadData((folder / "foreign.qvlmkp").c_str(), data.OutParam()));
    EXPECT_FALSE(data);
    EXPECT_EQ(0, foreign->built);
    exports->Remove(proxy.Get());
}

TEST_F(MarkupFileTest, FailedSaveKeepsTheEarlierFile)
{
    Ref<vk::IContour2dData> data = NewMarkup();
    const std::filesystem::path path = folder / "kept.qvlmkp";
    ASSERT_EQ(0, Save(path, data.Get()));
    const std::string before = ReadFile(path);
    ::chmod(path.c_str(), 0640);
    // A container that cannot write itself: the object is no serialisable one.
    Ref<datatest::CTestData> unwritable(new datatest::CTestData("plain"));
    EXPECT_LT(Instance<C2DContourSaver>()->SaveData(path.c_str(), unwritable.Get()), 0);
    EXPECT_EQ(before, ReadFile(path));
    // A folder that cannot be written: the save fails and says so.
    std::filesystem::permissions(folder.Path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const int result = Save(path, data.Get());
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
    if (::geteuid() != 0) {
        EXPECT_EQ(-9, result);
    }
    EXPECT_EQ(before, ReadFile(path));
    ASSERT_EQ(0, Save(path, data.Get()));
    struct stat info {};
    ::stat(path.c_str(), &info);
    EXPECT_EQ(0640u, info.st_mode & 07777) << "a replaced file keeps its permissions";
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(folder.Path()), {}))
        << "no temporary file stays behind";
}

// Files made to ask for far more memory than their size: each loads or is
// refused in a child process that may not pass the program's memory limit,
// and holds well below it.
TEST_F(MarkupFileTest, HostileFilesStayWithinMemory)
{
    Import<CWexalProjectLoader>("Contour2dDataFactory", static_cast<IQVLPlugin*>(Factory()));
    Import<CWexalProjectLoader>("StringFactory", svctest::Strings().Get());
    struct Case {
        const char* kind;
        const char* name;
        bool loads;
        long maxKiB;
    };
    const Case cases[] = {
        {"bomb", "bomb.qvlmkp", false, 64 << 10},      {"zeros", "zeros.qvlmkp", false, 256 << 10},
        {"frames", "frames.qvlmkp", false, 256 << 10}, {"frames", "frames.qvlmkp", false, 256 << 10},
        {"contours", "contours.xml", true, 768 << 10}, {"empty", "empty.xml", false, 768 << 10},
    };
    for (const Case& c : cases) {
        const std::string path = (folder / c.name).string();
        const qvltest::CommandResult made =
            qvltest::RunCommand(std::string("python3 '") + HOSTILE_MARKUP_SCRIPT + "' " + c.kind + " '" + path + "'");
        ASSERT_EQ(made.exitCode, 0) << made.output;
        const qvltest::ChildOutcome outcome = qvltest::RunBounded([&] {
            Ref<vk::IData> data;
            vk::IDataLoader2* loader = std::string(c.name).find(".xml") != std::string::npos
                                           ? static_cast<vk::IDataLoader2*>(Instance<CWexalProjectLoader>().Get())
                                           : static_cast<vk::IDataLoader2*>(Instance<C2DContourLoader>().Get());
            const int result = loader->LoadData(path.c_str(), data.OutParam());
            return (result == 0 && data) == c.loads ? 0 : 1;
        });
        ASSERT_TRUE(outcome.exited) << c.kind << ": " << outcome.What();
        EXPECT_EQ(outcome.code, 0) << c.kind << (c.loads ? " must load" : " must be refused");
        if (qvltest::kMemoryIsMeasurable) {
            EXPECT_LT(outcome.peakKiB, c.maxKiB) << c.kind << ": " << outcome.What();
        }
    }
}

// The limits of a markup, each met by a document just past it, and the
// same document loading within it.
TEST(MarkupDocumentCheck, LimitsHoldWhereverTheDocumentIsKept)
{
    auto document = [](int contours, int points, int depth) {
        std::string values;
        for (int i = 0; i < contours; ++i) {
            values += std::string(i > 0 ? "," : "") + R"({"serid":"com.velquor.C2dContourFormat/1.0","points":{)" +
                      R"("serid":"com.velquor.C2dPointFArrayFormat/1.0","points":[)";
            for (int p = 0; p < points; ++p)
                values += p > 0 ? ",1" : "1";
            values += "]}}";
        }
        const std::string nested = std::string(depth, '[') + std::string(depth, ']');
        return R"({"data":{"serid":"com.velquor.vk.COutlineDataFormat/1.1","frames":[0,0,)"
               R"({"serid":"com.velquor.C2dContourContainerFormat/1.0","contours":{"serid":)"
               R"("com.velquor.general.qvl.GenericCollectionImplementationFormat/1.0","Values":[)" +
               values + "]}}],\"userdata\":[" + nested + "]}}";
    };
    auto compressed = CompressedEnvelope;
    auto plain = [](const std::string& text) { return R"({"FormatVer":"1.0","Data":)" + text + "}"; };
    MarkupLimits limits;
    limits.contours = 3;
    limits.values = 200;
    limits.depth = 12;
    // One frame and three contours cost 10 + 3 x 2, all there is room for;
    // a second frame, even with one contour, costs more.
    limits.frameBytes = 10;
    limits.contourBytes = 2;
    limits.objectBytes = 16;
    const std::string fits = document(3, 10, 4);
    limits.bytes = fits.size() + 100;
    struct Case {
        const char* what;
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {"within every limit", fits, true},
        {"within, in a plain envelope", plain(fits), true},
        {"within, compressed", compressed(fits, fits.size()), true},
        {"a contour too many", document(4, 1, 4), false},
        {"a second frame past its cost",
         [&] {
             std::string two = document(1, 1, 4);
             const std::string frame =
                 R"({"serid":"com.velquor.C2dContourContainerFormat/1.0","contours":{"serid":)"
                 R"("com.velquor.general.qvl.GenericCollectionImplementationFormat/1.0","Values":[]}})";
             two.insert(two.find("],\"userdata\""), ",1,0," + frame);
             return two;
         }(),
         false},
        {"values past the limit", document(3, 100, 4), false},
        {"nested past the limit", document(1, 1, 12), false},
        {"nested past the limit, plain envelope", plain(document(1, 1, 11)), false},
        {"larger than a markup", document(3, 10, 4) + std::string(200, ' '), false},
        {"inflating past a markup", compressed(fits + std::string(200, ' '), fits.size() + 200), false},
        {"inflating to other than its size", compressed(fits, fits.size() - 1), false},
        {"a class named by a number", R"({"data":{"serid":7}})", false},
        {"two data items", R"({"data":{"serid":"com.velquor.vk.COutlineDataFormat/1.1"},"data":{}})", false},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_EQ(MarkupDocumentCheck::NamesOnlyMarkup(c.text, limits, &reason), c.accepted) << c.what;
        EXPECT_EQ(reason.empty(), c.accepted) << c.what << ": " << reason;
    }
}

}  // namespace
