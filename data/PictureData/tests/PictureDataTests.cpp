/*
 * Checks picture loaders, savers, factories and data items together, over real files in a scratch
 * folder and over images made in memory. Files are written and read back through the cvref
 * helpers, so the pixels a loader or saver yields are compared with a second reading of the same
 * file. Loaders, savers and factories are singletons that outlast a single test, so tests that
 * swap their imports put them back or release them at the end. Small doubles stand in for
 * converters, event receivers and an older set of image utilities, and they record what the items
 * did with them.
 */
#include "BasicImage.h"
#include "BasicImageFactory.h"
#include "BasicRAWImageFactory.h"
#include "BasicRAWStereoImageFactory.h"
#include "FramePileFactory2.h"
#include "BasicRAWImage.h"
#include "BasicStereoImageFactory.h"
#include "Bit16ImageSaver.h"
#include "ImageLoader.h"
#include "ImageSaver.h"
#include "PictureLoadersWiring.h"
#include "RAWStereoImage.h"
#include "StereoImage.h"
#include "StereoImage16BitSaver.h"
#include "StereoImageLoader.h"

#include <Collection.h>
#include <CvReference.h>
#include <ImageFactory.h>
#include <JSONSerializerFactory.h>
#include <PictureKit.h>
#include <PictureKitWiring.h>
#include <ScratchFolder.h>
#include <ServiceTestDoubles.h>
#include <ShellAndFiles.h>
#include <SimpleMapFactory.h>
#include <String.h>

#include <FixedProxy.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

using qvl::Ref;

namespace {

using testing_support::FixedProxy;
using testing_support::ProxyOf;

using qvltest::Env;

// The folder, the sample picture and the wiring of the loaders and savers are made once for the
// whole suite. Tests therefore share one folder and use file names of their own for what they
// write, and picture.png has to stay as it was written, since many of them load it.
class PictureDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Made before anything else, because the sample picture is encoded into this folder and
        // the tests build their paths from s_folder.
        s_scratch = std::make_unique<qvltest::ScratchFolder>("picturedata-files");
        s_folder = s_scratch->String();
        // The width is odd on purpose for rows: 7 pixels of 3 bytes are 21 bytes, no multiple of
        // 4, so a mistake with row padding moves the pixels of the later rows.
        s_truth.width = 7;
        s_truth.height = 3;
        s_truth.channels = 3;
        s_truth.sampleBytes = 1;
        // The 63 bytes run 5, 16, 27 and so on and wrap at 256: the last is 62 * 11 + 5 = 687,
        // stored as 175. As 11 is odd, no two of the 63 are equal, so a swapped channel, row or
        // column shows in a comparison.
        for (int i = 0; i < 7 * 3 * 3; ++i)
            s_truth.bytes.push_back(uint8_t(i * 11 + 5));
        ASSERT_TRUE(cvref::Encode(s_truth, s_folder + "/picture.png"));

        Ref<PictureKit::CPictureKit> kit;
        picturedatatest::WirePictureLoaders(&kit);
        // A fatal assertion in the wiring function returns from that function alone. Without this
        // check the code below would go on with a kit that may not have been filled in.
        if (HasFatalFailure())
            return;
        Ref<vk::CImageSaver> saver;
        vk::CImageSaver::GetInstance(&saver);
        // The savers are separate singletons with imports of their own, so each is given the same
        // image utilities here. The cast picks one interface of the kit, since the proxy takes a
        // single object pointer.
        saver->SetImport("ImageUtils", ProxyOf(static_cast<PictureKit::IPictureKit3*>(kit.Get())).Get());
        Ref<vk::C16bitImageSaver> saver16;
        vk::C16bitImageSaver::GetInstance(&saver16);
        saver16->SetImport("ImageUtils", ProxyOf(static_cast<PictureKit::IPictureKit3*>(kit.Get())).Get());
        Ref<vk::CStereoImage16BitSaver> stereo16;
        vk::CStereoImage16BitSaver::GetInstance(&stereo16);
        stereo16->SetImport("ImageUtils", ProxyOf(static_cast<PictureKit::IPictureKit3*>(kit.Get())).Get());
    }

    static void TearDownTestSuite() { s_scratch.reset(); }

    static std::unique_ptr<qvltest::ScratchFolder> s_scratch;
    static std::string s_folder;
    // Pixels in OpenCV's layout: top row first, blue before red. Tests that look at an image's own
    // buffer have to allow for both differences.
    static cvref::Raw s_truth;
};
std::unique_ptr<qvltest::ScratchFolder> PictureDataTest::s_scratch;
std::string PictureDataTest::s_folder;
cvref::Raw PictureDataTest::s_truth;

// Follows one file through the loader: the item is named by the last path element, keeps the whole
// path as its file name, and holds RGB rows that start at the bottom of the picture.
TEST_F(PictureDataTest, LoadsAPictureAsAnImageItemWithBottomUpRgbRows)
{
    Ref<vk::CImageLoader> loader;
    vk::CImageLoader::GetInstance(&loader);
    const std::string path = s_folder + "/picture.png";
    Ref<vk::IData> data;
    ASSERT_EQ(0, loader->LoadData(path.c_str(), data.OutParam()));
    Ref<qvl::IString> name, file;
    data->GetName(name.OutParam());
    EXPECT_STREQ("picture.png", name->GetString());
    Ref<vk::IFileData> fileData = qvl::QueryRef<vk::IFileData>(data.Get());
    fileData->GetFileName(file.OutParam());
    EXPECT_EQ(path, file->GetString());
    Ref<vk::IPictureData> picture = qvl::QueryRef<vk::IPictureData>(data.Get());
    Ref<qvl::IConstImage> image;
    ASSERT_EQ(0, picture->GetImage(image.OutParam()));
    EXPECT_EQ(qvl::IO_BOTTOMLEFT, image->GetOrientation());
    const uint8_t* pixels = static_cast<const uint8_t*>(image->GetData());
    // First buffer row: the picture's bottom row, red first.
    const uint8_t* bottom = &s_truth.bytes[2 * 7 * 3];
    // The bottom row starts at byte 2 * 7 * 3 = 42 of the sample, whose three bytes are 211, 222
    // and 233 in the order blue, green, red. The image's buffer must therefore begin with 233,
    // 222, 211.
    EXPECT_EQ(bottom[2], pixels[0]);
    EXPECT_EQ(bottom[1], pixels[1]);
    EXPECT_EQ(bottom[0], pixels[2]);
    Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(data.Get());
    Ref<qvl::ISimpleMap> metadata;
    // The picture was encoded without metadata being added, and the item still has a map to hand
    // out.
    EXPECT_EQ(0, container->GetMetadata(metadata.OutParam()));
    EXPECT_TRUE(metadata);
    Ref<vk::IData> none;
    EXPECT_LT(loader->LoadData((s_folder + "/missing.png").c_str(), none.OutParam()), 0);

    // A backslash is part of the file's name: only "/" separates folders.
    const std::string named = s_folder + "/a\\b.png";
    // The literal stands for the seven characters a\b.png. Overwriting is allowed so that a copy
    // left by an earlier run of this test does not stop it.
    std::filesystem::copy_file(path, named, std::filesystem::copy_options::overwrite_existing);
    Ref<vk::IData> again;
    ASSERT_EQ(0, loader->LoadData(named.c_str(), again.OutParam()));
    Ref<qvl::IString> namedName;
    again->GetName(namedName.OutParam());
    EXPECT_STREQ("a\\b.png", namedName->GetString());
}

// The metadata goes into the picture file after the picture: when it cannot,
// the save fails and the picture stays written. A bitmap has no place for
// metadata at all and saves without it.
TEST_F(PictureDataTest, SavingFailsWhenTheMetadataCannotFollowThePicture)
{
    Ref<vk::CImageLoader> loader;
    vk::CImageLoader::GetInstance(&loader);
    Ref<vk::IData> data;
    ASSERT_EQ(0, loader->LoadData((s_folder + "/picture.png").c_str(), data.OutParam()));
    Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(data.Get());
    Ref<qvl::ISimpleMap> metadata;
    container->GetMetadata(metadata.OutParam());
    // The map belongs to the item and is changed in place, so the note is part of what the saver
    // writes without a call to SetMetadata.
    metadata->SetString("VK/1.0\\Note", "kept");
    Ref<vk::CImageSaver> saver;
    vk::CImageSaver::GetInstance(&saver);
    // Both saves succeed, but for different reasons: the bitmap goes without the note, while the
    // png takes it, as the reload further down confirms. Both formats are lossless, so the decoded
    // bytes have to equal the sample exactly.
    for (const char* name : {"saved.bmp", "saved.png"}) {
        const std::string path = s_folder + "/" + name;
        ASSERT_EQ(0, saver->SaveData(path.c_str(), data.Get())) << name;
        cvref::Raw written;
        ASSERT_TRUE(cvref::Decode(path, &written));
        EXPECT_TRUE(written.bytes == s_truth.bytes) << name;
    }
    // The image utilities write portable pixmaps, which carry no metadata.
    const std::string pixmap = s_folder + "/saved.ppm";
    // The status is negative although the picture was written: the metadata step comes second and
    // its failure becomes the result. A caller can therefore not take a failed save to mean that
    // there is no file.
    EXPECT_LT(saver->SaveData(pixmap.c_str(), data.Get()), 0);
    cvref::Raw written;
    ASSERT_TRUE(cvref::Decode(pixmap, &written));
    EXPECT_TRUE(written.bytes == s_truth.bytes);
    Ref<vk::IData> reloaded;
    ASSERT_EQ(0, loader->LoadData((s_folder + "/saved.png").c_str(), reloaded.OutParam()));
    Ref<qvl::ISimpleMap> back;
    qvl::QueryRef<vk::IMetadataContainer>(reloaded.Get())->GetMetadata(back.OutParam());
    Ref<qvl::IString> note;
    // The map answers a found key with a status that need not be 0, so success is tested as not
    // negative.
    ASSERT_GE(back->GetString("VK/1.0\\Note", note.OutParam()), 0);
    EXPECT_STREQ("kept", note->GetString());
    // A missing path and missing data are both failed preconditions for a saver, unlike the null
    // pointer status a loader gives for a missing path.
    EXPECT_EQ(qvl::STATUS_PRECONDITION, saver->SaveData(nullptr, data.Get()));
    EXPECT_EQ(qvl::STATUS_PRECONDITION, saver->SaveData("x.png", nullptr));
}

