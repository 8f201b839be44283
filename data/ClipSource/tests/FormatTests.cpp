// File-name order, folder search, image header probes and the JPEG helpers,
// checked on files made by ImageMagick and against what it reports.
#include "BitmapPicture.h"
#include "FileFinder.h"
#include "JpegOcv.h"
#include "JpegPicture.h"
#include "NaturalCompare.h"
#include "PortableNetworkGraphics.h"
#include "PvxGeometry.h"
#include "TestMovies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace {

// Makes a folder under the shared work directory and returns its path. mkdir -p accepts an
// existing folder and leaves its contents alone, so each test passes names of its own. The path
// goes to the shell in single quotes, so a name must not contain one.
std::string Dir(const std::string& name)
{
    const std::string dir = cliptest::WorkDir() + "/" + name;
    cliptest::Run("mkdir -p '" + dir + "'");
    return dir;
}

// Runs ImageMagick's convert with the arguments; the output path is last.
bool Convert(const std::string& args)
{
    // Success is the exit status alone, and error text is dropped. The arguments reach the shell
    // as one string, so callers quote the paths in them.
    return cliptest::Run(std::string(CLIPSOURCE_CONVERT) + " " + args + " 2>/dev/null") == 0;
}

// Collects what a shell command prints to standard output. The exit status is not reported: a
// failed command gives whatever it printed, often an empty string, which then fails the caller's
// comparison.
std::string Output(const std::string& command)
{
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return text;
    char buffer[256];
    // fgets returns at most 255 characters at a time, so longer lines arrive in pieces and are
    // joined here.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        text += buffer;
    pclose(pipe);
    return text;
}

// ImageMagick's own reading of a file's size: "width height".
std::string Identify(const std::string& path)
{
    std::string convert = CLIPSOURCE_CONVERT;
    // The info: target prints to standard output instead of writing an image. The result has to
    // match "4 3" exactly, as the tests build the same string from the probed width and height.
    return Output(convert + " '" + path + "' -format '%w %h' info: 2>/dev/null");
}

// Reads a whole file unchanged. A file that can't be opened gives an empty vector, which is why
// tests check the size before they index into the bytes.
std::vector<unsigned char> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file with exactly these bytes; the tests use it to store damaged copies of good
// images.
void Write(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Overwrites four bytes in place, lowest byte first, the order BMP header fields use: 65536
// becomes 00 00 01 00. The vector is not grown, so at + 3 must lie inside it.
void Put32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

TEST(NaturalOrder, DigitRunsCompareAsNumbersUnlessTheyStartWithZero)
{
    struct Case {
        const char* first;
        const char* second;
    };
    // In each pair the first name sorts earlier. "img09" precedes "img9" because a run starting
    // with zero is compared by character, '0' before '9'. "B" precedes "a" by byte value, 66
    // against 97. The UTF-8 byte 0xC3 must count as 195, not as a negative char, to follow 'z'.
    // The last pair has 11 and 12 digits, too large for a 32-bit integer.
    const Case cases[] = {
        {"img9.jpg", "img10.jpg"},   {"img10.jpg", "img100.jpg"},
        {"img09.jpg", "img9.jpg"},   {"img010.jpg", "img9.jpg"},
        {"a10b2.jpg", "a10b10.jpg"}, {"B.jpg", "a.jpg"},
        {"img1", "img1a"},           {"z.jpg", "\xc3\xa9.jpg"},
        {"f2.jpg", "f10.jpg"},       {"x99999999999.jpg", "x100000000000.jpg"},
    };
    for (const Case& c : cases) {
        // Both directions are checked for exactly -1 and 1, not just for the sign.
        EXPECT_EQ(clipsource::NaturalCompare(c.first, c.second), -1) << c.first << " / " << c.second;
        EXPECT_EQ(clipsource::NaturalCompare(c.second, c.first), 1) << c.second << " / " << c.first;
    }
    EXPECT_EQ(clipsource::NaturalCompare("img7.jpg", "img7.jpg"), 0);
    // The same rules through a sort: "f02" comes first since '0' is below '1', then 1, 2, 10 and
    // 100 follow by number.
    std::vector<std::string> names{"f10.jpg", "f1.jpg", "f02.jpg", "f2.jpg", "f100.jpg"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return clipsource::NaturalCompare(a, b) < 0; });
    EXPECT_EQ(names, (std::vector<std::string>{"f02.jpg", "f1.jpg", "f2.jpg", "f10.jpg", "f100.jpg"}));
}

