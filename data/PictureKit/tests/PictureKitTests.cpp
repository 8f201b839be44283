/*
 * Holds the kit's picture reading, writing and conversion against reference pixels. A reference is
 * a cvref::Raw with its top row first and blue first; Expected turns it into the bytes that an
 * image of a given format and row order should hold, ImageOf fills an image with them and Pixels
 * takes an image's bytes out again. The fixture makes the picture files and one shared kit for its
 * tests, so a test that changes an import sets it back. Error texts and log entries are checked
 * with factories that refuse or are strict, and two tests outside the fixture cover the transform
 * arithmetic and the JPEG reader alone.
 */
#include "PictureKit.h"
#include "PictureKitSuite.h"
#include "QvlException.h"
#include "TransformsMap.h"

#include <CommaLocale.h>
#include <CvReference.h>
#include <ImageFactory.h>
#include <ScratchFolder.h>
#include <ShellAndFiles.h>
#include <SimpleMapFactory.h>

#include <FixedProxy.h>
#include <ServiceTestDoubles.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using PictureKit::CPictureKit;
using qvl::Ref;

namespace {

using testing_support::FixedProxy;

using qvltest::Env;

// The two things a caller chooses for a read; size and sample width come from the file.
struct Kind {
    int format;
    int orientation;
};
// Three channel layouts times two row orders: the full set that the reading tests go through.
const Kind kKinds[] = {{qvl::IF_RGB, qvl::IO_TOPLEFT},  {qvl::IF_RGB, qvl::IO_BOTTOMLEFT},
                       {qvl::IF_BGR, qvl::IO_TOPLEFT},  {qvl::IF_BGR, qvl::IO_BOTTOMLEFT},
                       {qvl::IF_RGBA, qvl::IO_TOPLEFT}, {qvl::IF_RGBA, qvl::IO_BOTTOMLEFT}};

// The buffer that an image of the format and orientation holds for a picture
// that OpenCV reads as ref (rows top first, blue first).
std::vector<uint8_t> Expected(const cvref::Raw& ref, int format, int orientation)
{
    const int b = ref.sampleBytes;
    const int outChannels = format == qvl::IF_RGBA ? 4 : 3;
    // Rows follow one another without padding, so comparing this buffer with an image's also
    // demands a stride of width x channels x bytes per sample.
    std::vector<uint8_t> out(size_t(ref.width) * ref.height * outChannels * b);
    for (int y = 0; y < ref.height; ++y) {
        // For a bottom-up image the top row of the reference goes last: with a height of 5, y = 0
        // lands in row 4 and y = 4 in row 0.
        const int row = orientation == qvl::IO_TOPLEFT ? y : ref.height - 1 - y;
        for (int x = 0; x < ref.width; ++x) {
            const uint8_t* in = &ref.bytes[(size_t(y) * ref.width + x) * ref.channels * b];
            uint8_t* to = &out[(size_t(row) * ref.width + x) * outChannels * b];
            // A grey reference has one channel, so all three indices fall on it and the grey value
            // is repeated in each colour.
            const int blue = 0, green = ref.channels == 1 ? 0 : 1, red = ref.channels == 1 ? 0 : 2;
            // For each output place, the reference channel it is taken from: 0, 1, 2 for BGR and
            // 2, 1, 0 for RGB and RGBA. Whole samples are copied, so the two bytes of a 16-bit
            // sample stay in their order.
            const int order[3] = {format == qvl::IF_BGR ? blue : red, green, format == qvl::IF_BGR ? red : blue};
            for (int c = 0; c < 3; ++c)
                std::memcpy(to + c * b, in + order[c] * b, size_t(b));
            // Alpha is carried over when the reference has it. Otherwise it is filled with the
            // largest value, 0xFF or 0xFFFF, which makes the picture opaque.
            if (outChannels == 4) {
                if (ref.channels == 4)
                    std::memcpy(to + 3 * b, in + 3 * b, size_t(b));
                else
                    std::memset(to + 3 * b, 0xFF, size_t(b));
            }
        }
    }
    return out;
}

std::vector<uint8_t> Pixels(qvl::IImage* image)
{
    // The data pointer is used between lock and unlock, and the bytes are copied out, so the
    // result stays valid after the image changes or goes.
    image->LockForRead();
    const uint8_t* data = static_cast<const uint8_t*>(image->GetConstData());
    std::vector<uint8_t> bytes(data, data + size_t(image->GetStride()) * image->GetHeight());
    image->Unlock();
    return bytes;
}

// Makes an image that shows the same picture as truth whatever format and row order are asked for,
// so tests can vary the layout and still compare with one reference.
Ref<qvl::IImage> ImageOf(const cvref::Raw& truth, int format, int orientation)
{
    Ref<qvl::IImage> image;
    qvl::ImageFactory factory;
    // The factory lives on the stack. The extra reference keeps its count above zero while others
    // take and release theirs, so it is not deleted as if it came from the heap.
    factory.AddRef();
    // Not a fatal check, because gtest allows those only in functions that return nothing.
    EXPECT_EQ(0, factory.CreateImage(truth.width, truth.height, format,
                                     truth.sampleBytes == 2 ? qvl::IR_16U : qvl::IR_8U, orientation, image.OutParam()));
    const std::vector<uint8_t> pixels = Expected(truth, format, orientation);
    image->LockForWrite();
    std::memcpy(image->GetData(), pixels.data(), pixels.size());
    image->Unlock();
    return image;
}

// Gives pixels that are the same on each run and differ by seed: the first byte is 17 for seed 1
// and 34 for seed 2. The shifted index mixed in keeps the pattern from repeating every 256 bytes,
// so a row or half put in the wrong place shows up.
cvref::Raw Truth(int width, int height, int sampleBytes, int seed)
{
    cvref::Raw raw;
    raw.width = width;
    raw.height = height;
    raw.channels = 3;
    raw.sampleBytes = sampleBytes;
    raw.bytes.resize(size_t(width) * height * 3 * sampleBytes);
    for (size_t i = 0; i < raw.bytes.size(); ++i)
        raw.bytes[i] = uint8_t((i * 131 + seed * 17) ^ (i >> 3));
    return raw;
}

// Wires the kit by hand with an image factory and a map factory, where the other suites use the
// common wiring.
class PictureKitTest : public picturekittest::PictureKitSuite {
protected:
    static void SetUpTestSuite()
    {
        MakeFolder("picturekit-files");
        ASSERT_TRUE(cvref::Run("--version >/dev/null 2>&1 || true"));
        const std::string script = Env("QVL_SOURCE_DIR") + "/data/PictureKit/tests/picture_files.py";
        ASSERT_EQ(0, std::system(("/usr/bin/python3 '" + script + "' '" + s_folder + "'").c_str()));
        CPictureKit::GetInstance(&s_kit);
        // Folder and imports are set before OnImportsLoaded, the call that ends the set-up and
        // whose result is checked.
        s_kit->SetLibraryFolder(Env("QVL_BIN_DIR"));
        Ref<qvl::IImageFactory> images(new qvl::ImageFactory());
        Ref<qvl::CSimpleMapFactory> maps;
        qvl::CSimpleMapFactory::GetInstance(&maps);
        s_kit->SetImport("ImageFactory", Ref<qvl::IObject>(new FixedProxy(images.Get())).Get());
        // The map factory is cast to its factory interface first, so the proxy carries that
        // interface and not the concrete class.
        s_kit->SetImport("SimpleMapFactory",
                         Ref<qvl::IObject>(new FixedProxy(static_cast<qvl::IFactory*>(maps.Get()))).Get());
        ASSERT_EQ(0, s_kit->OnImportsLoaded());
    }
    // Reads the stored reference that lies beside a picture under the picture's full name, as in
    // rgb8.png.cvref.
    static cvref::Raw Reference(const std::string& name)
    {
        cvref::Raw raw;
        EXPECT_TRUE(cvref::ReadRaw(File(name) + ".cvref", &raw)) << name;
        return raw;
    }
};

// Twelve files in six layouts make 72 reads. Grey, palette and alpha pictures are among them, so
// widening to three channels, dropping alpha and filling it in are all covered.
TEST_F(PictureKitTest, ReadsEveryBitmapKindAsOpenCvInEveryFormatAndRowOrder)
{
    for (const char* name : {"rgb8.png", "rgba8.png", "grey8.png", "rgb16.png", "grey16.png", "rgba16.png", "rgb8.bmp",
                             "palette8.bmp", "rgb8.tif", "rgb16.tif", "colour.jpg", "grey.jpg"}) {
        const cvref::Raw ref = Reference(name);
        for (const Kind& kind : kKinds) {
            Ref<qvl::IImage> image;
            ASSERT_EQ(0, s_kit->ReadImage(File(name).c_str(), image.OutParam(), kind.format, kind.orientation)) << name;
            EXPECT_EQ(ref.width, image->GetWidth());
            EXPECT_EQ(ref.height, image->GetHeight());
            EXPECT_EQ(kind.format, image->GetFormat());
            EXPECT_EQ(kind.orientation, image->GetOrientation());
            // The sample width follows the file: a 16-bit picture stays 16-bit and is not reduced
            // to the more common 8.
            EXPECT_EQ(ref.sampleBytes == 2 ? qvl::IR_16U : qvl::IR_8U, image->GetRepres());
            // Compared inside a truth check, so a mismatch prints the name and layout and not two
            // whole buffers.
            EXPECT_TRUE(Pixels(image.Get()) == Expected(ref, kind.format, kind.orientation))
                << name << " format " << kind.format << " orientation " << kind.orientation;
        }
    }
}

TEST_F(PictureKitTest, RefusesWhatItCannotRead)
{
    // One reference serves all the refused reads and is checked at the end, so a single one that
    // left an image behind would be seen.
    Ref<qvl::IImage> image;
    // The file is one that reads well in other tests, so it is the requested grey format that is
    // refused, with a code different from that of an unreadable file.
    EXPECT_EQ(PictureKit::PK_FAILED_PRECONDITION,
              s_kit->ReadImage(File("rgb8.png").c_str(), image.OutParam(), qvl::IF_GRAY, 0));
    // The name promises a PNG and the content is plain text: the content decides.
    std::ofstream(File("noise.png")) << "no picture at all";
    EXPECT_EQ(PictureKit::PK_UNREADABLE_IMAGE, s_kit->ReadImage(File("noise.png").c_str(), image.OutParam(), 1, 0));
    // A folder and a device without an end are answered like any other unreadable file; a reader
    // that took /dev/zero at its word would not return.
    EXPECT_EQ(PictureKit::PK_UNREADABLE_IMAGE, s_kit->ReadImage(s_folder.c_str(), image.OutParam(), 1, 0));
    EXPECT_EQ(PictureKit::PK_UNREADABLE_IMAGE, s_kit->ReadImage("/dev/zero", image.OutParam(), 1, 0));
    // A name that is no UTF-8 is a name all the same: this one names no file.
    EXPECT_EQ(PictureKit::PK_UNREADABLE_IMAGE, s_kit->ReadImage("bad\xff.png", image.OutParam(), 1, 0));
    // A missing path is the caller's mistake and has its own code, apart from those for files.
    EXPECT_EQ(qvl::STATUS_NULL_POINTER, s_kit->ReadImage(nullptr, image.OutParam(), 1, 0));
    // Bitmaps of fewer than 8 bits, by every way in.
    for (const char* name : {"palette1.png", "palette4.png", "palette1.bmp", "palette4.bmp"}) {
        Ref<qvl::ISimpleMap> metadata;
        EXPECT_EQ(PictureKit::PK_UNREADABLE_IMAGE, s_kit->ReadImage(File(name).c_str(), image.OutParam(), 1, 0))
            << name;
        // The second entry point must refuse the same files with the same code, even though it is
        // asked for metadata and another format.
        EXPECT_EQ(PictureKit::PK_UNREADABLE_IMAGE,
                  s_kit->ReadImageWithFactory(File(name).c_str(), nullptr, image.OutParam(), metadata.OutParam(),
                                              qvl::IF_RGBA, qvl::IO_TOPLEFT))
            << name;
    }
    EXPECT_FALSE(image);
}

// Every version of the interface is the same table, and a version after
// the last is not answered.
TEST_F(PictureKitTest, AnswersItsFourVersionsWithOneTableAndNoOther)
{
    // The pointer for the newest version is kept as the measure for the others.
    void* last = nullptr;
    ASSERT_EQ(0, s_kit->QueryInterface("com.velquor.qvl.example.IPictureKit/1.3", &last));
    for (const char* id : {"com.velquor.qvl.example.IPictureKit/1.2", "com.velquor.qvl.example.IPictureKit/1.1",
                           "com.velquor.qvl.example.IPictureKit/1.0", "com.velquor.general.qvl.IObject/1.0",
                           "com.velquor.general.qvl.IObjectBase/1.0"}) {
        void* part = nullptr;
        EXPECT_EQ(0, s_kit->QueryInterface(id, &part)) << id;
        // Equal pointers mean that a caller with an older version, or with just the base
        // interface, works on the same table.
        EXPECT_EQ(last, part) << id;
        // A successful query hands out a reference that must be given back. The cast holds for
        // each id because the pointers have just been found equal.
        if (part != nullptr)
            static_cast<PictureKit::IPictureKit3*>(part)->Release();
    }
    static_cast<PictureKit::IPictureKit3*>(last)->Release();
    void* later = nullptr;
    // An unknown version must leave the out pointer null as well as return the code, so a caller
    // that checks either one is told.
    EXPECT_EQ(qvl::STATUS_NO_INTERFACE, s_kit->QueryInterface("com.velquor.qvl.example.IPictureKit/1.4", &later));
    EXPECT_EQ(nullptr, later);
}

TEST_F(PictureKitTest, WritesFilesThatOpenCvReadsUpright)
{
    struct Case {
        const char* name;
        int format, orientation, sampleBytes;
    };
    // The cases mix both row orders, both channel orders and both sample widths over three file
    // types, so an error in one conversion is not hidden by another.
    const Case cases[] = {{"w_rgb_bottom.png", qvl::IF_RGB, qvl::IO_BOTTOMLEFT, 1},
                          {"w_bgr_top.bmp", qvl::IF_BGR, qvl::IO_TOPLEFT, 1},
                          {"w_rgb16_bottom.png", qvl::IF_RGB, qvl::IO_BOTTOMLEFT, 2},
                          {"w_bgr16_top.tif", qvl::IF_BGR, qvl::IO_TOPLEFT, 2}};
    int seed = 0;
    for (const Case& c : cases) {
        // A new seed for each case gives each file its own pixels.
        const cvref::Raw truth = Truth(9, 5, c.sampleBytes, ++seed);
        Ref<qvl::IImage> image = ImageOf(truth, c.format, c.orientation);
        // The cast changes the pointer's type and nothing else: the object behind it is still a
        // mutable image.
        ASSERT_EQ(0, s_kit->WriteImage(File(c.name).c_str(), reinterpret_cast<qvl::IConstImage*>(image.Get()), 100));
        cvref::Raw written;
        ASSERT_TRUE(cvref::Decode(File(c.name), &written)) << c.name;
        EXPECT_EQ(truth.sampleBytes, written.sampleBytes) << c.name;
        // Decode gives the top row first and blue first, as truth has them. Equal bytes therefore
        // prove that the file is upright and its colours in place, even where the image was
        // bottom-up or red first.
        EXPECT_TRUE(truth.bytes == written.bytes) << c.name;
    }
    const cvref::Raw truth = Truth(4, 4, 1, 9);
    Ref<qvl::IImage> rgba = ImageOf(truth, qvl::IF_RGBA, 0);
    // PNG could hold alpha, yet an RGBA image is refused: the image's format is checked, not what
    // the file type could take.
    EXPECT_EQ(PictureKit::PK_FAILED_PRECONDITION,
              s_kit->WriteImage(File("w.png").c_str(), reinterpret_cast<qvl::IConstImage*>(rgba.Get()), 90));
    // The same pixels in a format that can be written, so the failures below come from the path
    // alone.
    Ref<qvl::IImage> rgb = ImageOf(truth, qvl::IF_RGB, 0);
    // No encoder for the extension, and a folder that does not exist: both
    // are failures, not silent successes.
    EXPECT_EQ(qvl::STATUS_FAIL,
              s_kit->WriteImage(File("w.jps").c_str(), reinterpret_cast<qvl::IConstImage*>(rgb.Get()), 90));
    EXPECT_EQ(qvl::STATUS_FAIL,
              s_kit->WriteImage(File("missing/w.png").c_str(), reinterpret_cast<qvl::IConstImage*>(rgb.Get()), 90));
}

TEST_F(PictureKitTest, SideBySidePairsRoundTripThroughOpenCv)
{
    for (int sampleBytes : {1, 2}) {
        const cvref::Raw left = Truth(6, 5, sampleBytes, 1), right = Truth(6, 5, sampleBytes, 2);
        // The two sides differ in channel order and row order, so the writer has to bring each to
        // a common layout before it can join them.
        Ref<qvl::IImage> l = ImageOf(left, qvl::IF_RGB, qvl::IO_BOTTOMLEFT);
        Ref<qvl::IImage> r = ImageOf(right, qvl::IF_BGR, qvl::IO_TOPLEFT);
        // One extension is in capitals and the other is not; both must be taken for the same file
        // type.
        const std::string path = File(sampleBytes == 1 ? "Pair.PNS" : "pair16.pns");
        ASSERT_EQ(0, s_kit->WriteSideBySideImage(path.c_str(), reinterpret_cast<qvl::IConstImage*>(l.Get()),
                                                 reinterpret_cast<qvl::IConstImage*>(r.Get()), 95));
        cvref::Raw joined;
        ASSERT_TRUE(cvref::Decode(path, &joined));
        ASSERT_EQ(12, joined.width);
        ASSERT_EQ(sampleBytes, joined.sampleBytes);
        // Bytes in one row of one side: 6 x 3 x 1 = 18, or 36 with 16-bit samples. A joined row is
        // twice that, so row 1 of the 8-bit pair starts at byte 36, with its right side at byte
        // 54.
        const size_t half = size_t(6) * 3 * sampleBytes;
        for (int y = 0; y < 5; ++y) {
            const uint8_t* row = &joined.bytes[y * 2 * half];
            EXPECT_EQ(0, std::memcmp(row, &left.bytes[y * half], half)) << y;
            EXPECT_EQ(0, std::memcmp(row + half, &right.bytes[y * half], half)) << y;
        }
        // The way back splits the file in the middle, and both halves must come out in the layout
        // asked for, whatever layout they were written from.
        for (const Kind& kind : kKinds) {
            Ref<qvl::IImage> readLeft, readRight;
            ASSERT_EQ(0, s_kit->ReadSideBySideImage(path.c_str(), readLeft.OutParam(), readRight.OutParam(),
                                                    kind.format, kind.orientation));
            EXPECT_TRUE(Pixels(readLeft.Get()) == Expected(left, kind.format, kind.orientation));
            EXPECT_TRUE(Pixels(readRight.Get()) == Expected(right, kind.format, kind.orientation));
        }
    }
    Ref<qvl::IImage> l, r;
    // An odd width has no middle to split at. It gets a code of its own, and neither side may be
    // made.
    EXPECT_EQ(PictureKit::PK_ODD_SIDE_BY_SIDE_WIDTH,
              s_kit->ReadSideBySideImage(File("odd_pair.png").c_str(), l.OutParam(), r.OutParam(), 1, 0));
    EXPECT_FALSE(l);
    EXPECT_FALSE(r);
}

TEST_F(PictureKitTest, SideBySideWritesRefuseMismatchedPairs)
{
    const cvref::Raw truth = Truth(4, 3, 1, 3);
    // The partners below each differ from this image in one respect: sample width for rgb16, and a
    // width of 5 against 4 for wide.
    Ref<qvl::IImage> rgb = ImageOf(truth, qvl::IF_RGB, 0);
    Ref<qvl::IImage> rgb16 = ImageOf(Truth(4, 3, 2, 3), qvl::IF_RGB, 0);
    Ref<qvl::IImage> wide = ImageOf(Truth(5, 3, 1, 3), qvl::IF_RGB, 0);
    Ref<qvl::IImage> rgba = ImageOf(truth, qvl::IF_RGBA, 0);
    auto c = [](const Ref<qvl::IImage>& i) { return reinterpret_cast<qvl::IConstImage*>(i.Get()); };
    const std::string path = File("bad.jps");
    EXPECT_EQ(PictureKit::PK_FAILED_PRECONDITION, s_kit->WriteSideBySideImage(path.c_str(), c(rgb), c(rgb16), 90));
    EXPECT_EQ(PictureKit::PK_FAILED_PRECONDITION, s_kit->WriteSideBySideImage(path.c_str(), c(rgb), c(wide), 90));
    // These two sides match each other, so the refusal comes from the RGBA format itself.
    EXPECT_EQ(PictureKit::PK_FAILED_PRECONDITION, s_kit->WriteSideBySideImage(path.c_str(), c(rgba), c(rgba), 90));
    // The refusals must come before the file is opened for writing; otherwise an empty file would
    // be left behind.
    EXPECT_FALSE(std::ifstream(path).good());
}

// The arguments say how the buffer is really laid out, and the image's own format and row order
// say how it should be. The conversion rewrites the pixels until the two agree.
TEST_F(PictureKitTest, ConvertImageRearrangesInPlace)
{
    const cvref::Raw truth = Truth(5, 3, 1, 4);
    Ref<qvl::IImage> image = ImageOf(truth, qvl::IF_RGB, qvl::IO_TOPLEFT);
    // Filled as BGR bottom-up, stated as RGB top-down.
    const std::vector<uint8_t> bgrBottom = Expected(truth, qvl::IF_BGR, qvl::IO_BOTTOMLEFT);
    image->LockForWrite();
    std::memcpy(image->GetData(), bgrBottom.data(), bgrBottom.size());
    image->Unlock();
    ASSERT_EQ(0, s_kit->ConvertImage(qvl::IF_BGR, qvl::IO_BOTTOMLEFT, image.Get()));
    EXPECT_TRUE(Pixels(image.Get()) == Expected(truth, qvl::IF_RGB, qvl::IO_TOPLEFT));
    Ref<qvl::IImage> rgba = ImageOf(truth, qvl::IF_RGBA, 0);
    // Nothing has to be moved when the stated layout is the image's own, so RGBA passes. Another
    // row order would need work on four channels, and that is refused.
    EXPECT_EQ(0, s_kit->ConvertImage(qvl::IF_RGBA, 0, rgba.Get()));
    EXPECT_EQ(PictureKit::PK_FAILED_PRECONDITION, s_kit->ConvertImage(qvl::IF_RGBA, 1, rgba.Get()));
}

TEST_F(PictureKitTest, ConvertsLayoutsAndHandsFittingImagesOut)
{
    const cvref::Raw truth = Truth(5, 3, 1, 5);
    Ref<qvl::IImage> bgr = ImageOf(truth, qvl::IF_BGR, qvl::IO_BOTTOMLEFT);
    auto c = [](qvl::IImage* i) { return reinterpret_cast<qvl::IConstImage*>(i); };
    Ref<qvl::IImageFactory> factory(new qvl::ImageFactory());
    Ref<qvl::IImage> rgb;
    ASSERT_EQ(0, s_kit->ConvertToImage(factory.Get(), c(bgr.Get()), qvl::IF_RGB, rgb.OutParam()));
    // Only the channel order was asked to change, so the rows stay bottom-up.
    EXPECT_EQ(qvl::IO_BOTTOMLEFT, rgb->GetOrientation());
    EXPECT_TRUE(Pixels(rgb.Get()) == Expected(truth, qvl::IF_RGB, qvl::IO_BOTTOMLEFT));
    Ref<qvl::IImage> other;
    // A conversion needs a new image and so a factory. Without one it fails when the format
    // differs, and succeeds in the next call where the format already fits.
    EXPECT_EQ(qvl::STATUS_PRECONDITION, s_kit->ConvertToImage(nullptr, c(bgr.Get()), qvl::IF_RGB, other.OutParam()));
    EXPECT_EQ(0, s_kit->ConvertToImage(nullptr, c(bgr.Get()), qvl::IF_BGR, other.OutParam()));
    EXPECT_EQ(qvl::STATUS_NOT_SUPPORTED, s_kit->ConvertToImage(factory.Get(), c(bgr.Get()), 5, other.OutParam()));
    Ref<qvl::IImage> same;
    ASSERT_EQ(0, s_kit->GetImageInFormat(nullptr, bgr.Get(), qvl::IF_BGR, same.OutParam()));
    // An image that already fits is handed out itself and not as a copy: a caller that writes to
    // the result changes the source too.
    EXPECT_EQ(bgr.Get(), same.Get());
    // The out pointer is required even though there is nothing to convert.
    EXPECT_EQ(qvl::STATUS_NULL_POINTER, s_kit->GetImageInFormat(nullptr, bgr.Get(), qvl::IF_BGR, nullptr));
    Ref<qvl::IConstImage> frozen;
    ASSERT_EQ(0, s_kit->GetConstImageInFormat(factory.Get(), bgr.Get(), qvl::IF_RGB, frozen.OutParam()));
    EXPECT_EQ(0, std::memcmp(frozen->GetData(), Pixels(rgb.Get()).data(), size_t(frozen->GetStride()) * 3));
}

// A caller's factory that copies what it is given as the interface says: a
// constant image, read through its GetData. Everything else is the plain
// factory's.
class CConstantReadingFactory : public qvl::IImageFactory, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CConstantReadingFactory)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IImageFactory>(qvl::IImageFactory::IID(), this),
                                    qvl::QueryPart<qvl::IImageFactory>(qvl::IObject::IID(), this)});
    }
    int CreateImage(int width, int height, int format, int repres, int orientation, qvl::IImage** out) override
    {
        return m_plain->CreateImage(width, height, format, repres, orientation, out);
    }
    int CreateImageCopy(qvl::IConstImage* source, qvl::IImage** out) override
    {
        // Reads the pixels first and without a lock, as a constant image allows. A mutable image
        // that is not locked answers null here, and the failure returned below is what lets the
        // test notice that one was passed in.
        const void* pixels = source->GetData();
        if (pixels == nullptr)
            return qvl::STATUS_FAIL;
        Ref<qvl::IImage> copy;
        // The copy takes size, format, sample width and row order from the source, so both buffers
        // have the same layout and the pixels can be copied as one block.
        const int made = CreateImage(source->GetWidth(), source->GetHeight(), source->GetFormat(), source->GetRepres(),
                                     source->GetOrientation(), copy.OutParam());
        if (made < 0)
            return made;
        copy->LockForWrite();
        std::memcpy(copy->GetData(), pixels, size_t(source->GetStride()) * size_t(source->GetHeight()));
        copy->Unlock();
        *out = copy.Detach();
        return 0;
    }
    int CreateConstImageCopy(qvl::IConstImage* source, qvl::IConstImage** out) override
    {
        // A constant copy is made by way of a mutable one, so it goes through the same strict
        // reading of the source.
        Ref<qvl::IImage> copy;
        const int made = CreateImageCopy(source, copy.OutParam());
        return made < 0 ? made : ToConstImage(copy.Get(), out);
    }
    int ToConstImage(qvl::IImage* image, qvl::IConstImage** out) override { return m_plain->ToConstImage(image, out); }
    int ToImage(qvl::IConstImage* image, qvl::IImage** out) override { return m_plain->ToImage(image, out); }