// A picture of 16-bit samples, OpenCV's channel order, rows top first.
cvref::Raw Picture16(int width, int height, int seed)
{
    // The same arguments give the same picture, and the seed shifts the values so that pictures
    // made for different tests differ.
    cvref::Raw raw;
    raw.width = width;
    raw.height = height;
    raw.channels = 3;
    raw.sampleBytes = 2;
    for (int i = 0; i < width * height * 3; ++i) {
        // The cast keeps the low 16 bits. With seed 1 the first sample is 977 + 13 = 990 and the
        // second 3731; sample 24 would be 66774 and wraps to 1238. The samples fill both of their
        // bytes, so a road that drops to 8 bits cannot pass unnoticed.
        const uint16_t value = uint16_t(i * 2741 + seed * 977 + 13);
        // The low byte goes first, so 990, which is 0x03DE, is stored as DE 03. That is how a
        // little-endian machine holds the sample in memory, and the tests compare such bytes
        // directly.
        raw.bytes.push_back(uint8_t(value & 0xff));
        raw.bytes.push_back(uint8_t(value >> 8));
    }
    return raw;
}

// The image's pixels as OpenCV holds them: top row first, blue first.
cvref::Raw AsOpenCv(qvl::IConstImage* image)
{
    // Takes an image of three channels with packed pixels; the channel count is set here and not
    // asked of the image. Rows are put into top-first order before the colours are swapped.
    cvref::Raw raw;
    raw.width = image->GetWidth();
    raw.height = image->GetHeight();
    raw.channels = 3;
    raw.sampleBytes = image->GetRepres() == qvl::IR_16U ? 2 : 1;
    // The bytes of a row that carry pixels, without padding: 5 pixels of 16-bit samples make 30.
    // The stride below may be larger, which is why the source is stepped by one and copied by the
    // other.
    const size_t row = size_t(raw.width) * 3 * raw.sampleBytes;
    const auto* data = static_cast<const uint8_t*>(image->GetData());
    for (int y = 0; y < raw.height; ++y) {
        // With 3 rows stored from the bottom, y = 0, 1, 2 reads the buffer rows 2, 1, 0. An image
        // stored from the top is read in its own order.
        const int source = image->GetOrientation() == qvl::IO_BOTTOMLEFT ? raw.height - 1 - y : y;
        const uint8_t* at = data + size_t(source) * image->GetStride();
        raw.bytes.insert(raw.bytes.end(), at, at + row);
    }
    // The images hold red first and OpenCV blue first. The helper goes by channels and
    // sampleBytes, so those are set before it is called.
    cvref::SwapRedBlue(&raw);
    return raw;
}

// Columns [from, from + width) of a picture.
cvref::Raw Columns(const cvref::Raw& picture, int from, int width)
{
    // Copying the whole picture carries height, channels and sample width over; the width and the
    // bytes are then replaced. The range has to lie inside the picture, as from and width are not
    // checked.
    cvref::Raw part = picture;
    part.width = width;
    part.bytes.clear();
    const size_t pixel = size_t(picture.channels) * picture.sampleBytes;
    for (int y = 0; y < picture.height; ++y) {
        // For the right half of a 6 wide picture of 16-bit samples a pixel has 6 bytes, so row 1
        // starts at (1 * 6 + 3) * 6 = byte 54 and 3 * 6 = 18 bytes are taken.
        const uint8_t* row = &picture.bytes[(size_t(y) * picture.width + from) * pixel];
        part.bytes.insert(part.bytes.end(), row, row + width * pixel);
    }
    return part;
}

// The item offers its samples through IRAWPictureData, which is also what the 16-bit saver looks
// for, so the bits survive loading and saving without passing through a display conversion.
TEST_F(PictureDataTest, SixteenBitPngOpensAsRawImageAndSavesWithItsSixteenBits)
{
    const cvref::Raw truth = Picture16(5, 3, 1);  // odd width: rows are not 4-byte multiples
    const std::string path = s_folder + "/raw16.png";
    ASSERT_TRUE(cvref::Encode(truth, path));
    Ref<vk::CImageLoader> loader;
    vk::CImageLoader::GetInstance(&loader);
    Ref<vk::IData> data;
    ASSERT_EQ(0, loader->LoadData(path.c_str(), data.OutParam()));
    Ref<vk::server::IRAWPictureData> raw = qvl::QueryRef<vk::server::IRAWPictureData>(data.Get());
    ASSERT_TRUE(raw);
    Ref<qvl::IString> name;
    data->GetName(name.OutParam());
    EXPECT_STREQ("raw16.png", name->GetString());
    Ref<qvl::IConstImage> samples;
    ASSERT_EQ(0, raw->GetRawImage(samples.OutParam()));
    ASSERT_EQ(qvl::IR_16U, samples->GetRepres());
    // The comparison covers the sample values, the row order and the channel order at once, since
    // AsOpenCv brings the image into the layout of the encoded picture first.
    EXPECT_TRUE(AsOpenCv(samples.Get()).bytes == truth.bytes);

    // As png the 16-bit saver writes the samples themselves; the 8-bit one refuses RAW-less data.
    Ref<vk::C16bitImageSaver> saver16;
    vk::C16bitImageSaver::GetInstance(&saver16);
    const std::string out = s_folder + "/raw16-saved.png";
    ASSERT_EQ(0, saver16->SaveData(out.c_str(), data.Get()));
    cvref::Raw written;
    ASSERT_TRUE(cvref::Decode(out, &written));
    // The sample width is checked apart from the bytes, so a file narrowed to 8 bits is told as
    // such and not just as a mismatch.
    EXPECT_EQ(2, written.sampleBytes);
    EXPECT_TRUE(written.bytes == truth.bytes);
    Ref<vk::IData> eightBit;
    ASSERT_EQ(0, loader->LoadData((s_folder + "/picture.png").c_str(), eightBit.OutParam()));
    // The saver tells the two kinds of picture apart by this interface alone here: an item without
    // it is a failed precondition, and so is a null path.
    EXPECT_FALSE(qvl::QueryRef<vk::server::IRAWPictureData>(eightBit.Get()));
    EXPECT_EQ(qvl::STATUS_PRECONDITION, saver16->SaveData(out.c_str(), eightBit.Get()));
    EXPECT_EQ(qvl::STATUS_PRECONDITION, saver16->SaveData(nullptr, data.Get()));
}