TEST(FileFinder, FindsTheFolderItselfAndRecordsSubfolders)
{
    const std::string dir = Dir("finder");
    cliptest::Run("cd '" + dir + "' && mkdir -p d && touch a.jpg b.JPG c.png d/e.jpg");
    pvx::FileFinder finder;
    // The trailing slash must not show up doubled in the results. With depth 1 the folder d is
    // recorded but not entered, so d/e.jpg is missing from the files, while b.JPG shows that the
    // pattern ignores case.
    EXPECT_TRUE(finder.Find("*.jpg", dir + "/", 1));
    EXPECT_EQ(finder.GetFiles(), (std::vector<std::string>{dir + "/a.jpg", dir + "/b.JPG"}));
    EXPECT_EQ(finder.GetFolders(), (std::vector<std::string>{dir + "/d"}));

    // Another search appends; a missing folder adds nothing and keeps the rest.
    finder.Find("*.jpg", dir + "/d", 2);
    finder.Find("*.jpg", dir + "/missing", 1);
    // Two files from the first search and d/e.jpg from the second; the missing folder added none.
    EXPECT_EQ(finder.GetFiles().size(), 3u);
    EXPECT_EQ(finder.GetFiles().back(), dir + "/d/e.jpg");

    // An empty folder name means the current directory, so the test has to move there. The old
    // directory is kept and restored before the results are checked, because the working directory
    // is shared by the whole process.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    pvx::FileFinder here;
    here.Find("*.png", "", 1);
    EXPECT_EQ(chdir(cwd), 0);
    // The file is expected with its full path, although the search was given no folder.
    EXPECT_EQ(here.GetFiles(), (std::vector<std::string>{dir + "/c.png"}));

    pvx::FileFinder walker;
    EXPECT_TRUE(walker.HasSubfolders(dir));
    EXPECT_FALSE(pvx::FileFinder().HasSubfolders(dir + "/d"));
    // The callback returns false, which gives 2. That differs from the 0 for a missing folder and
    // the 1 for the full walk without a callback further down.
    EXPECT_EQ(walker.Walk(
                  dir, 3, [](int, const std::string&, void*) { return false; }, nullptr),
              2);
    EXPECT_EQ(walker.Walk(dir + "/missing", 1, nullptr, nullptr), 0);

    // Only a depth counted down to 0 stops: a negative one goes all the way.
    const std::string tree = Dir("finder_deep");
    cliptest::Run("cd '" + tree + "' && mkdir -p d/f && touch a.jpg d/e.jpg d/f/g.jpg");
    pvx::FileFinder deep;
    deep.Find("*.jpg", tree, -1);
    EXPECT_EQ(deep.GetFiles(), (std::vector<std::string>{tree + "/a.jpg", tree + "/d/e.jpg", tree + "/d/f/g.jpg"}));
    EXPECT_EQ(deep.GetFolders(), (std::vector<std::string>{tree + "/d", tree + "/d/f"}));
    pvx::FileFinder counter;
    EXPECT_EQ(counter.Walk(tree, -1, nullptr, nullptr), 1);
    // Counts d and d/f; the starting folder itself is not included.
    EXPECT_EQ(counter.GetFolderCount(), 2);
}

TEST(RectHelpers, ContainmentIsHalfOpenAndStrictFormsNeedInequality)
{
    const pvx::Rect outer = pvx::MakeRect(0, 0, 10, 5);
    // With right edge 10 and bottom edge 5, the point (9, 4) is the last one inside; x = 10 is
    // already outside.
    EXPECT_TRUE(pvx::Contains(outer, pvx::MakePoint(9, 4)));
    EXPECT_FALSE(pvx::Contains(outer, pvx::MakePoint(10, 4)));
    EXPECT_TRUE(outer <= outer);
    EXPECT_FALSE(outer < outer);
    EXPECT_TRUE(pvx::MakeRect(pvx::MakePoint(1, 1), pvx::MakePoint(9, 4)) < outer);
    // Both coordinates must satisfy the comparison: 1 <= 2 holds, but 5 <= 4 does not.
    EXPECT_FALSE(pvx::MakePoint(1, 5) <= pvx::MakePoint(2, 4));
}

