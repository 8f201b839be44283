// Images and stacks through the converters: the bit shift, the table with its
// shift, 8-bit inputs, the converters' metadata entries, events and the
// automatic contrast.
#include "RawToneWiring.h"

#include <SimpleMap.h>
#include <vk/IMetadataContainer.h>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using rawtonetest::Image16;
using rawtonetest::Make;
using rawtonetest::Samples8;

// Counts the "ParamsUpdated" events it receives.
class CEventCounter : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CEventCounter)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::INotifiable3>(qvl::INotifiable3::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObjectBase::IID(), this)});
    }
    int Notify(qvl::IObject*, const char*, const char* name, qvl::IObject*, uintptr_t) override
    {
        if (std::string(name) == "ParamsUpdated")
            ++count;
        return 0;
    }
    std::atomic<int> count{0};
};

// An 8-bit picture that carries a metadata map, as data items do.
class CTaggedImage : public qvl::IConstImage, public vk::IMetadataContainer, public qvl::ObjectImpl {
public:
    CTaggedImage() : m_map(new qvl::SimpleMap()) { m_map->SetString("Owner", "caller"); }
    QVL_IMPLEMENT_OBJECT(CTaggedImage)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IConstImage>(qvl::IConstImage::IID(), this),
                                    qvl::QueryPart<qvl::IConstImage>(qvl::IImageBase::IID(), this),
                                    qvl::QueryPart<qvl::IConstImage>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::IConstImage>(qvl::IObjectBase::IID(), this),
                                    qvl::QueryPart<vk::IMetadataContainer>(vk::IMetadataContainer::IID(), this)});
    }
    int GetWidth() override { return 2; }
    int GetHeight() override { return 1; }
    int GetFormat() override { return qvl::IF_GRAY; }
    int GetRepres() override { return qvl::IR_8U; }
    int GetOrientation() override { return qvl::IO_TOPLEFT; }
    int GetPixelSize() override { return 1; }
    int GetStride() override { return 2; }
    const void* GetData() override { return m_pixels; }
    int GetMetadata(qvl::ISimpleMap** out) override
    {
        *out = qvl::Ref<qvl::ISimpleMap>(m_map.Get()).Detach();
        return 0;
    }
    int NotifyMetadataUpdated() override { return 0; }
    int SetMetadata(qvl::ISimpleMap*) override { return -2; }
    void MetadataUpdatedEvent(qvl::INotifiable3*, uintptr_t, bool) override {}

    qvl::Ref<qvl::ISimpleMap> m_map;
    uint8_t m_pixels[2] = {7, 200};
};

std::string Entry(qvl::ISimpleMap* map, const std::string& key)
{
    qvl::Ref<qvl::IString> value;
    if (map->GetString(key.c_str(), value.OutParam()) < 0 || !value)
        return "(none)";
    return value->GetString();
}

std::vector<uint8_t> Convert(vk::IRawConverterAlgorithm* converter, const std::vector<uint16_t>& samples,
                             int format = qvl::IF_GRAY)
{
    const int channels = qvl::GetImageFormatChannelsCount(format);
    qvl::Ref<qvl::IConstImage> in = Image16(static_cast<int>(samples.size()) / channels, 1, format, samples);
    qvl::Ref<qvl::IConstImage> out;
    EXPECT_EQ(0, converter->Convert(in.Get(), out.OutParam()));
    if (!out)
        return {};
    EXPECT_EQ(qvl::IR_8U, out->GetRepres());
    EXPECT_EQ(format, out->GetFormat());
    EXPECT_EQ(in->GetWidth(), out->GetWidth());
    return Samples8(out.Get());
}

TEST(Conversion, LinearKeepsTheTopEightSignificantBits)
{
    struct Case {
        int bits;
        std::vector<uint16_t> in;
        std::vector<uint8_t> out;
    };
    const std::vector<Case> cases = {
        {12, {4095, 16, 0, 5000}, {255, 1, 0, 255}},
        {16, {65535, 256, 255, 32768}, {255, 1, 0, 128}},
        {8, {200, 300}, {200, 255}},
        // Any depth is stored: below 9 the samples are copied, far above 16
        // everything is shifted out.
        {0, {200, 300}, {200, 255}},
        {-3, {200, 300}, {200, 255}},
        {40, {65535, 300}, {0, 0}},
    };
    auto linear = Make<rawtone::CLinearRawConverterAlgorithm>();
    for (const Case& c : cases) {
        EXPECT_EQ(0, linear->SetBits(c.bits));
        int stored = 0;
        linear->GetBits(&stored);
        EXPECT_EQ(c.bits, stored);
        EXPECT_EQ(c.out, Convert(linear.Get(), c.in)) << c.bits;
    }
}