// The same loader makes two kinds of item. Both are stereo data with the type text Stereo and
// neither is a single picture; the raw interface is what sets them apart.
TEST_F(PictureDataTest, SideBySideFilesOpenAsStereoItemsByTheirSampleWidth)
{
    Ref<vk::CStereoImageLoader> loader;
    vk::CStereoImageLoader::GetInstance(&loader);
    struct Case {
        const char* file;
        cvref::Raw picture;
        bool raw;
    };
    cvref::Raw eight = s_truth;
    eight.width = 6;
    // Cuts the 63 sample bytes to the 6 * 3 * 3 = 54 that a 6 wide picture needs. The rows are cut
    // anew from the same run of bytes, so they are not the rows of picture.png, which does not
    // matter here.
    eight.bytes.resize(6 * 3 * 3);
    const Case cases[] = {{"pair16.pns", Picture16(6, 3, 2), true}, {"pair8.pns", eight, false}};
    for (const Case& c : cases) {
        const std::string path = s_folder + "/" + c.file;
        // A pns file is a png picture under another extension. It is encoded as pair16.pns.png, so
        // that the encoder sees an extension it knows, and then renamed to pair16.pns.
        ASSERT_TRUE(cvref::Encode(c.picture, path + ".png"));
        ASSERT_EQ(0, std::rename((path + ".png").c_str(), path.c_str()));
        Ref<vk::IData> data;
        ASSERT_EQ(0, loader->LoadData(path.c_str(), data.OutParam())) << c.file;
        Ref<qvl::IString> name, type;
        data->GetName(name.OutParam());
        data->GetType(type.OutParam());
        EXPECT_STREQ(c.file, name->GetString());
        EXPECT_STREQ("Stereo", type->GetString());
        EXPECT_TRUE(qvl::QueryRef<vk::IStereoImage>(data.Get()));
        EXPECT_FALSE(qvl::QueryRef<vk::IPictureData>(data.Get()));
        Ref<vk::server::IStereoRAWPictureData> raw = qvl::QueryRef<vk::server::IStereoRAWPictureData>(data.Get());
        // Stops the test when the kind is wrong, because the branch below calls through raw and
        // would otherwise use an empty reference.
        ASSERT_EQ(c.raw, bool(raw)) << c.file;
        Ref<qvl::IConstImage> left, right;
        // A raw pair is compared by its samples. Its GetLeftImage would give the converted display
        // image, which does not hold the bytes of the file.
        if (c.raw) {
            raw->GetLeftRawImage(left.OutParam());
            raw->GetRightRawImage(right.OutParam());
        } else {
            Ref<vk::IStereoImage> pair = qvl::QueryRef<vk::IStereoImage>(data.Get());
            pair->GetLeftImage(left.OutParam());
            pair->GetRightImage(right.OutParam());
        }
        ASSERT_TRUE(left && right);
        // The picture is 6 wide, so columns 0 to 2 must be the left image and columns 3 to 5 the
        // right one. Halves that were swapped or split one column off would differ.
        EXPECT_TRUE(AsOpenCv(left.Get()).bytes == Columns(c.picture, 0, 3).bytes) << c.file;
        EXPECT_TRUE(AsOpenCv(right.Get()).bytes == Columns(c.picture, 3, 3).bytes) << c.file;
        if (!c.raw)
            continue;
        // Written back with its 16 bits, the pair is the picture it came from.
        Ref<vk::CStereoImage16BitSaver> saver;
        vk::CStereoImage16BitSaver::GetInstance(&saver);
        const std::string out = s_folder + "/saved16.pns";
        ASSERT_EQ(0, saver->SaveData(out.c_str(), data.Get()));
        // Renamed back to a png extension for the decoder, the reverse of the step that made the
        // input file.
        ASSERT_EQ(0, std::rename(out.c_str(), (out + ".png").c_str()));
        cvref::Raw written;
        ASSERT_TRUE(cvref::Decode(out + ".png", &written));
        EXPECT_TRUE(written.bytes == c.picture.bytes);
    }
    // Five columns cannot be split into two equal halves. The loader must refuse the file and
    // leave the caller's reference empty instead of dropping or repeating a column.
    cvref::Raw odd = Picture16(5, 2, 3);
    ASSERT_TRUE(cvref::Encode(odd, s_folder + "/odd.png"));
    ASSERT_EQ(0, std::rename((s_folder + "/odd.png").c_str(), (s_folder + "/odd.pns").c_str()));
    Ref<vk::IData> none;
    EXPECT_LT(loader->LoadData((s_folder + "/odd.pns").c_str(), none.OutParam()), 0);
    EXPECT_FALSE(none);
}

// A converter that halves every sample into an 8-bit image and counts its calls.
class CHalvingConverter : public vk::IRawConverterAlgorithm, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CHalvingConverter)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IRawConverterAlgorithm>(IID(), this),
                                    qvl::QueryPart<vk::IRawConverterAlgorithm>(qvl::IObject::IID(), this)});
    }
    QVL_IMPLEMENT_EVENT(vk::IRawConverterAlgorithm, ParamsUpdatedEvent, "ParamsUpdated")
    int Convert(qvl::IConstImage* raw, qvl::IConstImage** display) override
    {
        // Counted before the failure switch is looked at, so a Convert call that is told to fail
        // still counts as one.
        ++conversions;
        if (fail)
            return qvl::STATUS_FAIL;
        Ref<qvl::IImage> image;
        // Size, format and orientation come from the raw image and the samples are 8-bit. The
        // pixels are not filled in here, so tests using this converter look at widths, sample
        // type, identity and counts, not at pixel values.
        m_images.CreateImage(raw->GetWidth(), raw->GetHeight(), raw->GetFormat(), qvl::IR_8U, raw->GetOrientation(),
                             image.OutParam());
        // The temporary takes over the reference that image held and drops it when the statement
        // ends, so no writable reference is left behind in this method.
        return m_images.ToConstImage(Ref<qvl::IImage>::Adopt(image.Detach()).Get(), display);
    }
    int ConvertStack(vk::server::IFramePileBase* input, vk::server::IConstFramePile1** output) override
    {
        // Takes a stack of exactly two images. A failure leaves before any image is converted, so
        // unlike a failed Convert it does not change the count.
        if (fail || input->GetCount() != 2)
            return qvl::STATUS_FAIL;
        Ref<qvl::IConstImage> halves[2];
        for (int i = 0; i < 2; ++i) {
            Ref<qvl::IImageBase> image;
            input->GetImageBase(i, image.OutParam());
            Convert(qvl::QueryRef<qvl::IConstImage>(image.Get()).Get(), halves[i].OutParam());
        }
        // Convert has counted each of the two images; taking one off leaves a net of one for the
        // stack.
        conversions -= 1;  // one stack conversion
        Ref<vk::server::CFramePileFactory2> stacks;
        vk::server::CFramePileFactory2::GetInstance(&stacks);
        // Success with the output left unset: the case a pair has to survive without losing the
        // images it shows.
        if (given == 0)
            return qvl::STATUS_OK;
        Ref<vk::server::IConstFramePile> stack;
        // With given at 1 the right half is converted but left out, which makes a stack of a
        // single image; otherwise both halves go in, the left one at index 0.
        const int made =
            given == 1 ? stacks->CreateConstStack(halves[0].Get(), nullptr, stack.OutParam())
                       : stacks->CreateConstStereoStack(halves[0].Get(), halves[1].Get(), nullptr, stack.OutParam());
        *output = qvl::QueryRef<vk::server::IConstFramePile1>(stack.Get()).Detach();
        return made;
    }
    // Tells the items connected to this converter that its result would now differ. An item that
    // still uses it converts again, which the tests see in conversions.
    void ChangeParams() { m_events.Fire(IID(), "ParamsUpdated", static_cast<IRawConverterAlgorithm*>(this), nullptr); }

    int conversions = 0;
    bool fail = false;
    int given = 2;  // the images of a stack it hands out; none at all for 0

private:
    // A factory of its own, so the converter needs no imports to be set.
    qvl::ImageFactory m_images;
};

// Counts the events it receives, by name.
struct EventCounter {
    // Both handlers append to one list, so a test can check the order between two different events
    // and not just how often each came.
    std::vector<std::string> names;
    void OnUpdated(qvl::NotifyData&) { names.push_back("Updated"); }
    void OnConverter(qvl::NotifyData&) { names.push_back("RawConverterUpdated"); }
};

// Notes each event it is given: its name, whether it carried an argument and
// the subscription's cookie ("Updated:null:7").
class CEventNotes : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CEventNotes)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::INotifiable3>(qvl::INotifiable3::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObjectBase::IID(), this)});
    }
    int Notify(qvl::IObject*, const char*, const char* name, qvl::IObject* argument, uintptr_t cookie) override
    {
        // The cookie tells apart several subscriptions of one receiver, so a test can see which of
        // them was told and in which order.
        notes.push_back(std::string(name) + (argument != nullptr ? ":object:" : ":null:") + std::to_string(cookie));
        return 0;
    }
    std::vector<std::string> notes;
};

// The singleton of an export's class.
template <class T>
Ref<T> Instance()
{
    Ref<T> instance;
    T::GetInstance(&instance);
    return instance;
}

// Counts matches that do not overlap, as the search goes on behind the whole match: aa is found
// once in aaa. The part must not be empty, or the search would find it at the same place without
// end.
int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// A small RGB image, 2 rows high and stored from the top; callers choose the width to tell images
// apart and the sample type to suit a plain or a raw item.
Ref<qvl::IConstImage> ConstImage(int width, int repres)
{
    qvl::ImageFactory images;
    Ref<qvl::IImage> made;
    // EXPECT is used because the fatal ASSERT macros return without a value and do not compile in
    // a function that returns one.
    EXPECT_EQ(0, images.CreateImage(width, 2, qvl::IF_RGB, repres, qvl::IO_TOPLEFT, made.OutParam()));
    Ref<qvl::IConstImage> image;
    EXPECT_EQ(0, images.ToConstImage(Ref<qvl::IImage>::Adopt(made.Detach()).Get(), image.OutParam()));
    return image;
}

// The factories of the picture kinds with the string and map imports of a
// started system.
struct KindImports {
    // Sets the string and map imports on the factories of three kinds. The raw stereo factory is
    // not among them; StereoStacks wires that one, as it needs image stacks as well.
    KindImports()
    {
        // The map factory has to be there before the loop, which puts it behind a proxy for each
        // factory.
        qvl::CSimpleMapFactory::GetInstance(&maps);
        for (qvl::IImportsContainer* factory : Factories()) {
            factory->SetImport("String", ProxyOf(static_cast<qvl::IStringFactory*>(strings.Get())).Get());
            factory->SetImport("SimpleMapFactory", ProxyOf(static_cast<qvl::IFactory*>(maps.Get())).Get());
        }
    }
    ~KindImports()
    {
        // The factories are singletons and outlive this object. Without the release the next test
        // would start with the imports of this one.
        for (qvl::IImportsContainer* factory : Factories())
            factory->ReleaseImports();
    }
    std::vector<qvl::IImportsContainer*> Factories()
    {
        // The singletons outlive these references.
        return {Instance<vk::CBasicImageFactory>().Get(), Instance<vk::CBasicRAWImageFactory>().Get(),
                Instance<vk::CBasicStereoImageFactory>().Get()};
    }
    Ref<svctest::CNotingStrings> strings{new svctest::CNotingStrings()};
    Ref<qvl::CSimpleMapFactory> maps;
};

