#include <FileHeaders/LoadedBytes.h>

#include <PictureKit/PictureLimits.h>
#include <qvl/utils/StringUtils.h>

#include <algorithm>
#include <cctype>

namespace fileheaders {

namespace {

// What a picture shown in a tab holds for each of its pixels, measured: its
// four 8-bit channels about five times over (as read, in the form the view
// draws, and in the view's pass pictures and textures), and with 16-bit
// samples the picture as read besides. A side-by-side picture takes as much
// as a picture of its whole width, both halves together.
constexpr uint64_t kShownBytesPerPixel = 20;
constexpr uint64_t kShownBytesPerDeepPixel = 26;
// What a loaded picture holds before any view shows it: up to four 8-bit
// channels as read (measured, a project of 60 grey pictures of 3000 x 3000
// held 1.55 GB beside the program, three bytes a pixel; a picture with
// alpha keeps four), and with 16-bit samples the picture as read besides.
constexpr uint64_t kHeldBytesPerPixel = 4;
constexpr uint64_t kHeldBytesPerDeepPixel = 10;
// A video's frame on show takes what a picture of its size does; beside it
// the video keeps the frames it has shown, four bytes a pixel, up to its
// frame cache's limit (a short movie keeps all its frames, a long one the
// limit), and a movie's reader decodes ahead of the frame shown while it
// plays: blocks of up to three seconds of frames, two kept and a third
// decoded while they are. Measured while playing, beside the program's
// 167 MB: a 10-second 640 x 480 movie held 525 MB, one of 2 seconds 242 MB,
// a 10-second 1920 x 1080 movie 1.59 GB, one of 2 seconds 1.10 GB.
constexpr uint64_t kFrameCacheBytes = 214748364;
constexpr uint64_t kReadAheadBlocks = 3;
constexpr uint64_t kReadAheadSeconds = 3;

// A loaded movie that no view shows holds, beside the frame it stands at,
// its reader's decoder: the frames of its decoding threads and those its
// codec refers back to, and a few megabytes of its own. Measured, a project
// of ten loaded 10-second movies beside the program's 167 MB: 640 x 480
// H.264 11.1 MiB each (MPEG-4 5.8), 1920 x 1080 H.264 35.9 (HEVC 34.8,
// MPEG-4 26.3, MJPEG 4.2), 3840 x 2160 H.264 89.2 (MPEG-4 93.9); sixty of
// the HD MPEG-4 movies 25.5 each, and movies of 2 seconds as much.
constexpr uint64_t kHeldReaderBytes = 8ull << 20;
constexpr uint64_t kHeldReaderBytesPerPixel = 11;

uint64_t BytesPerPixel(bool deep, Keeping keeping)
{
    if (keeping == Keeping::Shown)
        return deep ? kShownBytesPerDeepPixel : kShownBytesPerPixel;
    return deep ? kHeldBytesPerDeepPixel : kHeldBytesPerPixel;
}

}  // namespace

uint64_t ShapeBytes(const LoadedShape& shape, Keeping keeping)
{
    const uint64_t pixels = Times(shape.width, shape.height);
    uint64_t bytes = Times(pixels, BytesPerPixel(shape.deep, keeping));
    if (!shape.video)
        return bytes;
    // A video that no view shows holds the frame it stands at, a movie its
    // reader besides, and keeps no more until it plays.
    if (keeping == Keeping::Held)
        return shape.readsAhead ? Plus(bytes, Plus(kHeldReaderBytes, Times(pixels, kHeldReaderBytesPerPixel))) : bytes;
    const uint64_t frameBytes = Times(pixels, 4);
    bytes = Plus(bytes, std::min(Times(shape.frames, frameBytes), kFrameCacheBytes));
    if (shape.readsAhead) {
        const uint64_t block = std::min(shape.frames, Times(shape.fps, kReadAheadSeconds));
        bytes = Plus(bytes, Times(Times(block, kReadAheadBlocks), frameBytes));
    }
    return bytes;
}

uint64_t UnknownBytes(Keeping keeping)
{
    // The picture loader opens no picture whose road, its copies together,
    // takes more than its limit; the fewest bytes a pixel that road takes
    // are those of an 8-bit grey picture.
    const uint64_t pixels = PictureKit::kMaxPictureRoadBytes / PictureKit::PictureRoadBytes(1, 1, 8, 1);
    const uint64_t bytes = Times(pixels, BytesPerPixel(false, keeping));
    return keeping == Keeping::Shown ? Plus(kTabBytes, bytes) : bytes;
}

uint64_t EstimateBytes(int fd, const std::string& extension, LoaderKind kind, Keeping keeping)
{
    if (kind == LoaderKind::None)
        return 0;
    const uint64_t tab = keeping == Keeping::Shown ? kTabBytes : 0;
    const FileShape file = ReadFileShape(fd, extension, kind);
    switch (file.read) {
    case HeaderRead::Sized:
        return Plus(tab, ShapeBytes(file.shape, keeping));
    case HeaderRead::Unknown:
        return UnknownBytes(keeping);
    default:
        // No size that the loader finds: a picture or video loader refuses
        // the file, which then holds nothing beyond its tab; a model or a
        // markup, whose header is not read, takes about its file's size.
        return kind == LoaderKind::Other ? Plus(tab, file.fileBytes) : tab;
    }
}

std::string ExtensionOf(const std::string& path)
{
    const size_t dot = path.rfind('.');
    std::string extension = dot != std::string::npos ? path.substr(dot + 1) : std::string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

std::string SizeText(uint64_t bytes)
{
    // The size goes into logs and messages: its numbers are C's.
    const double mb = double(bytes) / double(1 << 20);
    if (mb < 1024)
        return qvl::utils::FormatInCLocale("%.0f MB", mb);
    return qvl::utils::FormatInCLocale("%.1f GB", mb / 1024);
}

}  // namespace fileheaders