// Records the sample types of the images it is asked for.
class CRecordingImageFactory : public qvl::ImageFactory {
public:
    int CreateImage(int width, int height, int format, int repres, int orientation, qvl::IImage** out) override
    {
        kinds.push_back(repres);
        return qvl::ImageFactory::CreateImage(width, height, format, repres, orientation, out);
    }
    std::vector<int> kinds;
};

TEST(Conversion, TableThenShiftWithTheSampleAboveTheLastLevelKept)
{
    auto gamma = Make<rawtone::CGammaRawConverterAlgorithm>();
    // 12 bits: the last level is 4095; 5000 keeps its value, 312 after the
    // shift by 4, 255 in the output. Below 3% of the range is black.
    gamma->SetBits(12);
    EXPECT_EQ((std::vector<uint8_t>{255, 255, 0}), Convert(gamma.Get(), {5000, 4095, 100}));
    // The caller's factory makes the display image, then the 16-bit image
    // that the samples are mapped into before they are cut to 8 bits.
    qvl::Ref<CRecordingImageFactory> images(new CRecordingImageFactory());
    qvl::Ref<qvl::IConstImage> shown;
    ASSERT_EQ(0,
              gamma->ConvertEx(images.Get(), Image16(3, 1, qvl::IF_GRAY, {5000, 4095, 100}).Get(), shown.OutParam()));
    EXPECT_EQ((std::vector<int>{qvl::IR_8U, qvl::IR_16U}), images->kinds);
    EXPECT_EQ((std::vector<uint8_t>{255, 255, 0}), Samples8(shown.Get()));
    // A two-entry table from (0,0) to (65535,65535) with no black point maps
    // v to v: the output is v >> 8.
    gamma->SetBits(16);
    gamma->SetLutSize(2);
    gamma->SetBlackPointFraction(0);
    gamma->SetGamma(1);
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 128, 255, 18}), Convert(gamma.Get(), {0, 256, 32768, 65535, 4660}));
    // Fewer than eight significant bits are shown as they are: there are no
    // low bits to drop.
    gamma->SetBits(4);
    EXPECT_EQ((std::vector<uint8_t>{15, 0}), Convert(gamma.Get(), {15, 0}));
}

TEST(Conversion, AnEightBitInputComesBackItselfWithTheConvertersEntriesInItsMetadata)
{
    const std::string root = RAWTONE_ROOT_KEY;
    auto gamma = Make<rawtone::CGammaRawConverterAlgorithm>();
    qvl::Ref<CTaggedImage> tagged(new CTaggedImage());
    qvl::Ref<qvl::IConstImage> out;
    ASSERT_EQ(0, gamma->Convert(tagged.Get(), out.OutParam()));
    EXPECT_EQ(static_cast<qvl::IConstImage*>(tagged.Get()), out.Get());
    EXPECT_EQ(std::vector<uint8_t>({7, 200}), Samples8(out.Get()));
    // The input's own map now names the converter beside what it held.
    EXPECT_EQ("Gamma/1.0", Entry(tagged->m_map.Get(), root));
    EXPECT_EQ("2", Entry(tagged->m_map.Get(), root + "\\Gamma/1.1\\Gamma"));
    EXPECT_EQ("caller", Entry(tagged->m_map.Get(), "Owner"));
    // Converting the same picture again with another converter leaves that
    // converter's description.
    auto linear = Make<rawtone::CLinearRawConverterAlgorithm>();
    qvl::Ref<qvl::IConstImage> again;
    ASSERT_EQ(0, linear->Convert(tagged.Get(), again.OutParam()));
    EXPECT_EQ("Linear/1.1", Entry(tagged->m_map.Get(), root));
    EXPECT_EQ("16", Entry(tagged->m_map.Get(), root + "\\Linear/1.1\\Bits"));
    // A sample type that is neither 8 nor 16 bits is refused.
    qvl::Ref<qvl::IImageFactory> images(new qvl::ImageFactory());
    qvl::Ref<qvl::IImage> wide;
    images->CreateImage(2, 2, qvl::IF_GRAY, qvl::IR_32A, qvl::IO_TOPLEFT, wide.OutParam());
    qvl::Ref<qvl::IConstImage> frozen, none;
    images->ToConstImage(wide.Get(), frozen.OutParam());
    EXPECT_EQ(-7, gamma->Convert(frozen.Get(), none.OutParam()));
    EXPECT_FALSE(none);
}