// The image stacks of a started system, for the RAW stereo pairs.
struct StereoStacks {
    // Wires a chain: the stack factory needs collections and maps, and the raw stereo factory
    // needs that stack factory and maps again. With this in place a raw pair can be built and
    // converted.
    StereoStacks()
    {
        qvl::CSimpleMapFactory::GetInstance(&maps);
        vk::server::CFramePileFactory2::GetInstance(&stacks);
        stacks->SetImport("CollectionFactory", ProxyOf(collections.Get()).Get());
        stacks->SetImport("SimpleMap", ProxyOf(static_cast<qvl::IFactory*>(maps.Get())).Get());
        vk::CBasicRAWStereoImageFactory::GetInstance(&factory);
        factory->SetImport("FramePileFactory",
                           ProxyOf(static_cast<vk::server::IFramePileFactory2*>(stacks.Get())).Get());
        factory->SetImport("SimpleMapFactory", ProxyOf(static_cast<qvl::IFactory*>(maps.Get())).Get());
    }
    ~StereoStacks()
    {
        // Undone from the user to the used: the pair factory lets go of the stack factory before
        // that one loses its own imports.
        factory->ReleaseImports();
        stacks->ReleaseImports();
    }
    Ref<qvl::IObject> collections{static_cast<qvl::ICollectionFactory*>(new qvl::CollectionFactory())};
    Ref<qvl::CSimpleMapFactory> maps;
    Ref<vk::server::CFramePileFactory2> stacks;
    Ref<vk::CBasicRAWStereoImageFactory> factory;
};

// A raw image keeps its converted display image and makes a new one when a converter is set or
// reports changed parameters. Asking for the image or calling Update reuses the one it has.
TEST_F(PictureDataTest, RawImageConvertsOnlyWhenItsConverterChanges)
{
    Ref<qvl::IImageFactory> images(new qvl::ImageFactory());
    Ref<qvl::IImage> samples;
    ASSERT_EQ(0, images->CreateImage(4, 2, qvl::IF_RGB, qvl::IR_16U, qvl::IO_BOTTOMLEFT, samples.OutParam()));
    Ref<qvl::IConstImage> raw;
    ASSERT_EQ(0, images->ToConstImage(Ref<qvl::IImage>::Adopt(samples.Detach()).Get(), raw.OutParam()));
    Ref<CHalvingConverter> first(new CHalvingConverter), second(new CHalvingConverter);
    Ref<vk::CBasicRAWImage> image(new vk::CBasicRAWImage(raw.Get(), nullptr, first.Get()));
    // The constructor has already converted once, before anybody asks for the image.
    EXPECT_EQ(1, first->conversions);
    Ref<qvl::IConstImage> shown, again, samplesBack;
    ASSERT_EQ(0, image->GetImage(shown.OutParam()));
    ASSERT_TRUE(shown);
    EXPECT_EQ(qvl::IR_8U, shown->GetRepres());
    image->GetRawImage(samplesBack.OutParam());
    EXPECT_EQ(raw.Get(), samplesBack.Get());
    image->Update();
    image->GetImage(again.OutParam());
    // The same pointer comes back, which shows that Update announced a change without making a new
    // image.
    EXPECT_EQ(shown.Get(), again.Get());
    EXPECT_EQ(1, first->conversions);

    EventCounter counter;
    Ref<qvl::IConnection> updated, converter;
    qvl::Connect<vk::IPictureData>(image.Get(), &vk::IPictureData::UpdatedEvent, &counter, &EventCounter::OnUpdated,
                                   qvl::DELIVERY_DIRECT, updated.OutParam());
    qvl::Connect<vk::server::IImagePipeline>(image.Get(), &vk::server::IImagePipeline::RawConverterUpdatedEvent,
                                             &counter, &EventCounter::OnConverter, qvl::DELIVERY_DIRECT,
                                             converter.OutParam());
    // Setting the second converter converts at once, its first conversion, and fires two events:
    // the change of converter first, then the new picture.
    image->SetRawConverter(second.Get());
    EXPECT_EQ((std::vector<std::string>{"RawConverterUpdated", "Updated"}), counter.names);
    counter.names.clear();
    // The old converter fires its event, but the image must have disconnected from it: there is no
    // further conversion and no event reaches the counter.
    first->ChangeParams();  // no longer this image's converter
    EXPECT_EQ(1, first->conversions);
    EXPECT_TRUE(counter.names.empty());
    second->ChangeParams();
    // One conversion came from setting the converter and the second from its changed parameters.
    // The converter itself is still the same, so only Updated is fired.
    EXPECT_EQ(2, second->conversions);
    EXPECT_EQ(std::vector<std::string>{"Updated"}, counter.names);
    Ref<vk::IRawConverterAlgorithm> held;
    image->GetRawConverter(held.OutParam());
    // The cast brings the converter to the interface pointer the image hands out. The class has
    // several bases, so the address of the whole object is not a reliable thing to compare.
    EXPECT_EQ(static_cast<vk::IRawConverterAlgorithm*>(second.Get()), held.Get());

    // Without a converter the last display image stays; the connection and
    // the conversion each say why they did not happen.
    image->GetImage(shown.OutParam());
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, image->SetRawConverter(nullptr));
    const std::string told = testing::internal::GetCapturedStdout();
    const size_t pointer = told.find("QVL_RETURN_EPOINTER_IF_NULL: [");
    const size_t failed = told.find("QVL_RETURN_FAIL_IF_FAILED: [");
    const size_t precondition = told.find("QVL_CHECK_PRECOND: [");
    // A message that is missing gives npos, the largest value. A strictly rising order that ends
    // below npos therefore proves that all three messages are there, in this order.
    EXPECT_TRUE(pointer < failed && failed < precondition && precondition != std::string::npos) << told;
    image->GetImage(again.OutParam());
    EXPECT_EQ(shown.Get(), again.Get());
    EXPECT_EQ(qvl::STATUS_NOT_IMPLEMENTED, image->SetEnhancer(nullptr));
}

// The factory keeps the very images it is given and adds the name Stereo Image, as there is no
// file to take a name from.
TEST_F(PictureDataTest, StereoFactoryMakesAnUnnamedPairOverTheGivenImages)
{
    Ref<qvl::IImageFactory> images(new qvl::ImageFactory());
    Ref<qvl::IConstImage> halves[2];
    for (auto& half : halves) {
        Ref<qvl::IImage> made;
        // The distance of half from the start of the array makes the widths 3 and 4, so the halves
        // can be told apart and the pair's width shows which one describes it.
        ASSERT_EQ(
            0, images->CreateImage(3 + (&half - halves), 2, qvl::IF_RGB, qvl::IR_8U, qvl::IO_TOPLEFT, made.OutParam()));
        ASSERT_EQ(0, images->ToConstImage(Ref<qvl::IImage>::Adopt(made.Detach()).Get(), half.OutParam()));
    }
    Ref<vk::CBasicStereoImageFactory> factory;
    vk::CBasicStereoImageFactory::GetInstance(&factory);
    Ref<vk::IStereoImage1> pair;
    // A missing image is a failed precondition while a missing out pointer is a null pointer
    // error, so callers can tell bad input from having nowhere to put the result.
    EXPECT_EQ(qvl::STATUS_PRECONDITION, factory->CreateStereoImage(halves[0].Get(), nullptr, pair.OutParam()));
    EXPECT_EQ(qvl::STATUS_NULL_POINTER, factory->CreateStereoImage(halves[0].Get(), halves[1].Get(), nullptr));
    ASSERT_EQ(0, factory->CreateStereoImage(halves[0].Get(), halves[1].Get(), pair.OutParam()));
    EXPECT_EQ(3, pair->GetWidth());  // the left image describes the pair
    Ref<qvl::IConstImage> left, right;
    pair->GetLeftImage(left.OutParam());
    pair->GetRightImage(right.OutParam());
    EXPECT_EQ(halves[0].Get(), left.Get());
    EXPECT_EQ(halves[1].Get(), right.Get());
    Ref<vk::IData> data = qvl::QueryRef<vk::IData>(pair.Get());
    Ref<qvl::IString> name;
    data->GetName(name.OutParam());
    EXPECT_STREQ("Stereo Image", name->GetString());
    void* v10 = nullptr;
    void* v11 = nullptr;
    // Old and new callers must get the same object: the ids for 1.0 and 1.1 both lead to the
    // IStereoImage1 part, so the two pointers are equal.
    ASSERT_EQ(0, pair->QueryInterface("com.velquor.vk.IStereoImage/1.0", &v10));
    ASSERT_EQ(0, pair->QueryInterface("com.velquor.vk.IStereoImage/1.1", &v11));
    EXPECT_EQ(v10, v11);
    // Each of the two successful queries took a reference into a plain pointer, which nobody else
    // gives back.
    pair->Release();
    pair->Release();
    // Jps writing goes through the loader's own save operation.
    Ref<vk::CStereoImageLoader> loader;
    vk::CStereoImageLoader::GetInstance(&loader);
    // Refused for its missing data before the image utilities are looked up, so no file is
    // written.
    EXPECT_EQ(qvl::STATUS_PRECONDITION, loader->SaveData((s_folder + "/x.jps").c_str(), nullptr));
}