private:
    // Makes the actual images, so that the strict copying is the one thing in which this factory
    // differs from the plain one.
    Ref<qvl::IImageFactory> m_plain{new qvl::ImageFactory()};
};

// Mutable images handed to the conversions through their base reach such a
// factory as constant images only in a copy, never through the constant
// interface's slots, which a mutable image answers with null while it is
// not locked.
TEST_F(PictureKitTest, MutableImagesReachACallersFactoryAsWhatTheyAre)
{
    const cvref::Raw truth = Truth(5, 3, 1, 6);
    Ref<qvl::IImage> bgr = ImageOf(truth, qvl::IF_BGR, qvl::IO_TOPLEFT);
    Ref<qvl::IImageFactory> factory(new CConstantReadingFactory());
    struct Case {
        const char* road;
        int format;
    };
    // The same format asks for a plain copy and the other one for a conversion: two paths by which
    // the image could reach the factory.
    for (const Case& c : {Case{"GetConstImageInFormat, the same format", qvl::IF_BGR},
                          Case{"GetConstImageInFormat, another format", qvl::IF_RGB}}) {
        SCOPED_TRACE(c.road);
        Ref<qvl::IConstImage> constant;
        ASSERT_EQ(0, s_kit->GetConstImageInFormat(factory.Get(), bgr.Get(), c.format, constant.OutParam()));
        const std::vector<uint8_t> expected = Expected(truth, c.format, qvl::IO_TOPLEFT);
        // 5 pixels x 3 channels = 15 bytes a row, times 3 rows = 45. Checked as fatal because the
        // comparison below reads that many bytes from both sides.
        ASSERT_EQ(size_t(constant->GetStride()) * 3, expected.size());
        EXPECT_EQ(0, std::memcmp(constant->GetData(), expected.data(), expected.size()));
    }
    Ref<qvl::IConstImage> converted;
    ASSERT_EQ(0, s_kit->ConvertToConstImage(factory.Get(), reinterpret_cast<qvl::IConstImage*>(bgr.Get()), qvl::IF_RGB,
                                            converted.OutParam()));
    const std::vector<uint8_t> rgb = Expected(truth, qvl::IF_RGB, qvl::IO_TOPLEFT);
    EXPECT_EQ(0, std::memcmp(converted->GetData(), rgb.data(), rgb.size()));
    // A copy of a constant image stays the factory's own.
    Ref<qvl::IImage> back;
    // Here the source really is constant, so the factory may read it directly, and the mutable
    // copy it makes must hold the same pixels.
    ASSERT_EQ(0, s_kit->GetImageInFormat(factory.Get(), converted.Get(), qvl::IF_RGB, back.OutParam()));
    EXPECT_TRUE(Pixels(back.Get()) == rgb);
}