qvl::Ref<vk::server::IConstFramePile> Stack(const std::vector<qvl::IConstImage*>& images, qvl::ISimpleMap* metadata)
{
    qvl::Ref<vk::server::CFramePileFactory2> stacks;
    vk::server::CFramePileFactory2::GetInstance(&stacks);
    qvl::Ref<qvl::ICollection> collection(new qvl::Collection());
    for (qvl::IConstImage* image : images)
        collection->Add(image);
    qvl::Ref<vk::server::IConstFramePile> stack;
    EXPECT_EQ(0, stacks->CreateConstStackFromCollection(collection.Get(), metadata, stack.OutParam()));
    return stack;
}

TEST(Conversion, AStackGetsTheConvertersEntriesInACopyOfItsMetadata)
{
    rawtonetest::WireAll();
    qvl::Ref<qvl::ISimpleMap> metadata(new qvl::SimpleMap());
    metadata->SetString("Camera", "left and right");
    std::vector<qvl::Ref<qvl::IConstImage>> frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back(Image16(2, 1, qvl::IF_GRAY, {static_cast<uint16_t>(i * 20000), 65535}));
    // Any stack, taken through its base: only its count and its images by
    // index are read.
    qvl::Ref<vk::server::IFramePileBase> in =
        Stack({frames[0].Get(), frames[1].Get(), frames[2].Get()}, metadata.Get());

    struct Case {
        qvl::Ref<vk::IRawConverterAlgorithm> converter;
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
        // The converter entry, where it names another version than the keys.
        std::string entry = "";
    };
    const std::string root = RAWTONE_ROOT_KEY;
    const std::vector<Case> cases = {
        {Make<rawtone::CGammaRawConverterAlgorithm>().Get(),
         "Gamma/1.1",
         {{"Gamma", "2"}, {"Device", "CPU"}, {"AutoContrast", "0"}, {"Levels", "60"}, {"TargetColorSpace", "RGB"}},
         "Gamma/1.0"},
        {Make<rawtone::CLinearRawConverterAlgorithm>().Get(), "Linear/1.1", {{"Bits", "16"}}},
        {Make<rawtone::CSrgbRawConverterAlgorithm>().Get(), "sRGB/1.1", {{"Levels", "200"}, {"Gamma", "2.4"}}},
        {Make<rawtone::CGammaConstrastRawConverterAlgorithm>().Get(),
         "GammaContrast/1.1",
         {{"Contrast", "0.085"}, {"BlackPoint", "0.015"}}},
        {Make<rawtone::CGammaCurvesRawConverterAlgorithm>().Get(),
         "GammaCurves/1.1",
         {{"Shadows", "0"}, {"Levels", "100"}}},
    };
    for (const Case& c : cases) {
        qvl::Ref<vk::server::IConstFramePile1> out;
        ASSERT_EQ(0, c.converter->ConvertStack(in.Get(), out.OutParam())) << c.name;
        ASSERT_EQ(3, out->GetCount());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(qvl::IR_8U, out->GetConstImage(i)->GetRepres());
        qvl::Ref<qvl::ISimpleMap> written = rawtone::MetadataOf(out.Get());
        ASSERT_TRUE(written);
        // The converter entry names the converter and its version; the
        // gamma converter's entry keeps "Gamma/1.0" over its "Gamma/1.1" keys.
        EXPECT_EQ(c.entry.empty() ? c.name : c.entry, Entry(written.Get(), root)) << c.name;
        for (const auto& [key, value] : c.entries)
            EXPECT_EQ(value, Entry(written.Get(), root + "\\" + c.name + "\\" + key)) << c.name << " " << key;
        EXPECT_EQ("left and right", Entry(written.Get(), "Camera"));
    }
    EXPECT_EQ("(none)", Entry(metadata.Get(), root));

    auto gamma = Make<rawtone::CGammaRawConverterAlgorithm>();
    EXPECT_EQ(-4, gamma->ConvertStack(in.Get(), nullptr));
    qvl::Ref<vk::server::IConstFramePile1> empty;
    ASSERT_EQ(0, gamma->ConvertStack(Stack({}, nullptr).Get(), empty.OutParam()));
    EXPECT_EQ(0, empty->GetCount());
    // One image that cannot be converted fails the stack, and no stack is
    // handed out.
    qvl::Ref<qvl::IImageFactory> images(new qvl::ImageFactory());
    qvl::Ref<qvl::IImage> wide;
    images->CreateImage(2, 1, qvl::IF_GRAY, qvl::IR_64, qvl::IO_TOPLEFT, wide.OutParam());
    qvl::Ref<qvl::IConstImage> bad;
    images->ToConstImage(wide.Get(), bad.OutParam());
    qvl::Ref<vk::server::IConstFramePile1> failed;
    EXPECT_EQ(-7, gamma->ConvertStack(Stack({frames[0].Get(), bad.Get(), frames[1].Get()}, nullptr).Get(),
                                      failed.OutParam()));
    EXPECT_FALSE(failed);
    // The stack is converted before the caller's pointer is looked at: a
    // failing stack tells its own failure, also without a place for the result.
    EXPECT_EQ(-7, gamma->ConvertStack(Stack({frames[0].Get(), bad.Get()}, nullptr).Get(), nullptr));
}