// Pictures are shown as they are: no kind of them has a controller.
TEST_F(PictureDataTest, NoPictureKindHasAController)
{
    // Plain items get the 8-bit image and raw ones the 16-bit image, as they would from the
    // loader.
    const Ref<qvl::IConstImage> eight = ConstImage(2, qvl::IR_8U), sixteen = ConstImage(2, qvl::IR_16U);
    Ref<CHalvingConverter> converter(new CHalvingConverter);
    Ref<vk::server::CFramePileFactory2> stacks;
    vk::server::CFramePileFactory2::GetInstance(&stacks);
    // The classes inherit from several interfaces, so each item is first cast to one of them; that
    // settles which base the reference is made from.
    const Ref<qvl::IObject> items[] = {
        Ref<qvl::IObject>(static_cast<vk::IPictureData*>(new vk::CBasicImage(eight.Get(), nullptr))),
        Ref<qvl::IObject>(
            static_cast<vk::IPictureData*>(new vk::CBasicRAWImage(sixteen.Get(), nullptr, converter.Get()))),
        Ref<qvl::IObject>(
            static_cast<vk::IStereoImage1*>(new vk::CStereoImage("pair", eight.Get(), eight.Get(), nullptr))),
        Ref<qvl::IObject>(static_cast<vk::IStereoImage1*>(
            new vk::CRAWStereoImage("raw pair", sixteen.Get(), sixteen.Get(), nullptr, nullptr))),
    };
    for (const Ref<qvl::IObject>& item : items) {
        Ref<vk::IData> data = qvl::QueryRef<vk::IData>(item.Get());
        ASSERT_TRUE(data);
        Ref<qvl::IString> type;
        data->GetType(type.OutParam());
        // Seeded, so that an answer that leaves it alone shows.
        qvl::IObject* controller = item.Get();
        // Having no controller is an answer and not a failure: the status is OK and the out
        // pointer is set to null. A null out pointer is an error all the same.
        EXPECT_EQ(qvl::STATUS_OK, data->GetController(&controller)) << type->GetString();
        EXPECT_EQ(nullptr, controller) << type->GetString();
        EXPECT_EQ(qvl::STATUS_NULL_POINTER, data->GetController(nullptr)) << type->GetString();
    }
}

// Every picture kind hands out its name, type and file name through the
// "String" import of the factory of its kind, also when a loader made it.
TEST_F(PictureDataTest, TextsComeFromTheStringImportOfTheFactoryOfTheirKind)
{
    // The items are built by their constructors and not by the factories. The link tested here is
    // the lookup function an item carries, which asks the factory of its kind for the String
    // import.
    const Ref<qvl::IConstImage> eight = ConstImage(2, qvl::IR_8U), sixteen = ConstImage(2, qvl::IR_16U);
    const Ref<vk::CBasicImageFactory> plain = Instance<vk::CBasicImageFactory>();
    const Ref<vk::CBasicRAWImageFactory> raw = Instance<vk::CBasicRAWImageFactory>();
    const Ref<vk::CBasicStereoImageFactory> stereo = Instance<vk::CBasicStereoImageFactory>();
    const Ref<vk::CBasicRAWStereoImageFactory> rawStereo = Instance<vk::CBasicRAWStereoImageFactory>();
    Ref<vk::server::CFramePileFactory2> stacks;
    vk::server::CFramePileFactory2::GetInstance(&stacks);
    Ref<CHalvingConverter> converter(new CHalvingConverter);
    // One row for each kind: the factory whose import must be used, the item, and the two texts
    // expected of it. The first two kinds name themselves; the stereo kinds take the name given to
    // the constructor.
    struct Kind {
        qvl::IImportsContainer* factory;
        Ref<qvl::IObject> item;
        const char* name;
        const char* type;
    } kinds[] = {
        {plain.Get(), Ref<qvl::IObject>(static_cast<vk::IPictureData*>(new vk::CBasicImage(eight.Get(), nullptr))),
         "Image", "Mono"},
        {raw.Get(),
         Ref<qvl::IObject>(
             static_cast<vk::IPictureData*>(new vk::CBasicRAWImage(sixteen.Get(), nullptr, converter.Get()))),
         "Raw Image", "Mono"},
        {stereo.Get(),
         Ref<qvl::IObject>(
             static_cast<vk::IStereoImage1*>(new vk::CStereoImage("pair.jps", eight.Get(), eight.Get(), nullptr))),
         "pair.jps", "Stereo"},
        {rawStereo.Get(),
         Ref<qvl::IObject>(static_cast<vk::IStereoImage1*>(
             new vk::CRAWStereoImage("pair.pns", sixteen.Get(), sixteen.Get(), nullptr, converter.Get()))),
         "pair.pns", "Stereo"},
    };
    for (Kind& kind : kinds) {
        Ref<svctest::CNotingStrings> strings(new svctest::CNotingStrings());
        // The noting factory records the texts it is asked to make. An item that went to another
        // factory for its strings would leave the list empty or short.
        ASSERT_EQ(0,
                  kind.factory->SetImport("String", ProxyOf(static_cast<qvl::IStringFactory*>(strings.Get())).Get()));
        Ref<vk::IFileData> file = qvl::QueryRef<vk::IFileData>(kind.item.Get());
        ASSERT_TRUE(file);
        ASSERT_EQ(0, file->SetFileName("/stones/a"));
        Ref<qvl::IString> text;
        EXPECT_EQ(0, file->GetName(text.OutParam()));
        EXPECT_EQ(0, file->GetType(text.OutParam()));
        EXPECT_EQ(0, file->GetFileName(text.OutParam()));
        // Three getters give three texts in the order of the calls: name, type and the file name
        // set above. For the plain image that is Image, Mono and /stones/a.
        EXPECT_EQ(strings->texts, (std::vector<std::string>{kind.name, kind.type, "/stones/a"})) << kind.name;
        // The lookup is made on every call: a factory put in its place serves the next text.
        Ref<svctest::CNotingStrings> next(new svctest::CNotingStrings());
        ASSERT_EQ(0, kind.factory->SetImport("String", ProxyOf(static_cast<qvl::IStringFactory*>(next.Get())).Get()));
        EXPECT_EQ(0, file->GetName(text.OutParam()));
        // The exchanged factory has made just the one name asked for since, and the first one
        // stays at its three texts, so no item holds on to a string factory.
        EXPECT_EQ(next->texts, std::vector<std::string>{kind.name}) << kind.name;
        EXPECT_EQ(3u, strings->texts.size()) << kind.name;
        // Takes the factory's imports away while the item lives on. The name must still come out,
        // which also leaves the singleton clean of this test's doubles.
        kind.factory->ReleaseImports();
        // An item that outlives its factory's imports still names itself.
        ASSERT_EQ(0, file->GetName(text.OutParam()));
        EXPECT_STREQ(kind.name, text->GetString());
    }
}

// Makes halving converters, under an export identifier of its own.
class CConverterExport : public qvl::IFactory, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CConverterExport)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(
            id, out,
            {qvl::QueryPart<qvl::IFactory>(IID(), this), qvl::QueryPart<qvl::IFactory>(qvl::IObject::IID(), this)});
    }
    int CreateObject(qvl::IObject** out) override
    {
        // The list keeps a reference of its own beside the one handed to the caller, so that a
        // test can reach the converter inside a pair, switch it to fail and read its count.
        made.push_back(Ref<CHalvingConverter>(new CHalvingConverter));
        *out = Ref<qvl::IObject>(static_cast<vk::IRawConverterAlgorithm*>(made.back().Get())).Detach();
        return qvl::STATUS_OK;
    }
    std::vector<Ref<CHalvingConverter>> made;
};

