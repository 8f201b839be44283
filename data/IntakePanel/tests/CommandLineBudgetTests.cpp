// What the command line's names would take, from each format's own header
// as the loader of its extension reads it: files made by real tools and the
// area's script, none of them holding the pixels its header claims in its
// own bytes.
#include "FileMenuFixture.h"

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kTab = CCommandLineBudget::kTabBytes;
// What a video keeps of its frames, and what a movie reads ahead of them.
constexpr uint64_t kFrameCache = 214748364;
using fileheaders::LoaderKind;

void Make(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

std::string Script() { return "/usr/bin/python3 '" + std::string(std::getenv("QVL_TEST_DATA")) + "/start_files.py'"; }

void SavePicture(const fs::path& path, int width, int height, QImage::Format format, const char* type)
{
    QImage picture(width, height, format);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(QString::fromStdString(path.string()), type)) << path;
}

// A folder of the test's own, emptied.
fs::path Folder(const char* name)
{
    const fs::path folder = fs::path(::testing::TempDir()) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

TEST_F(FileMenu, CommandLineNamesAreEstimatedFromEachFormatsHeaderAsItsLoaderReadsIt)
{
    const fs::path folder = Folder("intakepanel-formats");
    const auto at = [&folder](const char* name) { return (folder / name).string(); };
    Make(Script() + " tiff '" + at("large.tif") + "' 8192 8192 8");
    Make(Script() + " tiff '" + at("deep.tiff") + "' 1000 777 16");
    Make(Script() + " dng '" + at("camera.dng") + "' 64 48");
    Make(Script() + " flm '" + at("frames.flm") + "' 40 30 5");
    SavePicture(folder / "photo.jpg", 1000, 500, QImage::Format_RGB32, "JPEG");
    SavePicture(folder / "pair.jps", 2000, 500, QImage::Format_RGB32, "JPEG");
    SavePicture(folder / "pair.pns", 2000, 500, QImage::Format_RGBA64, "PNG");
    SavePicture(folder / "grey.bmp", 300, 200, QImage::Format_RGB32, "BMP");
    // A JPEG named as a PNG: the picture loader reads it by its content.
    SavePicture(folder / "jpeg.png", 1000, 500, QImage::Format_RGB32, "JPEG");
    SavePicture(folder / "photo.png", 1000, 500, QImage::Format_RGB32, "PNG");
    // 20 MB before the size or the pixels: segments and chunks are passed
    // over by their lengths and zeros before a JPEG's next marker are
    // skipped, as the loaders pass over them.
    const std::string padding = " 20971520";
    Make(Script() + " pad '" + at("photo.jpg") + "' '" + at("app.jpg") + "' app" + padding);
    Make(Script() + " pad '" + at("photo.png") + "' '" + at("chunks.png") + "' chunks" + padding);
    Make(Script() + " pad '" + at("photo.jpg") + "' '" + at("zeros.jpg") + "' zeros" + padding);
    Make("ffmpeg -v error -y -f lavfi -i testsrc2=size=640x480:rate=25:duration=10 -c:v mpeg4 -q:v 31 '" +
         at("clip.mp4") + "'");
    const uint64_t frame = 640 * 480 * 4;
    const struct {
        const char* name;
        LoaderKind kind;
        uint64_t bytes;
    } cases[] = {
        {"large.tif", LoaderKind::Picture, kTab + 8192ull * 8192 * 20},
        {"deep.tiff", LoaderKind::Picture, kTab + 1000 * 777 * 26},
        {"camera.dng", LoaderKind::Picture, kTab + 64 * 48 * 26},
        {"photo.jpg", LoaderKind::Picture, kTab + 1000 * 500 * 20},
        {"pair.jps", LoaderKind::Picture, kTab + 2000 * 500 * 20},
        {"pair.pns", LoaderKind::Picture, kTab + 2000 * 500 * 26},
        {"grey.bmp", LoaderKind::Picture, kTab + 300 * 200 * 20},
        {"jpeg.png", LoaderKind::Picture, kTab + 1000 * 500 * 20},
        {"app.jpg", LoaderKind::Picture, kTab + 1000 * 500 * 20},
        {"chunks.png", LoaderKind::Picture, kTab + 1000 * 500 * 20},
        {"zeros.jpg", LoaderKind::Picture, kTab + 1000 * 500 * 20},
        // A picture the video loader takes: a video of that one frame.
        {"photo.jpg", LoaderKind::Video, kTab + 1000 * 500 * 24},
        // The frame shown, the frames kept up to the cache's limit, and three
        // blocks of three seconds of frames read ahead.
        {"clip.mp4", LoaderKind::Video, kTab + 640 * 480 * 20 + kFrameCache + 3 * 75 * frame},
        {"frames.flm", LoaderKind::Video, kTab + 40 * 30 * 20 + 5 * 40 * 30 * 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCommandLineBudget::EstimateBytes(at(c.name), c.kind), c.bytes) << c.name;
    // The largest picture the picture loader opens, whose size no reading
    // found, counts more than any it opens.
    EXPECT_GT(CCommandLineBudget::kUnknownBytes, kTab + 8192ull * 8192 * 20);
    fs::remove_all(folder);
}

// Hostile lists stay within the bound: a header that claims so many pixels
// that its estimate reaches 2^64 no longer wraps the sum back to a small
// number that lets every picture after it in; ten thousand names are
// estimated no further than the bound.
TEST_F(FileMenu, CommandLineBoundHoldsForHeadersThatWrapAndForThousandsOfNames)
{
    const fs::path folder = Folder("intakepanel-hostile");
    const auto at = [&folder](const std::string& name) { return (folder / name).string(); };
    Make(Script() + " png '" + at("first.png") + "' 16 16");
    // About 4.3e8 x 2.1e9 pixels in some 150 bytes, which the TIFF library
    // opens; 20 bytes a pixel take more than 2^64.
    Make(Script() + " claim '" + at("wrap.tif") + "' 430000000 2147483647");
    ASSERT_LT(fs::file_size(at("wrap.tif")), 200u);
    Make(Script() + " tiff '" + at("large.tif") + "' 8192 8192 8");
    const auto pictures = [](const std::string&) { return LoaderKind::Picture; };
    EXPECT_EQ(CCommandLineBudget::EstimateBytes(at("wrap.tif"), LoaderKind::Picture), UINT64_MAX);
    const uint64_t large = CCommandLineBudget::EstimateBytes(at("large.tif"), LoaderKind::Picture);
    const uint64_t small = kTab + 16 * 16 * 20;
    const struct {
        const char* what;
        std::vector<std::string> names;
        uint64_t budget;
        size_t within;
        uint64_t taken;
    } cases[] = {
        // The first name always opens; the sum after it stays at 2^64 - 1.
        {"the claim first", {at("wrap.tif"), at("large.tif"), at("large.tif")}, uint64_t(4) << 30, 1, UINT64_MAX},
        {"the claim second", {at("first.png"), at("wrap.tif"), at("large.tif")}, uint64_t(4) << 30, 1, small},
        {"the claim after two",
         {at("large.tif"), at("first.png"), at("wrap.tif"), at("first.png")},
         UINT64_MAX - 1,
         2,
         large + small},
    };
    for (const auto& c : cases) {
        uint64_t taken = 0;
        EXPECT_EQ(CCommandLineBudget::NamesWithin(c.names, c.budget, pictures, &taken), c.within) << c.what;
        EXPECT_EQ(taken, c.taken) << c.what;
    }

    std::vector<std::string> many;
    for (int i = 0; i < 10000; ++i) {
        many.push_back(at("p" + std::to_string(i) + ".png"));
        fs::create_hard_link(at("first.png"), many.back());
    }
    uint64_t taken = 0;
    EXPECT_EQ(CCommandLineBudget::NamesWithin(many, 100 * small, pictures, &taken), 100u);
    EXPECT_EQ(taken, 100 * small);
    fs::remove_all(folder);
}

// The bound is a share of this machine's memory beside what the program
// holds, and no more than a share of what is free now.
TEST(CommandLineBudget, TheBoundIsAShareOfTheMachinesMemory)
{
    constexpr uint64_t GiB = uint64_t(1) << 30;
    EXPECT_EQ(fileheaders::MemoryShare(24 * GiB, 22 * GiB, GiB / 2), 16 * GiB + GiB / 2);
    EXPECT_EQ(fileheaders::MemoryShare(24 * GiB, 4 * GiB, GiB / 2), 3 * GiB);
    EXPECT_EQ(fileheaders::MemoryShare(8 * GiB, 8 * GiB, 7 * GiB), 0u);
    EXPECT_EQ(fileheaders::MemoryShare(0, 0, 0), 0u);
    // This machine's, from what its kernel tells.
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    uint64_t kib = 0, total = 0, available = 0;
    while (meminfo >> key >> kib) {
        if (key == "MemTotal:")
            total = kib << 10;
        if (key == "MemAvailable:")
            available = kib << 10;
        meminfo.ignore(256, '\n');
    }
    const uint64_t share = fileheaders::MemoryShare();
    EXPECT_GT(share, 0u);
    EXPECT_LE(share, total / 4 * 3);
    EXPECT_LE(share, available);
}

// FACETDESK_MEMORY_BUDGET lowers the bound to its bytes, and no text that is
// no whole number of bytes in C's digits sets any bound.
TEST(CommandLineBudget, TheEnvironmentLowersTheBound)
{
    const struct {
        const char* text;
        uint64_t bound;
    } cases[] = {
        {nullptr, UINT64_MAX},
        {"", UINT64_MAX},
        {"1000000", 1000000},
        {"0", 0},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", UINT64_MAX},
        {"1e9", UINT64_MAX},
        {"1,5", UINT64_MAX},
        {"-1", UINT64_MAX},
        {" 5", UINT64_MAX},
        {"5 ", UINT64_MAX},
        {"4GB", UINT64_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileheaders::MemoryBound(c.text), c.bound) << (c.text ? c.text : "(unset)");
    const char* before = std::getenv("FACETDESK_MEMORY_BUDGET");
    const std::string kept = before != nullptr ? before : "";
    ::setenv("FACETDESK_MEMORY_BUDGET", "123456", 1);
    EXPECT_EQ(fileheaders::MemoryShare(), 123456u);
    if (before != nullptr)
        ::setenv("FACETDESK_MEMORY_BUDGET", kept.c_str(), 1);
    else
        ::unsetenv("FACETDESK_MEMORY_BUDGET");
}

}  // namespace