TEST(Conversion, ParamsUpdatedFollowsEveryChangeUntilDisconnected)
{
    struct Case {
        const char* name;
        qvl::Ref<vk::IRawConverterAlgorithm1> converter;
        int eventsOfSetBits;
    };
    const std::vector<Case> cases = {
        {"Linear", Make<rawtone::CLinearRawConverterAlgorithm>().Get(), 0},
        {"Gamma", Make<rawtone::CGammaRawConverterAlgorithm>().Get(), 1},
        {"sRGB", Make<rawtone::CSrgbRawConverterAlgorithm>().Get(), 2},
        {"Gamma+Curves", Make<rawtone::CGammaCurvesRawConverterAlgorithm>().Get(), 1},
    };
    for (const Case& c : cases) {
        qvl::Ref<CEventCounter> counter(new CEventCounter());
        c.converter->ParamsUpdatedEvent(counter.Get(), 0, true);
        c.converter->SetBits(14);
        EXPECT_EQ(c.eventsOfSetBits, counter->count.load()) << c.name;
        c.converter->ParamsUpdatedEvent(counter.Get(), 0, false);
        c.converter->SetBits(12);
        EXPECT_EQ(c.eventsOfSetBits, counter->count.load()) << c.name;
        int bits = 0;
        c.converter->GetBits(&bits);
        EXPECT_EQ(12, bits);
    }
}

TEST(AutoContrast, FindsPointsPerImageAndRestoresTheManualOnes)
{
    auto gamma = Make<rawtone::CGammaRawConverterAlgorithm>();
    qvl::Ref<CEventCounter> counter(new CEventCounter());
    gamma->ParamsUpdatedEvent(counter.Get(), 0, true);
    gamma->SetBlackPoint(5);
    gamma->SetWhitePoint(0.9);
    EXPECT_EQ(0, gamma->SetAutoContrast(true));
    EXPECT_EQ(0, gamma->SetAutoContrast(true));
    EXPECT_EQ(4, counter->count.load());
    // Manual points are refused while the switch is on, silently.
    EXPECT_EQ(0, gamma->SetWhitePoint(0.8));
    EXPECT_EQ(4, counter->count.load());
    gamma->SetGamma(2.2);
    EXPECT_EQ(5, counter->count.load());

    struct Case {
        const char* name;
        uint16_t sample;
        double black, white;
    };
    // 65536 levels in 200 bins: the first 136 are 328 wide, the rest 327.
    const std::vector<Case> cases = {
        {"all black", 0, 0.01, 0.4},
        // Black is the top bin's upper edge, clamped; white its lower edge.
        {"all in the top bin", 65535, 0.7, (136 * 328 + 63 * 327) / 65536.0},
        // One middle bin: its upper edge would be black and its lower edge
        // white, which inverts the picture; the edges change places.
        {"all in bin 100", 100 * 328 + 5, 100 * 328 / 65536.0, 101 * 328 / 65536.0},
    };
    for (const Case& c : cases) {
        Convert(gamma.Get(), std::vector<uint16_t>(100, c.sample));
        double black = -1, white = -1;
        gamma->GetBlackPointFraction(&black);
        gamma->GetWhitePoint(&white);
        EXPECT_NEAR(c.black, black, 1e-12) << c.name;
        EXPECT_NEAR(c.white, white, 1e-12) << c.name;
        EXPECT_LT(black, white) << c.name;
    }
    // Within that bin brighter samples stay brighter.
    const uint16_t low = 100 * 328, high = low + 327;
    std::vector<uint16_t> crowd(100, low + 5);
    crowd[0] = low;
    crowd[1] = high;
    const std::vector<uint8_t> shown = Convert(gamma.Get(), crowd);
    EXPECT_LT(shown[0], shown[1]);

    EXPECT_EQ(0, gamma->SetAutoContrast(false));
    double black = -1, white = -1;
    gamma->GetBlackPointFraction(&black);
    gamma->GetWhitePoint(&white);
    EXPECT_EQ(0.05, black);
    EXPECT_EQ(0.9, white);
}

}  // namespace
