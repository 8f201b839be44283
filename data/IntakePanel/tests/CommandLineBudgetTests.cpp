// What the command line's names would take, from each format's own header
// as the loader of its extension reads it: files made by real tools and the
// area's script, none of them holding the pixels its header claims in its
// own bytes.
#include "FileMenuFixture.h"

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kTab = CCommandLineBudget::kTabBytes;
// What a video keeps of its frames, and what a movie reads ahead of them.
constexpr uint64_t kFrameCache = 214748364;

void Make(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

std::string Script() { return "/usr/bin/python3 '" + std::string(std::getenv("QVL_TEST_DATA")) + "/start_files.py'"; }

void SavePicture(const fs::path& path, int width, int height, QImage::Format format, const char* type)
{
    QImage picture(width, height, format);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(QString::fromStdString(path.string()), type)) << path;
}

TEST_F(FileMenu, CommandLineNamesAreEstimatedFromEachFormatsHeaderAsItsLoaderReadsIt)
{
    const fs::path folder = fs::path(::testing::TempDir()) / "intakepanel-formats";
    fs::remove_all(folder);
    fs::create_directories(folder);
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
    Make("ffmpeg -v error -y -f lavfi -i testsrc2=size=640x480:rate=25:duration=10 -c:v mpeg4 -q:v 31 '" +
         at("clip.mp4") + "'");
    const uint64_t frame = 640 * 480 * 4;
    const struct {
        const char* name;
        uint64_t bytes;
    } cases[] = {
        {"large.tif", kTab + 8192ull * 8192 * 20},
        {"deep.tiff", kTab + 1000 * 777 * 26},
        {"camera.dng", kTab + 64 * 48 * 26},
        {"photo.jpg", kTab + 1000 * 500 * 20},
        {"pair.jps", kTab + 2000 * 500 * 20},
        {"pair.pns", kTab + 2000 * 500 * 26},
        {"grey.bmp", kTab + 300 * 200 * 20},
        {"jpeg.png", kTab + 1000 * 500 * 20},
        // The frame shown, the frames kept up to the cache's limit, and two
        // blocks of three seconds of frames read ahead.
        {"clip.mp4", kTab + 640 * 480 * 20 + kFrameCache + 2 * 75 * frame},
        {"frames.flm", kTab + 40 * 30 * 20 + 5 * 40 * 30 * 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCommandLineBudget::EstimateBytes(at(c.name)), c.bytes) << c.name;
    fs::remove_all(folder);
}

}  // namespace