TEST_F(PictureKitTest, JpegRoadCarriesTheStageTransform)
{
    // A JPEG with a stage transform in its extra-data block, made with the
    // two libraries themselves.
    void* jpgLib = dlopen((Env("QVL_BIN_DIR") + "/libJpgSerializer.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    // Local loading keeps the libraries' symbols out of the program's global scope; the two maker
    // functions are looked up by name through the handles.
    void* exLib = dlopen((Env("QVL_BIN_DIR") + "/libSideDataCodec.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(jpgLib != nullptr && exLib != nullptr);
    auto makeJpg = reinterpret_cast<MakeJpgSerializerFn>(dlsym(jpgLib, kMakeJpgSerializerName));
    auto makeEx = reinterpret_cast<MakeExDataSerializerFn>(dlsym(exLib, kMakeExDataSerializerName));
    IExDataSerializer* container = makeEx();
    container->AddRef();
    // Eight numbers whose effect is checked at the end: the four halves give the turned axes, and
    // the others come back in the matrix text and the scale.
    const PictureKit::SpaceTransform t{0.5, 0.5, 0.5, 0.5, 0.25, -1.5, 4, 2.56};
    ASSERT_TRUE(container->SetBlock64(65537, &t));
    uint32_t blockSize = 0;
    // Without a buffer the call reports the size needed. The second call, with a buffer of that
    // size, writes the block.
    container->Write(nullptr, &blockSize);
    std::vector<uint8_t> block(blockSize);
    ASSERT_TRUE(container->Write(block.data(), &blockSize));
    // The block now holds the bytes, so the container is no longer needed.
    container->Release();
    IJpgSerializer* codec = makeJpg();
    codec->AddRef();
    const cvref::Raw truth = Truth(8, 6, 1, 6);
    ASSERT_TRUE(codec->SetImage(8, 6, 3, truth.bytes.data()));
    ASSERT_TRUE(codec->SetExData(block.data(), blockSize));
    std::vector<uint8_t> jpeg(100000);
    // Goes in as the room in the buffer and comes back as the number of bytes used; only that many
    // are written to the file.
    uint32_t size = uint32_t(jpeg.size());
    ASSERT_TRUE(codec->SaveToMemory(jpeg.data(), &size));
    codec->Release();
    std::ofstream(File("stage.jpg"), std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), size);

    Ref<qvl::IImage> image;
    Ref<qvl::ISimpleMap> metadata;
    ASSERT_EQ(0, s_kit->ReadImageWithFactory(File("stage.jpg").c_str(), nullptr, image.OutParam(), metadata.OutParam(),
                                             qvl::IF_RGB, qvl::IO_TOPLEFT));
    ASSERT_TRUE(metadata);
    Ref<qvl::IString> text;
    ASSERT_GE(metadata->GetString("VK/1.0\\Image\\Transform", text.OutParam()), 0);
    // The shift 0.25, -1.5, 4 appears negated with its last number first, as -4 -0.25 1.5, and the
    // closing 0.01 is 2.56 / 256.
    EXPECT_STREQ("0 1 0 0 0 0 1 0 1 0 0 0 -4 -0.25 1.5 0.01", text->GetString());
    double microns = 0, magn = 0;
    ASSERT_GE(metadata->GetDouble("CommonSettings/1.0\\Image\\MicronsInPixels", &microns), 0);
    // The squares of the four halves add up to 1, so the scale is 1000 x 1 x 2.56 / 256 = 10.
    EXPECT_NEAR(10.0, microns, 1e-9);
    ASSERT_GE(metadata->GetDouble("VK/1.0\\Image\\Basis\\Magn", &magn), 0);
    EXPECT_DOUBLE_EQ(2.56, magn);
    // The objects made by the libraries were released above. Unloading earlier would take away the
    // code that their Release runs.
    dlclose(jpgLib);
    dlclose(exLib);
}

TEST(TransformsMap, MatrixAndScaleOfSimpleRecords)
{
    struct Case {
        PictureKit::SpaceTransform t;
        const char* text;
        double microns;
    };
    // The second record doubles the first number: the matrix stays the same, as length does not
    // count there, while the scale grows with its square from 1000 to 4000. The third has no
    // length at all and must still give the plain axes, with a scale of 0.
    const Case cases[] = {{{1, 0, 0, 0, 0, 0, 0, 256}, "0 0 1 0 1 0 0 0 0 1 0 0 0 0 0 1", 1000},
                          {{2, 0, 0, 0, 0, 0, 0, 256}, "0 0 1 0 1 0 0 0 0 1 0 0 0 0 0 1", 4000},
                          {{0, 0, 0, 0, 0, 0, 0, 256}, "0 0 1 0 1 0 0 0 0 1 0 0 0 0 0 1", 0}};
    for (const Case& c : cases) {
        double matrix[16];
        PictureKit::TransformMatrix(c.t, matrix);
        EXPECT_EQ(c.text, PictureKit::MatrixText(matrix));
        EXPECT_NEAR(c.microns, PictureKit::MicronsInPixels(c.t), 1e-9);
    }

    // C's "%g" where the user's locale writes a decimal comma too.
    qvltest::CommaLocale comma;
    // Without a locale that is really in force, the check below would pass whether or not the text
    // depends on it.
    ASSERT_TRUE(comma.Active());
    double translated[16] = {};
    // The text runs through the matrix column by column: places 3, 7, 11 and 15 form the last
    // column and come out as the final four numbers. With a decimal comma the second of them would
    // read -0,25.
    translated[3] = -4;
    translated[7] = -0.25;
    translated[11] = 1.5;
    translated[15] = 0.01;
    EXPECT_EQ("0 0 0 0 0 0 0 0 0 0 0 0 -4 -0.25 1.5 0.01", PictureKit::MatrixText(translated));
}

}  // namespace

namespace {

TEST(PelluxReader, ReadsOnlyWholeRegularFilesFromItsOwnFolder)
{
    // Without the libraries in its folder the reader is not ready and both
    // reads refuse before any call could reach them.
    PictureKit::PelluxTagProbeWrapper missing("/nonexistent-folder");
    EXPECT_FALSE(missing.IsReady());
    cv::Mat pixels;
    int w = 0, h = 0, c = 0;
    // The picture need not exist, since the call is refused before a file is looked for.
    EXPECT_EQ(-1, missing.ReadAllJPG("x.jpg", nullptr, "", &w, &h, &c, pixels));
    // A relative folder would bring back the search for a file of that name.
    PictureKit::PelluxTagProbeWrapper relative("build/bin");
    EXPECT_FALSE(relative.IsReady());
    PictureKit::PelluxTagProbeWrapper found(Env("QVL_BIN_DIR"));
    // The same class with the real folder is ready, so the two refusals above come from the folder
    // and not from the reader itself.
    EXPECT_TRUE(found.IsReady());
    // No pipes, devices or folders: they would block or never end.
    EXPECT_TRUE(PictureKit::PelluxTagProbeWrapper::ReadFile("/dev/zero").empty());
    EXPECT_TRUE(PictureKit::PelluxTagProbeWrapper::ReadFile("/").empty());
    // A null path gives the same empty result as a folder or a device, so a caller has one answer
    // to test for.
    EXPECT_TRUE(PictureKit::PelluxTagProbeWrapper::ReadFile(nullptr).empty());
}

}  // namespace

namespace {

// An image factory that makes no image.
class CRefusingFactory : public qvl::IImageFactory, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CRefusingFactory)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::IImageFactory>(qvl::IImageFactory::IID(), this),
                                    qvl::QueryPart<qvl::IImageFactory>(qvl::IObject::IID(), this)});
    }
    // The out pointer is left alone, so the caller's reference stays empty when the code is passed
    // on.
    int CreateImage(int, int, int, int, int, qvl::IImage**) override { return qvl::STATUS_OUT_OF_MEMORY; }
    int CreateImageCopy(qvl::IConstImage*, qvl::IImage**) override { return qvl::STATUS_OUT_OF_MEMORY; }
    int CreateConstImageCopy(qvl::IConstImage*, qvl::IConstImage**) override { return qvl::STATUS_OUT_OF_MEMORY; }
    int ToConstImage(qvl::IImage*, qvl::IConstImage**) override { return qvl::STATUS_OUT_OF_MEMORY; }
    int ToImage(qvl::IConstImage*, qvl::IImage**) override { return qvl::STATUS_OUT_OF_MEMORY; }
};

}  // namespace