// Builds raw pairs through their factory with two converter exports on offer, then drives the
// converter the factory picked through success, failure and incomplete results.
TEST_F(PictureDataTest, RawStereoPairShowsTheGammaConversionOfBothHalves)
{
    // Declared first, so it is destroyed last and releases the factory's imports, including the
    // converter exports set below, after the pairs are gone.
    StereoStacks wiring;
    Ref<CConverterExport> linear(new CConverterExport), gamma(new CConverterExport);
    Ref<qvl::Collection> exports(new qvl::Collection);
    // The linear export is added first on purpose. A factory that took the first entry instead of
    // looking for the Gamma identifier would be caught below.
    exports->Add(
        Ref<qvl::IObject>(new FixedProxy(linear.Get(), "com.velquor.vk.LinearRawConverterAlgorithm/1.0")).Get());
    exports->Add(Ref<qvl::IObject>(new FixedProxy(gamma.Get(), "com.velquor.vk.GammaRawConverterAlgorithm/1.0")).Get());
    Ref<vk::CBasicRAWStereoImageFactory>& factory = wiring.factory;
    factory->SetImport("RawConverters", static_cast<qvl::ICollection*>(exports.Get()));

    Ref<qvl::IImageFactory> images(new qvl::ImageFactory());
    Ref<qvl::IConstImage> halves[2];
    for (int i = 0; i < 2; ++i) {
        Ref<qvl::IImage> made;
        // The halves are 3 and 4 wide, so a swap of left and right anywhere between the stack and
        // the pair shows in a width.
        ASSERT_EQ(0, images->CreateImage(3 + i, 2, qvl::IF_RGB, qvl::IR_16U, qvl::IO_BOTTOMLEFT, made.OutParam()));
        ASSERT_EQ(0, images->ToConstImage(Ref<qvl::IImage>::Adopt(made.Detach()).Get(), halves[i].OutParam()));
    }
    Ref<vk::IStereoImage1> first, second;
    ASSERT_EQ(0, factory->CreateStereoImage(halves[0].Get(), halves[1].Get(), first.OutParam()));
    ASSERT_EQ(0, factory->CreateStereoImage(halves[0].Get(), halves[1].Get(), second.OutParam()));
    // Each pair has a Gamma converter of its own, though Gamma is not the first export.
    EXPECT_TRUE(linear->made.empty());
    // Two pairs, two converters: changing the parameters of one pair must not convert the other.
    ASSERT_EQ(2u, gamma->made.size());
    // Made, a pair is converted as its converter is set and then once more.
    EXPECT_EQ(2, gamma->made[0]->conversions);
    Ref<qvl::IConstImage> left, right;
    first->GetLeftImage(left.OutParam());
    first->GetRightImage(right.OutParam());
    ASSERT_TRUE(left && right);
    EXPECT_EQ(qvl::IR_8U, left->GetRepres());
    EXPECT_EQ(3, left->GetWidth());  // index 0 of the converted stack is the left half
    EXPECT_EQ(4, right->GetWidth());
    EXPECT_EQ(3, first->GetWidth());

    // A failed conversion keeps the pair shown; a good one replaces both halves.
    CHalvingConverter* converter = gamma->made[0].Get();
    // The switch and the event together play a converter whose new settings do not work out. The
    // pair must go on showing the images it has.
    converter->fail = true;
    converter->ChangeParams();
    Ref<qvl::IConstImage> kept;
    first->GetLeftImage(kept.OutParam());
    EXPECT_EQ(left.Get(), kept.Get());
    converter->fail = false;
    converter->ChangeParams();
    first->GetLeftImage(kept.OutParam());
    // A new image object means a new conversion; its content is not compared, as the double does
    // not fill in pixels.
    EXPECT_NE(left.Get(), kept.Get());
    // A converter that succeeds without a stack, or with one image only,
    // leaves the pair as it was: no crash, no pair of two conversions.
    Ref<qvl::IConstImage> shownLeft = kept, shownRight;
    first->GetRightImage(shownRight.OutParam());
    // With 0 the converter reports success and hands out nothing, with 1 it hands out a stack of
    // one image. In both cases neither half may be exchanged, since a new left beside an old right
    // would mix two conversions.
    for (int given : {0, 1}) {
        converter->given = given;
        converter->ChangeParams();
        Ref<qvl::IConstImage> nowLeft, nowRight;
        first->GetLeftImage(nowLeft.OutParam());
        first->GetRightImage(nowRight.OutParam());
        EXPECT_EQ(shownLeft.Get(), nowLeft.Get()) << given;
        EXPECT_EQ(shownRight.Get(), nowRight.Get()) << given;
    }
    // Back to full stacks, so that the failure tested below comes from the fail switch alone.
    converter->given = 2;
    Ref<vk::server::IStereoRAWPictureData> raw = qvl::QueryRef<vk::server::IStereoRAWPictureData>(first.Get());
    Ref<qvl::IConstImage> rawLeft;
    raw->GetLeftRawImage(rawLeft.OutParam());
    // The raw halves are the objects given to the factory, untouched by the conversions in
    // between.
    EXPECT_EQ(halves[0].Get(), rawLeft.Get());
    // A conversion that fails is told by the converter alone.
    converter->fail = true;
    testing::internal::CaptureStdout();
    converter->ChangeParams();
    const std::string told = testing::internal::GetCapturedStdout();
    // Whatever is printed must not come from the pair itself, so a failing converter is not
    // reported twice.
    EXPECT_EQ(std::string::npos, told.find("RAWStereoImage")) << told;
    converter->fail = false;
}

}  // namespace

// A new image item as its factory makes it, with its texts, its metadata map,
// its events, its user data and the interfaces it answers.
TEST_F(PictureDataTest, AnImageItemKeepsItsNamesMapSubscribersAndUserData)
{
    // Without the map import a new item would have no factory to get its metadata map from, and
    // without the string import its texts would not pass through the wired factory.
    KindImports imports;
    Ref<vk::CBasicImageFactory> factory;
    vk::CBasicImageFactory::GetInstance(&factory);
    const Ref<qvl::IConstImage> image = ConstImage(3, qvl::IR_8U);
    Ref<vk::IPictureData> picture;
    testing::internal::CaptureStdout();
    EXPECT_EQ(qvl::STATUS_PRECONDITION, factory->CreatePictureData(nullptr, picture.OutParam()));
    EXPECT_EQ(qvl::STATUS_PRECONDITION, factory->CreatePictureData(image.Get(), nullptr));
    // Each refused call prints its own check line: one for the missing image, one for the missing
    // out pointer.
    EXPECT_EQ(2, CountOf(testing::internal::GetCapturedStdout(), "QVL_CHECK_PRECOND: ["));
    EXPECT_FALSE(picture);
    ASSERT_EQ(0, factory->CreatePictureData(image.Get(), picture.OutParam()));

    Ref<vk::IFileData> file = qvl::QueryRef<vk::IFileData>(picture.Get());
    ASSERT_TRUE(file);
    Ref<qvl::IString> text;
    ASSERT_EQ(0, file->GetName(text.OutParam()));
    EXPECT_STREQ("Image", text->GetString());
    ASSERT_EQ(0, file->GetType(text.OutParam()));
    EXPECT_STREQ("Mono", text->GetString());
    // Seeded with true, so that an answer that leaves the variable alone does not pass as false.
    bool has = true;
    ASSERT_EQ(0, file->HasFileName(&has));
    // A new item has no file name, though GetFileName still succeeds on it. Calling SetFileName is
    // what turns the answer to true.
    EXPECT_FALSE(has);
    ASSERT_EQ(0, file->GetFileName(text.OutParam()));
    EXPECT_STREQ("", text->GetString());
    ASSERT_EQ(0, file->SetFileName(""));
    ASSERT_EQ(0, file->HasFileName(&has));
    EXPECT_TRUE(has);
    void* part = nullptr;
    ASSERT_EQ(0, picture->QueryInterface("com.velquor.vk.IData/1.0", &part));
    // Gives back the reference the query took, which no Ref holds here.
    static_cast<qvl::IObjectBase*>(part)->Release();
    // Versions are matched by the whole identifier: an id the table does not list is refused, even
    // when just its minor number differs.
    EXPECT_EQ(qvl::STATUS_NO_INTERFACE, picture->QueryInterface("com.velquor.vk.IFileData/1.1", &part));

    // The map is the item's own and shared, not copied; changing it says
    // nothing until the holder is told.
    Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(picture.Get());
    Ref<qvl::ISimpleMap> map, again;
    ASSERT_EQ(0, container->GetMetadata(map.OutParam()));
    ASSERT_TRUE(map);
    Ref<qvl::ISimpleMapIterator> entries;
    ASSERT_GE(map->GetIterator(entries.OutParam()), 0);
    // An iterator without a value right after it was made shows that the map starts out empty.
    EXPECT_EQ(nullptr, entries->GetValue());
    ASSERT_EQ(0, container->GetMetadata(again.OutParam()));
    EXPECT_EQ(map.Get(), again.Get());
    Ref<CEventNotes> notes(new CEventNotes);
    // The same receiver is subscribed twice to one event and once to another, under the cookies 7,
    // 8 and 9, so the notes below show which subscription was served.
    picture->UpdatedEvent(notes.Get(), 7, true);
    picture->UpdatedEvent(notes.Get(), 8, true);
    container->MetadataUpdatedEvent(notes.Get(), 9, true);
    map->SetString("VK/1.0\\Note", "seen");
    Ref<qvl::IString> seen;
    // Read through the second reference: the entry set through the first one is there, because
    // both are the same map.
    ASSERT_GE(again->GetString("VK/1.0\\Note", seen.OutParam()), 0);
    EXPECT_STREQ("seen", seen->GetString());
    EXPECT_TRUE(notes->notes.empty());
    EXPECT_EQ(0, container->NotifyMetadataUpdated());
    // Setting the map the item already has fires the event again. With the explicit notification
    // before it, that makes the two notes with cookie 9.
    EXPECT_EQ(0, container->SetMetadata(map.Get()));
    ASSERT_EQ(0, container->GetMetadata(again.OutParam()));
    EXPECT_EQ(map.Get(), again.Get());
    // A null map is refused by its one check line, and the map stays.
    testing::internal::CaptureStdout();
    EXPECT_EQ(qvl::STATUS_NULL_POINTER, container->SetMetadata(nullptr));
    const std::string refused = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1, CountOf(refused, "QVL_RETURN_EPOINTER_IF_NULL: [")) << refused;
    // A single line break in the output means a single message, so no second layer reports the
    // same refusal.
    EXPECT_EQ(1, CountOf(refused, "\n")) << refused;
    ASSERT_EQ(0, container->GetMetadata(again.OutParam()));
    EXPECT_EQ(map.Get(), again.Get());
    EXPECT_EQ((std::vector<std::string>{"MetadataUpdated:null:9", "MetadataUpdated:null:9"}), notes->notes);

    // Each subscription is told once per firing; one disconnect removes one;
    // the image stays the one given.
    notes->notes.clear();
    EXPECT_EQ(0, picture->Update());
    picture->UpdatedEvent(notes.Get(), 7, false);
    EXPECT_EQ(0, picture->Update());
    // The first Update reaches 7 and 8, in the order they subscribed. After 7 is taken off, the
    // second Update reaches 8 alone, which makes three notes.
    EXPECT_EQ((std::vector<std::string>{"Updated:null:7", "Updated:null:8", "Updated:null:8"}), notes->notes);
    Ref<qvl::IConstImage> held;
    ASSERT_EQ(0, picture->GetImage(held.OutParam()));
    EXPECT_EQ(image.Get(), held.Get());
    // The two events share one list: a null receiver empties it for both.
    notes->notes.clear();
    picture->UpdatedEvent(nullptr, 0, false);
    picture->Update();
    container->NotifyMetadataUpdated();
    EXPECT_TRUE(notes->notes.empty());

    Ref<qvl::IUserDataContainer> user = qvl::QueryRef<qvl::IUserDataContainer>(picture.Get());
    ASSERT_TRUE(user);
    Ref<qvl::IObject> stored;
    EXPECT_EQ(qvl::STATUS_KEY_ABSENT, user->GetUserData("marker", stored.OutParam()));
    // An absent key is told by its own status and leaves the out reference empty.
    EXPECT_FALSE(stored);
    ASSERT_EQ(0, user->SetUserData("marker", notes.Get()));
    EXPECT_EQ(qvl::STATUS_KEY_FOUND, user->GetUserData("marker", stored.OutParam()));
    // The cast goes through INotifiable3, the base under which the receiver was passed in, since
    // the stored pointer is that part of the object.
    EXPECT_EQ(static_cast<qvl::IObject*>(static_cast<qvl::INotifiable3*>(notes.Get())), stored.Get());
    // Storing null under a key removes the entry; the next lookup answers as if the key had never
    // been set.
    ASSERT_EQ(0, user->SetUserData("marker", nullptr));
    EXPECT_EQ(qvl::STATUS_KEY_ABSENT, user->GetUserData("marker", stored.OutParam()));
}