TEST(BitmapProbe, ReadsBothHeaderFormsAndRefusesOthers)
{
    const std::string dir = Dir("bmp");
    struct Case {
        const char* name;
        const char* args;
        int bits, channels;
    };
    // BMP3 writes the 40-byte info header with the image size, BMP2 the
    // 12-byte core header; rows are padded to 4 bytes.
    const Case cases[] = {
        {"w4.bmp", "-size 4x3 xc:red -type TrueColor BMP3:", 24, 3},
        {"w1.bmp", "-size 1x3 xc:red -type TrueColor BMP3:", 24, 4},
        {"w5.bmp", "-size 5x2 xc:red -type TrueColor BMP3:", 24, 3},
        {"core4.bmp", "-size 4x3 xc:red -type TrueColor BMP2:", 24, 3},
        {"core1.bmp", "-size 1x3 xc:red -type TrueColor BMP2:", 24, 4},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name;
        ASSERT_TRUE(Convert(std::string(c.args) + "'" + path + "'")) << c.name;
        int w = 0, h = 0, bits = 0, channels = 0;
        EXPECT_TRUE(BitmapPicture::CheckFormat(path.c_str())) << c.name;
        ASSERT_TRUE(BitmapPicture::GetImageInfo(path.c_str(), &w, &h, &bits, &channels)) << c.name;
        EXPECT_EQ(std::to_string(w) + " " + std::to_string(h), Identify(path)) << c.name;
        EXPECT_EQ(bits, c.bits) << c.name;
        EXPECT_EQ(channels, c.channels) << c.name;
    }

    const std::vector<unsigned char> good = Bytes(dir + "/w4.bmp");
    // 54 bytes are the 14-byte file header plus the 40-byte info header, so the patches below stay
    // within the data.
    ASSERT_GE(good.size(), 54u);
    std::vector<unsigned char> noSize = good;
    // Offsets are the 14-byte file header plus the position in the info header: 0 is the header's
    // own size, 4 the width, 8 the height and 20 the image size.
    Put32(noSize, 14 + 20, 0);  // allowed for uncompressed bitmaps
    Write(dir + "/nosize.bmp", noSize);
    int w = -1, h = -1, bits = -1, channels = -1;
    ASSERT_TRUE(BitmapPicture::GetImageInfo((dir + "/nosize.bmp").c_str(), &w, &h, &bits, &channels));
    // An image size of 0 divided by 12 pixels gives 0 channels, yet the probe still succeeds.
    EXPECT_EQ(channels, 0);

    // No pixels: refused before the image size is divided by it.
    std::vector<unsigned char> empty = good;
    Put32(empty, 14 + 4, 0);
    Write(dir + "/empty.bmp", empty);
    // Width and height whose product wraps to 0 in 32 bits.
    std::vector<unsigned char> wraps = good;
    Put32(wraps, 14 + 4, 65536);
    Put32(wraps, 14 + 8, 65536);
    Write(dir + "/wraps.bmp", wraps);
    std::vector<unsigned char> v5 = good;
    // Only the header size field changes, to 124, so the refusal comes from that value and not
    // from the rest of the file.
    Put32(v5, 14, 124);
    Write(dir + "/v5.bmp", v5);
    // 50 bytes end inside the info header, four short of its end.
    Write(dir + "/short.bmp", std::vector<unsigned char>(good.begin(), good.begin() + 50));
    std::vector<unsigned char> notBm = good;
    notBm[0] = 'X';
    Write(dir + "/notbm.bmp", notBm);
    // A marker value that no probe here would produce, so that a write on failure shows.
    w = 7;
    EXPECT_FALSE(BitmapPicture::GetImageInfo((dir + "/empty.bmp").c_str(), &w, &h, &bits, &channels));
    EXPECT_EQ(w, 7);  // untouched on failure
    EXPECT_TRUE(BitmapPicture::GetImageInfo((dir + "/wraps.bmp").c_str(), &w, &h, &bits, &channels));
    EXPECT_EQ(channels, 0);
    for (const char* name : {"v5.bmp", "short.bmp", "notbm.bmp", "missing.bmp"}) {
        const std::string path = dir + "/" + name;
        EXPECT_FALSE(BitmapPicture::CheckFormat(path.c_str())) << name;
        EXPECT_FALSE(BitmapPicture::GetImageInfo(path.c_str(), &w, &h, &bits, &channels)) << name;
    }
    EXPECT_FALSE(BitmapPicture::CheckFormat(nullptr));
}