// A factory that makes no image fails the read with its own code, told by the
// text of the call on each road, on the standard error stream and in an
// ERROR line of the wrapper.
TEST_F(PictureKitTest, AnImageThatCannotBeMadeIsToldByItsCall)
{
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger);
    s_kit->SetImport("Logger", Ref<qvl::IObject>(new FixedProxy(logger.Get())).Get());
    Ref<CRefusingFactory> refusing(new CRefusingFactory);
    // Three roads to an image: the bitmap reader, the JPEG reader and the side-by-side reader. The
    // texts are compared exactly, down to the blank after the bracket, so rewording one of those
    // calls in the kit means changing it here as well.
    const struct {
        const char* file;
        bool sideBySide;
        const char* call;
    } roads[] = {
        {"rgb8.png", false, "in_pFactory->CreateImage( width, height, in_format, repres, in_orient, out_ppImage)"},
        {"colour.jpg", false,
         "in_pFactory->CreateImage( width, height, in_format, qvl::IR_8U, in_orient, out_ppImage)"},
        {"pair16.pns.png", true,
         "CPictureKit::GetImageFactory()->CreateImage( width, height, in_format, repres, in_orient, out_ppImage)"},
    };
    for (const auto& road : roads) {
        // Emptied for each road, so that exactly one entry can be asked for below.
        logger->entries.clear();
        Ref<qvl::IImage> image, right;
        ::testing::internal::CaptureStderr();
        int result = 0;
        // The side-by-side read takes no factory argument, so the refusing one has to go in as the
        // kit's import. The plain factory is set again right after the call and before any check
        // can end the test.
        if (road.sideBySide) {
            s_kit->SetImport("ImageFactory", Ref<qvl::IObject>(new FixedProxy(refusing.Get())).Get());
            result = s_kit->ReadSideBySideImage(File(road.file).c_str(), image.OutParam(), right.OutParam(),
                                                qvl::IF_RGB, qvl::IO_TOPLEFT);
            s_kit->SetImport(
                "ImageFactory",
                Ref<qvl::IObject>(new FixedProxy(Ref<qvl::IImageFactory>(new qvl::ImageFactory()).Get())).Get());
        } else {
            result = s_kit->ReadImageWithFactory(File(road.file).c_str(), refusing.Get(), image.OutParam(), nullptr,
                                                 qvl::IF_RGB, qvl::IO_TOPLEFT);
        }
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(qvl::STATUS_OUT_OF_MEMORY, result) << road.file;
        EXPECT_FALSE(image) << road.file;
        const std::string end = std::string(". Failed call \"") + road.call + "\".\n";
        EXPECT_TRUE(picturekittest::EndsWith(told, end)) << told;
        // Exactly one entry: the failure must not be logged a second time on its way out. Fatal
        // because the entry is used next.
        ASSERT_EQ(1u, logger->entries.size()) << road.file;
        EXPECT_EQ(qvl::LOG_ERROR, logger->entries[0].level);
        EXPECT_EQ("RunInternalFunction", logger->entries[0].function);
        EXPECT_EQ("com.velquor.vk.CPictureKit/1.2", logger->entries[0].source);
        // The log has the same text as the error stream, without the line end that the stream
        // adds.
        EXPECT_EQ(told.substr(0, told.size() - 1), logger->entries[0].message);
    }
    s_kit->SetImport("Logger", nullptr);
}