// A RAW item lets go of its display image, its samples and then its
// converter; a RAW pair of its samples, its display pair and then its
// converter; both of their metadata map after that.
TEST_F(PictureDataTest, RawItemsLetGoOfTheirImagesBeforeTheirConverter)
{
    // Checks the order in which raw items release what they hold. Each watched object sends a
    // Destroyed event at its end, and its cookie is its expected place in the order.
    Ref<qvl::CSimpleMapFactory> maps;
    qvl::CSimpleMapFactory::GetInstance(&maps);
    Ref<CEventNotes> gone(new CEventNotes);
    // Subscribes one shared receiver to an object, so the ends of different objects land in a
    // single ordered list.
    const auto watch = [&gone](qvl::IObject* object, uintptr_t cookie) { object->Subscribe(gone.Get(), cookie); };
    Ref<qvl::ISimpleMap> metadata = static_cast<qvl::IFactory*>(maps.Get())->CreateRef<qvl::ISimpleMap>();
    ASSERT_TRUE(metadata);
    {
        Ref<qvl::IConstImage> raw = ConstImage(4, qvl::IR_16U);
        Ref<CHalvingConverter> converter(new CHalvingConverter);
        Ref<vk::CBasicRAWImage> item(new vk::CBasicRAWImage(raw.Get(), metadata.Get(), converter.Get()));
        Ref<qvl::IConstImage> display;
        ASSERT_EQ(0, item->GetImage(display.OutParam()));
        ASSERT_TRUE(display);
        watch(display.Get(), 1);
        watch(raw.Get(), 2);
        watch(static_cast<vk::IRawConverterAlgorithm*>(converter.Get()), 3);
        watch(metadata.Get(), 4);
        // The test drops its own references so that the item holds the last ones. Were one kept
        // here, that object would outlive the item and its note would come too late or not at all.
        display.Reset();
        raw.Reset();
        converter.Reset();
        metadata.Reset();
    }
    // Display image, samples, converter, metadata: the notes come in the order 1 to 4 when the
    // item is destroyed at the end of the block.
    EXPECT_EQ(
        (std::vector<std::string>{"Destroyed:null:1", "Destroyed:null:2", "Destroyed:null:3", "Destroyed:null:4"}),
        gone->notes);

    // Needed for the second half: a raw pair converts through an image stack, and without the
    // stack factory there would be no display images to watch.
    StereoStacks wiring;
    gone->notes.clear();
    metadata = static_cast<qvl::IFactory*>(maps.Get())->CreateRef<qvl::ISimpleMap>();
    {
        Ref<qvl::IConstImage> left = ConstImage(3, qvl::IR_16U), right = ConstImage(3, qvl::IR_16U);
        Ref<CHalvingConverter> converter(new CHalvingConverter);
        Ref<vk::CRAWStereoImage> pair(
            new vk::CRAWStereoImage("pair", left.Get(), right.Get(), metadata.Get(), converter.Get()));
        Ref<qvl::IConstImage> shownLeft, shownRight;
        ASSERT_EQ(0, pair->GetLeftImage(shownLeft.OutParam()));
        ASSERT_EQ(0, pair->GetRightImage(shownRight.OutParam()));
        ASSERT_TRUE(shownLeft && shownRight);
        // Within the samples and within the display images the right one is expected to go before
        // the left one, hence the cookies 1 and 2, then 3 and 4.
        watch(right.Get(), 1);
        watch(left.Get(), 2);
        watch(shownRight.Get(), 3);
        watch(shownLeft.Get(), 4);
        watch(static_cast<vk::IRawConverterAlgorithm*>(converter.Get()), 5);
        watch(metadata.Get(), 6);
        // All four image references of the test go, raw and shown alike, which leaves the pair as
        // the last holder when the block ends.
        for (Ref<qvl::IConstImage>* image : {&left, &right, &shownLeft, &shownRight})
            image->Reset();
        converter.Reset();
        metadata.Reset();
    }
    EXPECT_EQ((std::vector<std::string>{"Destroyed:null:1", "Destroyed:null:2", "Destroyed:null:3", "Destroyed:null:4",
                                        "Destroyed:null:5", "Destroyed:null:6"}),
              gone->notes);
}

// A stereo factory is asked for by the image factory's identifier; its items
// have no file until one is set, and tell each subscription of every Update.
TEST_F(PictureDataTest, AStereoItemTellsEachSubscriptionOfItsUpdates)
{
    KindImports imports;
    Ref<vk::CBasicStereoImageFactory> factory;
    vk::CBasicStereoImageFactory::GetInstance(&factory);
    void* part = nullptr;
    ASSERT_EQ(0, factory->QueryInterface("com.velquor.general.qvl.IImageFactory/1.0", &part));
    // The void pointer is compared with the IStereoImageFactory part, because that is the address
    // the query hands out and it need not be the start of the object.
    EXPECT_EQ(static_cast<vk::IStereoImageFactory*>(factory.Get()), part);
    // Pays back the reference taken by the query above.
    factory->Release();
    const Ref<qvl::IConstImage> left = ConstImage(3, qvl::IR_8U), right = ConstImage(3, qvl::IR_8U);
    Ref<vk::IStereoImage1> pair;
    ASSERT_EQ(0, factory->CreateStereoImage(left.Get(), right.Get(), pair.OutParam()));
    bool has = true;
    ASSERT_EQ(0, qvl::QueryRef<vk::IFileData>(pair.Get())->HasFileName(&has));
    EXPECT_FALSE(has);
    Ref<CEventNotes> notes(new CEventNotes);
    pair->UpdatedEvent(notes.Get(), 5, true);
    pair->UpdatedEvent(notes.Get(), 6, true);
    EXPECT_EQ(0, pair->Update());
    // One Update reaches both subscriptions of the same receiver, in the order they were made, and
    // carries no argument.
    EXPECT_EQ((std::vector<std::string>{"Updated:null:5", "Updated:null:6"}), notes->notes);
    Ref<qvl::IConstImage> held;
    pair->GetLeftImage(held.OutParam());
    EXPECT_EQ(left.Get(), held.Get());
    pair->UpdatedEvent(nullptr, 0, false);
}

namespace {

// The real image utilities behind their first version alone.
class CFirstVersionKit : public PictureKit::IPictureKit, public qvl::ObjectImpl {
public:
    // Every operation is passed on unchanged to the wrapped kit, which is held by reference. What
    // this class takes away is the later versions of the interface.
    explicit CFirstVersionKit(PictureKit::IPictureKit* kit) : m_kit(kit) {}
    QVL_IMPLEMENT_OBJECT(CFirstVersionKit)
    int QueryInterface(const char* id, void** out) override
    {
        // No later version is listed, so asking this object for one fails, although the kit behind
        // it would answer.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<PictureKit::IPictureKit>(PictureKit::IPictureKit::IID(), this),
                                    qvl::QueryPart<PictureKit::IPictureKit>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<PictureKit::IPictureKit>(qvl::IObjectBase::IID(), this)});
    }
    int ReadImage(const char* path, qvl::IImage** image, int format, int orientation) override
    {
        return m_kit->ReadImage(path, image, format, orientation);
    }
    int ReadSideBySideImage(const char* path, qvl::IImage** left, qvl::IImage** right, int format,
                            int orientation) override
    {
        return m_kit->ReadSideBySideImage(path, left, right, format, orientation);
    }
    int WriteImage(const char* path, qvl::IConstImage* image, int quality) override
    {
        return m_kit->WriteImage(path, image, quality);
    }
    int WriteSideBySideImage(const char* path, qvl::IConstImage* left, qvl::IConstImage* right, int quality) override
    {
        return m_kit->WriteSideBySideImage(path, left, right, quality);
    }
    int ConvertImage(int actualFormat, int actualOrientation, qvl::IImage* image) override
    {
        return m_kit->ConvertImage(actualFormat, actualOrientation, image);
    }
    int ReadImageMetadata(const char* path, qvl::ISimpleMap** metadata) override
    {
        return m_kit->ReadImageMetadata(path, metadata);
    }
    int WriteImageMetadata(const char* path, qvl::ISimpleMap* metadata) override
    {
        return m_kit->WriteImageMetadata(path, metadata);
    }