TEST(PngProbe, ReportsDepthTimesChannelsAndSurvivesDamage)
{
    const std::string dir = Dir("png");
    struct Case {
        const char* name;
        const char* args;
        int bits, channels;
    };
    // The bits expected are per pixel: 16 bits times 4 channels is 64, and times 3 is 48. A
    // palette image counts as one channel of 8 bits, since its pixels are indexes.
    const Case cases[] = {
        {"gray8.png", "-size 5x4 gradient: -depth 8 -define png:color-type=0", 8, 1},
        {"rgba16.png", "-size 5x4 gradient: -alpha on -depth 16 -define png:color-type=6 -define png:bit-depth=16", 64,
         4},
        {"rgb16.png", "-size 5x4 gradient:red-blue -depth 16 -define png:color-type=2 -define png:bit-depth=16", 48, 3},
        {"palette.png", "-size 5x4 gradient:red-blue -define png:color-type=3 -define png:bit-depth=8", 8, 1},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name;
        ASSERT_TRUE(Convert(std::string(c.args) + " '" + path + "'")) << c.name;
        int w = 0, h = 0, bits = 0, channels = 0;
        EXPECT_TRUE(PortableNetworkGraphics::CheckFormat(path.c_str())) << c.name;
        ASSERT_TRUE(PortableNetworkGraphics::GetImageInfo(path.c_str(), &w, &h, &bits, &channels)) << c.name;
        EXPECT_EQ(std::to_string(w) + " " + std::to_string(h), Identify(path)) << c.name;
        EXPECT_EQ(bits, c.bits) << c.name;
        EXPECT_EQ(channels, c.channels) << c.name;
    }
    ASSERT_TRUE(Convert("-size 4x4 xc:red '" + dir + "/jpeg.png.jpg'"));
    // ImageMagick picks the format from the extension, so the JPEG is written as .jpg and then
    // copied to a .png name. The check must go by content.
    cliptest::Run("cp '" + dir + "/jpeg.png.jpg' '" + dir + "/jpeg.png'");
    EXPECT_FALSE(PortableNetworkGraphics::CheckFormat((dir + "/jpeg.png").c_str()));
    std::vector<unsigned char> damaged = Bytes(dir + "/gray8.png");
    // The 8-byte signature and the IHDR chunk (4 length, 4 type, 13 data, 4 check sum) make 33
    // bytes. The width therefore starts at 8 + 4 + 4 = 16.
    ASSERT_GT(damaged.size(), 33u);
    damaged[16] ^= 0xFF;  // IHDR width: the chunk's check sum no longer fits
    Write(dir + "/damaged.png", damaged);
    int w = 3, h = 0, bits = 0, channels = 0;
    // The signature is intact, so the format check still accepts the file; only reading the header
    // notices the damage.
    EXPECT_TRUE(PortableNetworkGraphics::CheckFormat((dir + "/damaged.png").c_str()));
    EXPECT_FALSE(PortableNetworkGraphics::GetImageInfo((dir + "/damaged.png").c_str(), &w, &h, &bits, &channels));
    EXPECT_EQ(w, 3);
}

TEST(JpegProbe, ReadsHeaderOnlyAndKeepsEarlierValuesOnFailure)
{
    const std::string dir = Dir("jpegprobe");
    ASSERT_TRUE(Convert("-size 40x30 plasma:fractal -quality 90 '" + dir + "/rgb.jpg'"));
    ASSERT_TRUE(Convert("-size 20x10 gradient: -colorspace Gray '" + dir + "/gray.jpg'"));
    ASSERT_TRUE(Convert("-size 8x6 xc:red -colorspace CMYK '" + dir + "/cmyk.jpg'"));
    JpegPicture picture;
    int w = -1, h = -1, comps = -1, channels = -1;
    // Before any successful Open there is nothing to report, and the outputs keep their -1.
    EXPECT_FALSE(picture.GetInfo(&w, &h, &comps, &channels));
    EXPECT_EQ(w, -1);
    EXPECT_FALSE(picture.Open(nullptr));
    EXPECT_FALSE(picture.Open((dir + "/missing.jpg").c_str()));
    EXPECT_FALSE(picture.GetInfo(&w, &h, &comps, &channels));

    struct Case {
        const char* name;
        int w, h, components;
    };
    for (const Case& c : {Case{"rgb.jpg", 40, 30, 3}, Case{"gray.jpg", 20, 10, 1}, Case{"cmyk.jpg", 8, 6, 4}}) {
        ASSERT_TRUE(picture.Open((dir + "/" + c.name).c_str())) << c.name;
        ASSERT_TRUE(picture.GetInfo(&w, &h, &comps, &channels));
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(comps, c.components);
        EXPECT_EQ(channels, c.components);
    }
    // Cut right after the start of the scan: the header is all there.
    std::vector<unsigned char> bytes = Bytes(dir + "/rgb.jpg");
    size_t sos = 0;
    // Finds the first FF DA pair, the marker that starts the scan. The headers end there, and
    // compressed pixel data follows the scan's own short header.
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) {
            sos = i;
            break;
        }
    ASSERT_GT(sos, 0u);
    Write(dir + "/cut.jpg", std::vector<unsigned char>(bytes.begin(), bytes.begin() + sos + 20));
    EXPECT_TRUE(picture.Open((dir + "/cut.jpg").c_str()));
    // Dropping the first two bytes removes the start-of-image marker, so the file no longer begins
    // as a JPEG.
    Write(dir + "/junk.jpg", std::vector<unsigned char>(bytes.begin() + 2, bytes.end()));
    EXPECT_FALSE(picture.Open((dir + "/junk.jpg").c_str()));
    // Values of the last good probe stay; a null path probes the remembered one.
    EXPECT_TRUE(picture.GetInfo(&w, &h, &comps, &channels));
    // The variables last held 8 from cmyk.jpg, so 40 shows that the values come from cut.jpg and
    // outlived the failed junk.jpg.
    EXPECT_EQ(w, 40);
    EXPECT_FALSE(picture.Open(nullptr));
}