// What the work of a wrapped operation throws becomes its result: the
// failure's own code, -5 for memory, -1 for any other error; each is written
// to the standard error stream, and logged when it is negative. A file that
// cannot be read as a picture is logged by its reason alone, which a user
// reads.
TEST_F(PictureKitTest, TheWrapperTurnsWhatTheWorkThrowsIntoItsResult)
{
    // The wrapper is called directly with small functions that throw, so each kind of failure can
    // be made without a file that causes it.
    Ref<svctest::CRecordingLogger> logger(new svctest::CRecordingLogger);
    s_kit->SetImport("Logger", Ref<qvl::IObject>(new FixedProxy(logger.Get())).Get());
    const std::string unread = "Cannot read image from \"a.png\": it is not a regular file but a FIFO.";
    const struct {
        std::function<void()> work;
        int result;
        std::string told;
        bool logged;
        std::string logText;  // where it differs from what is told
    } cases[] = {
        {[] { throw PictureKit::CQvlException(-50, "src/CPictureKit", 7, "Failed precondition \"x\"."); }, -50,
         "Error (QVL status = -50) in file \"src/CPictureKit\" at line 7. Failed precondition \"x\".", true, ""},
        {[] { throw PictureKit::CQvlException(3, "src/CPictureKit", 9, "Failed call \"y\"."); }, 3,
         "Error (QVL status = 3) in file \"src/CPictureKit\" at line 9. Failed call \"y\".", false, ""},
        {[&] { throw PictureKit::CQvlException(PictureKit::PK_UNREADABLE_IMAGE, "src/CPictureKit", 93, unread); },
         PictureKit::PK_UNREADABLE_IMAGE, "Error (QVL status = -52) in file \"src/CPictureKit\" at line 93. " + unread,
         true, unread},
        {[] { throw std::bad_alloc(); }, qvl::STATUS_OUT_OF_MEMORY, "std::bad_alloc", true, ""},
        {[] { throw std::runtime_error("outside"); }, qvl::STATUS_FAIL, "outside", true, ""},
        {[] {}, 0, "", false, ""},
    };
    // The table runs from failures with their own code, through a positive code that is written
    // but not logged and the standard exceptions, down to work that throws nothing and must leave
    // both stream and log empty.
    for (const auto& c : cases) {
        logger->entries.clear();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(c.result, s_kit->RunInternalFunction(c.work)) << c.told;
        const std::string written = ::testing::internal::GetCapturedStderr();
        // An empty text means that nothing at all may be written, not even a line end.
        EXPECT_EQ(!c.told.empty() ? c.told + "\n" : std::string(), written);
        ASSERT_EQ(c.logged ? 1u : 0u, logger->entries.size()) << c.told;
        if (c.logged) {
            EXPECT_EQ(qvl::LOG_ERROR, logger->entries[0].level);
            EXPECT_EQ("Main", logger->entries[0].channel);
            // An empty logText stands for the same words as on the stream. The unreadable picture
            // is the one case that differs: its log entry leaves out the code, file and line.
            EXPECT_EQ(c.logText.empty() ? c.told : c.logText, logger->entries[0].message);
        }
    }
    s_kit->SetImport("Logger", nullptr);

    // An image that does not fit, without an out pointer, is a conversion
    // without one.
    Ref<qvl::IImage> bgr = ImageOf(Truth(2, 2, 1, 1), qvl::IF_BGR, qvl::IO_TOPLEFT);
    // The format differs, so the missing factory decides the result; the missing out pointer does
    // not turn it into the null pointer code that a fitting image gets.
    EXPECT_EQ(qvl::STATUS_PRECONDITION, s_kit->GetConstImageInFormat(nullptr, bgr.Get(), qvl::IF_RGB, nullptr));
}