private:
    Ref<PictureKit::IPictureKit> m_kit;
};

}  // namespace

// Each loader and saver asks the image utilities for the version it uses:
// the stereo roads the first, the picture roads 1.2.
TEST_F(PictureDataTest, EachRoadAsksTheImageUtilitiesForItsOwnVersion)
{
    Ref<PictureKit::CPictureKit> kit;
    PictureKit::CPictureKit::GetInstance(&kit);
    // The same utilities do the work in both cases, so a difference in the results below comes
    // from the version asked for and not from the way files are read.
    Ref<CFirstVersionKit> first(new CFirstVersionKit(static_cast<PictureKit::IPictureKit3*>(kit.Get())));
    const Ref<qvl::IObject> firstProxy = ProxyOf(static_cast<PictureKit::IPictureKit*>(first.Get()));
    const Ref<qvl::IObject> realProxy = ProxyOf(static_cast<PictureKit::IPictureKit3*>(kit.Get()));
    const Ref<vk::CStereoImageLoader> stereo = Instance<vk::CStereoImageLoader>();
    const Ref<vk::CStereoImage16BitSaver> stereo16 = Instance<vk::CStereoImage16BitSaver>();
    const Ref<vk::CImageLoader> pictures = Instance<vk::CImageLoader>();
    const Ref<vk::CImageSaver> saver = Instance<vk::CImageSaver>();
    // The four singletons whose import is exchanged for this test and put back at its end.
    const std::vector<qvl::IImportsContainer*> users = {stereo.Get(), stereo16.Get(), pictures.Get(), saver.Get()};
    // The real utilities come back whatever the test finds.
    struct Restore {
        // Held by reference, so the list has to be declared before the guard. Locals are destroyed
        // in reverse order, which keeps both the list and the proxy alive while the destructor
        // runs.
        const std::vector<qvl::IImportsContainer*>& users;
        qvl::IObject* real;
        // Runs on every way out of the test, also when a fatal assertion returns early. Otherwise
        // the tests that follow would load through the first version alone.
        ~Restore()
        {
            for (qvl::IImportsContainer* user : users)
                user->SetImport("ImageUtils", real);
        }
    } restore{users, realProxy.Get()};
    for (qvl::IImportsContainer* user : users)
        ASSERT_EQ(0, user->SetImport("ImageUtils", firstProxy.Get()));

    const std::string path = s_folder + "/first16.pns";
    ASSERT_TRUE(cvref::Encode(Picture16(6, 3, 4), path + ".png"));
    ASSERT_EQ(0, std::rename((path + ".png").c_str(), path.c_str()));
    Ref<vk::IData> pair;
    // A 16-bit pair is loaded and then saved with its samples, which takes both stereo classes
    // through the first version of the utilities.
    ASSERT_EQ(0, stereo->LoadData(path.c_str(), pair.OutParam()));
    EXPECT_EQ(0, stereo16->SaveData((s_folder + "/first16-saved.pns").c_str(), pair.Get()));
    Ref<vk::IData> picture;
    // Catches what the refused load prints, so that an expected failure does not clutter the
    // test's output. The text itself is not checked.
    testing::internal::CaptureStdout();
    EXPECT_EQ(qvl::STATUS_FAIL, pictures->LoadData((s_folder + "/picture.png").c_str(), picture.OutParam()));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(picture);
}

// The picture loader is a loader of the second generation and nothing more:
// it takes no options, so whoever has options for a load (the command line)
// loads a picture through its plain LoadData.
TEST_F(PictureDataTest, ThePictureLoaderAnswersTheSecondLoaderGenerationAlone)
{
    // The ids cover the generation the loader answers, the base interfaces, and three loader ids
    // it must refuse: a later minor version, the first generation and the multi loader.
    const Ref<vk::CImageLoader> loader = Instance<vk::CImageLoader>();
    const struct {
        const char* id;
        int answer;
    } cases[] = {
        {"com.velquor.vk.IDataLoader/2.0", 0},
        {"com.velquor.general.qvl.IObject/1.0", 0},
        {"com.velquor.general.qvl.IObjectBase/1.0", 0},
        {"com.velquor.general.qvl.IImportsContainer/1.0", 0},
        {"com.velquor.vk.IDataLoader/2.1", qvl::STATUS_NO_INTERFACE},
        {"com.velquor.vk.IDataLoader/1.0", qvl::STATUS_NO_INTERFACE},
        {"com.velquor.vk.IMultiDataLoader/2.0", qvl::STATUS_NO_INTERFACE},
    };
    for (const auto& c : cases) {
        void* part = nullptr;
        EXPECT_EQ(c.answer, loader->QueryInterface(c.id, &part)) << c.id;
        // The pointer has to agree with the status: set for an id that is answered, still null for
        // one that is refused.
        EXPECT_EQ(c.answer == 0, part != nullptr) << c.id;
        // A successful query took a reference, which is given back here; a refused one took none.
        if (part != nullptr)
            static_cast<qvl::IObject*>(part)->Release();
    }
}

// A loaded picture is named by its whole file name, blanks and extension
// included, and keeps the path as given; what cannot be loaded leaves the
// caller's pointer alone; a null path is -4 to the loaders, -7 to the savers.
TEST_F(PictureDataTest, LoadedItemsTakeTheirFileNameAndRefusalsLeaveNothing)
{
    const std::string path = s_folder + "/a cut stone.jpg";
    // The name has blanks and a jpg extension to show that nothing is trimmed. Jpeg is lossy, so
    // names and paths are compared here and not pixels.
    ASSERT_TRUE(cvref::Encode(s_truth, path));
    Ref<vk::CImageLoader> loader;
    vk::CImageLoader::GetInstance(&loader);
    Ref<vk::IData> data;
    ASSERT_EQ(0, loader->LoadData(path.c_str(), data.OutParam()));
    Ref<qvl::IString> text;
    data->GetName(text.OutParam());
    EXPECT_STREQ("a cut stone.jpg", text->GetString());
    data->GetType(text.OutParam());
    EXPECT_STREQ("Mono", text->GetString());
    qvl::QueryRef<vk::IFileData>(data.Get())->GetFileName(text.OutParam());
    EXPECT_EQ(path, text->GetString());

    Ref<vk::CStereoImageLoader> stereo;
    vk::CStereoImageLoader::GetInstance(&stereo);
    // A plain copy of the pointer without a reference of its own. It serves as a mark: a loader
    // that wrote null or a new item into it on failure would be found out.
    vk::IData* untouched = data.Get();
    EXPECT_LT(loader->LoadData((s_folder + "/missing.png").c_str(), &untouched), 0);
    EXPECT_LT(stereo->LoadData((s_folder + "/missing.jps").c_str(), &untouched), 0);
    EXPECT_EQ(data.Get(), untouched);
    testing::internal::CaptureStdout();
    EXPECT_EQ(qvl::STATUS_NULL_POINTER, loader->LoadData(nullptr, &untouched));
    EXPECT_EQ(qvl::STATUS_NULL_POINTER, loader->LoadData(path.c_str(), nullptr));
    EXPECT_EQ(qvl::STATUS_NULL_POINTER, stereo->LoadData(nullptr, &untouched));
    // Three calls with one null argument each, a null path twice and a null out pointer once, must
    // leave three check lines.
    EXPECT_EQ(3, CountOf(testing::internal::GetCapturedStdout(), "QVL_RETURN_EPOINTER_IF_NULL: ["));
    EXPECT_EQ(data.Get(), untouched);

    // A stereo pair is no picture to the image saver.
    Ref<vk::CBasicStereoImageFactory> pairs;
    vk::CBasicStereoImageFactory::GetInstance(&pairs);
    // One image serves as both halves, which is enough here, since the pair is refused for its
    // kind and not for its content.
    const Ref<qvl::IConstImage> half = ConstImage(3, qvl::IR_8U);
    Ref<vk::IStereoImage1> pair;
    ASSERT_EQ(0, pairs->CreateStereoImage(half.Get(), half.Get(), pair.OutParam()));
    Ref<vk::CImageSaver> saver;
    vk::CImageSaver::GetInstance(&saver);
    EXPECT_EQ(qvl::STATUS_PRECONDITION,
              saver->SaveData((s_folder + "/pair.png").c_str(), qvl::QueryRef<vk::IData>(pair.Get()).Get()));
    // The refusal comes before the file is opened for writing, so nothing is left under that name.
    EXPECT_FALSE(std::filesystem::exists(s_folder + "/pair.png"));
}