TEST(JpegDecode, GivesRedFirstAndRefusesWhatTheBufferWasNotMadeFor)
{
    const std::string dir = Dir("jpegdecode");
    ASSERT_TRUE(Convert("-size 8x4 xc:red -quality 95 '" + dir + "/red.jpg'"));
    ASSERT_TRUE(Convert("-size 8x4 xc:gray50 -colorspace Gray -quality 95 '" + dir + "/gray.jpg'"));
    const std::vector<unsigned char> red = Bytes(dir + "/red.jpg");
    const std::vector<unsigned char> gray = Bytes(dir + "/gray.jpg");
    const int size = static_cast<int>(red.size());

    std::vector<unsigned char> out(8 * 4 * 3, 7);
    int w = 0, h = 0;
    ASSERT_TRUE(JpegOcv::readColorImage(w, h, red.data(), size, out.data()));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);
    // JPEG is lossy, so ranges are checked. Blue-first order would put the high value in out[2]
    // and fail here.
    EXPECT_GT(out[0], 240);
    EXPECT_LT(out[1], 16);
    EXPECT_LT(out[2], 16);

    w = h = 0;
    ASSERT_TRUE(JpegOcv::readColorImage(w, h, gray.data(), static_cast<int>(gray.size()), out.data()));
    // A gray source decoded as color fills all three channels with the same value.
    EXPECT_EQ(out[0], out[1]);
    EXPECT_EQ(out[1], out[2]);
    std::vector<unsigned char> one(8 * 4, 0);
    w = h = 0;
    ASSERT_TRUE(JpegOcv::readGrayImage(w, h, red.data(), size, one.data()));
    // 0.299 * 255 is about 76; the tolerance covers compression loss.
    EXPECT_NEAR(one[0], 76, 3);  // the luminance of pure red

    // A buffer made for another size is never written.
    std::vector<unsigned char> small(4 * 4 * 3, 7);
    // Nonzero width and height on entry state the size the buffer was made for, while the calls
    // above pass 0 for no fixed size. Here 4x4 needs 48 bytes but the picture needs 8 * 4 * 3 =
    // 96, so decoding must be refused before the first write.
    w = 4;
    h = 4;
    EXPECT_FALSE(JpegOcv::readColorImage(w, h, red.data(), size, small.data()));
    EXPECT_EQ(w, 4);
    EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](unsigned char b) { return b == 7; }));

    w = h = 0;
    EXPECT_FALSE(JpegOcv::readColorImage(w, h, red.data(), 0, out.data()));
    // Starting 3 bytes in skips the start marker, and the length shrinks by the same 3 so that
    // reading stays inside the vector.
    EXPECT_FALSE(JpegOcv::readColorImage(w, h, red.data() + 3, size - 3, out.data()));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // Other image formats are not JPEG streams.
    ASSERT_TRUE(Convert("-size 8x4 xc:red '" + dir + "/red.png'"));
    const std::vector<unsigned char> png = Bytes(dir + "/red.png");
    EXPECT_FALSE(JpegOcv::readColorImage(w, h, png.data(), static_cast<int>(png.size()), out.data()));
}

}  // namespace
