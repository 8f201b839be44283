// Image sets that meet files which only pretend to be pictures: a pipe named
// like a frame, a header that claims a huge size, a frame whose data is
// damaged, and names that are no UTF-8 text.
#include "ClipSourceWiring.h"
#include "LoaderWiring.h"
#include "TestMovies.h"
#include "VideoDataImageFormats.h"
#include "VideoLoading.h"

#include <PictureKit.h>
#include <PictureKitWiring.h>

#include <PictureKit/PictureLimits.h>

#include <ScratchFolder.h>
#include <ShellAndFiles.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using qvl::Ref;
using qvltest::Env;

class ImageSetHostile : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        cliptest::WireLoaderWithPictureKit(s_kit);
        if (::testing::Test::HasFatalFailure())
            return;
    }

    void SetUp() override
    {
        m_scratch = std::make_unique<qvltest::ScratchFolder>("image-set-hostile");
        // Three healthy frames of one size, made by ImageMagick.
        for (int i = 1; i <= 3; ++i)
            ASSERT_EQ(0, cliptest::Run(std::string(CLIPSOURCE_CONVERT) + " -size 12x8 plasma:fractal 'PNG24:" +
                                       File("f" + std::to_string(i) + ".png") + "' >/dev/null 2>&1"));
    }

    std::string File(const std::string& name) const { return (*m_scratch / name).string(); }

    std::string Bytes(const std::string& name) const
    {
        std::ifstream in(File(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // PNG's chunk check (CRC-32 over the type and the data).
    static uint32_t Crc(const std::string& bytes, size_t from, size_t count)
    {
        uint32_t crc = 0xFFFFFFFFu;
        for (size_t i = from; i < from + count; ++i) {
            crc ^= uint8_t(bytes[i]);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    }
    static void PutBigEndian(std::string& bytes, size_t at, uint32_t value)
    {
        for (int k = 0; k < 4; ++k)
            bytes[at + size_t(k)] = char((value >> (24 - 8 * k)) & 0xFF);
    }

    // A copy of f1.png whose header claims a width and height that no data
    // backs, its chunk check made to agree.
    void WriteHugePng(const std::string& name, uint32_t side, char depth = 0) const
    {
        std::string bytes = Bytes("f1.png");
        PutBigEndian(bytes, 16, side);
        PutBigEndian(bytes, 20, side);
        if (depth != 0)
            bytes[24] = depth;
        PutBigEndian(bytes, 29, Crc(bytes, 12, 17));
        std::ofstream(File(name), std::ios::binary | std::ios::trunc) << bytes;
    }

    static Ref<PictureKit::CPictureKit> s_kit;
    std::unique_ptr<qvltest::ScratchFolder> m_scratch;
};
Ref<PictureKit::CPictureKit> ImageSetHostile::s_kit;

TEST_F(ImageSetHostile, APipeNamedLikeAFrameIsRefusedWithoutWaiting)
{
    ASSERT_EQ(0, mkfifo(File("f4.png").c_str(), 0600));
    // Opened, beside the opened file or named in a list of files, the pipe
    // is refused by name and fails the set.
    std::string text;
    Ref<clipsource::CVideoDataImagePNG> alone(new clipsource::CVideoDataImagePNG());
    EXPECT_EQ(-1, alone->OpenFiles({File("f4.png")}, text));
    EXPECT_EQ("File 'f4.png' is no regular file that can be read.", text);
    Ref<clipsource::CVideoDataImagePNG> folder(new clipsource::CVideoDataImagePNG());
    EXPECT_EQ(-1, folder->OpenFiles({File("f2.png")}, text));
    EXPECT_EQ("File 'f4.png' is no regular file that can be read.", text);
    Ref<clipsource::CVideoDataImagePNG> list(new clipsource::CVideoDataImagePNG());
    EXPECT_EQ(-1, list->OpenFiles({File("f1.png"), File("f4.png"), File("f2.png")}, text));
    EXPECT_EQ("File 'f4.png' is no regular file that can be read.", text);
}

TEST_F(ImageSetHostile, HeadersClaimingHugeSizesAreRefusedByThePictureLimit)
{
    WriteHugePng("big.png", 65535);
    std::string text;
    Ref<clipsource::CVideoDataImagePNG> set(new clipsource::CVideoDataImagePNG());
    EXPECT_EQ(-1, set->OpenFiles({File("big.png")}, text));
    EXPECT_EQ(
        "Image 'big.png' has more pixels than the limit of " + std::to_string(PictureKit::kMaxPicturePixels) + ".",
        text);
}

// Just under the pixel limit, but with 16-bit samples kept beside the
// frame shown of them: refused by the memory the frames would take.
TEST_F(ImageSetHostile, SixteenBitFramesAreBoundedByTheMemoryTheyTake)
{
    WriteHugePng("deep.png", 16383, 16);
    std::string text;
    Ref<clipsource::CVideoDataImagePNG> set(new clipsource::CVideoDataImagePNG());
    EXPECT_EQ(-1, set->OpenFiles({File("deep.png")}, text));
    EXPECT_EQ("Image 'deep.png' would take more memory to read and show than the limit of " +
                  std::to_string(PictureKit::kMaxPictureRoadBytes >> 20) + " MiB.",
              text);
}

TEST_F(ImageSetHostile, AFrameThatCannotBeReadFailsAlone)
{
    // The header agrees with the set; the pixel data is damaged.
    {
        std::string bytes = Bytes("f2.png");
        const size_t data = bytes.find("IDAT");
        ASSERT_NE(std::string::npos, data);
        for (size_t i = data + 4; i < bytes.size() && i < data + 24; ++i)
            bytes[i] = char(0xA5);
        std::ofstream(File("f2.png"), std::ios::binary | std::ios::trunc) << bytes;
    }
    for (const std::vector<std::string>& paths :
         {std::vector<std::string>{File("f1.png")},
          std::vector<std::string>{File("f1.png"), File("f2.png"), File("f3.png")}}) {
        std::string text;
        Ref<clipsource::CVideoDataImagePNG> set(new clipsource::CVideoDataImagePNG());
        ASSERT_EQ(0, set->OpenFiles(paths, text)) << text;
        ASSERT_EQ(3, set->GetFrameCount());
        Ref<qvl::IConstImage> image;
        EXPECT_EQ(0, set->getColorDataInternal(0, image.OutParam()));
        Ref<qvl::IConstImage> broken;
        EXPECT_GT(0, set->getColorDataInternal(1, broken.OutParam()));
        EXPECT_FALSE(broken);
        Ref<qvl::IConstImage> after;
        EXPECT_EQ(0, set->getColorDataInternal(2, after.OutParam()));
    }
}

// The picture library reads no palette bitmap of fewer than 8 bits: a set of
// them opens, and each frame's read is refused as a format it does not take.
TEST_F(ImageSetHostile, PaletteBitmapsOfFewBitsAreFramesThePictureLibraryRefuses)
{
    for (const char* colours : {"2", "16"}) {
        // Each in a folder of its own: bitmaps of other depths do not make one set.
        const std::string name = std::string("p") + colours + "/p.bmp";
        ASSERT_EQ(0, cliptest::Run("mkdir -p '" + File(std::string("p") + colours) + "'"));
        ASSERT_EQ(0, cliptest::Run(std::string(CLIPSOURCE_CONVERT) + " -size 12x8 plasma:fractal -colors " + colours +
                                   " -type Palette 'BMP3:" + File(name) + "' >/dev/null 2>&1"));
        std::string text;
        Ref<clipsource::CVideoDataImageBMP> set(new clipsource::CVideoDataImageBMP());
        ASSERT_EQ(0, set->OpenFiles({File(name)}, text)) << name << ": " << text;
        Ref<qvl::IConstImage> image;
        EXPECT_EQ(-52, set->getColorDataInternal(0, image.OutParam())) << name;
        EXPECT_FALSE(image) << name;
    }
}

// The set's first file has no files before it to differ from: when it is no
// picture of the set's type that can be read, the set is refused with that
// and why (libjpeg's own words for a JPEG). A later file of another format
// still differs from those before it.
TEST_F(ImageSetHostile, AFirstFileThatIsNoPictureOfItsTypeIsToldWhy)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string told;
    };
    const std::string lead = " cannot be read as a ";
    const Case cases[] = {
        {"a0.png", "no picture", "File 'a0.png'" + lead + "PNG picture: it does not start with the PNG signature."},
        {"a0.bmp", "BM" + std::string(30, '\0'),
         "File 'a0.bmp'" + lead + "BMP picture: it holds no Windows bitmap header of 40 or 12 bytes."},
        {"a0.jpg", std::string(64, '\0'),
         "File 'a0.jpg'" + lead + "JPEG picture: Not a JPEG file: starts with 0x00 0x00."},
        {"e0.jpg", "", "File 'e0.jpg'" + lead + "JPEG picture: Empty input file."},
        {"c0.jpg", "\xFF\xD8\xFF", "File 'c0.jpg'" + lead + "JPEG picture: JPEG datastream contains no image."},
    };
    for (const Case& c : cases) {
        // Each beside the healthy PNG frames, alone of its own type but for the PNG.
        const std::string folder = std::string("first-") + c.name;
        ASSERT_EQ(0, cliptest::Run("mkdir -p '" + File(folder) + "' && cp '" + File("f1.png") + "' '" + File(folder) +
                                   "/f1.png'"));
        const std::string path = File(folder + "/" + c.name);
        std::ofstream(path, std::ios::binary) << c.bytes;
        Ref<clipsource::CVideoDataImage> set;
        const std::string extension = std::filesystem::path(c.name).extension().string();
        if (extension == ".png")
            set = Ref<clipsource::CVideoDataImage>(new clipsource::CVideoDataImagePNG());
        else if (extension == ".bmp")
            set = Ref<clipsource::CVideoDataImage>(new clipsource::CVideoDataImageBMP());
        else
            set = Ref<clipsource::CVideoDataImage>(new clipsource::CVideoDataImageJPG());
        std::string text;
        EXPECT_EQ(-1, set->OpenFiles({path}, text)) << c.name;
        EXPECT_EQ(c.told, text) << c.name;
    }
    std::ofstream(File("z9.png"), std::ios::binary) << "no picture";
    std::string text;
    Ref<clipsource::CVideoDataImagePNG> later(new clipsource::CVideoDataImagePNG());
    EXPECT_EQ(-1, later->OpenFiles({File("f1.png"), File("z9.png")}, text));
    EXPECT_EQ("File 'z9.png' has different format in contrast to files before it.", text);
}

TEST_F(ImageSetHostile, NamesThatAreNoUtf8OpenAsSets)
{
    const std::string strange = std::string("caf\xe9 \xff");
    for (int i = 1; i <= 3; ++i)
        std::filesystem::rename(File("f" + std::to_string(i) + ".png"), File(strange + std::to_string(i) + ".png"));
    std::string text;
    Ref<clipsource::CVideoDataImagePNG> set(new clipsource::CVideoDataImagePNG());
    ASSERT_EQ(0, set->OpenFiles({File(strange + "2.png")}, text)) << text;
    EXPECT_EQ(3, set->GetFrameCount());
    for (unsigned i = 0; i < 3; ++i) {
        Ref<qvl::IConstImage> image;
        EXPECT_EQ(0, set->getColorDataInternal(i, image.OutParam())) << i;
        ASSERT_TRUE(image);
        EXPECT_EQ(12, image->GetWidth());
    }
}

}  // namespace
