#include <FileHeaders/LoadedBytes.h>

#include <PictureKit/PictureLimits.h>
#include <qvl/utils/StringUtils.h>

#include <algorithm>
#include <cctype>
#include <climits>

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
// limit), and a movie's reader keeps frames decoded around the one shown
// while it plays: two blocks of frames as long as it makes them (a movie no
// longer than a block fills both with all its frames and reads no more),
// and for a longer movie the read-ahead it decodes beside them, half a
// second of frames while it keeps up with the play. What it decodes beyond
// that when it falls behind or the play jumps passes, and takes from the
// memory left beside the share that the names may take. An open movie also
// lets the image pool keep 198 MiB more of the pictures given back to it
// for reuse (kPoolRaiseBytes). Measured while playing, beside the program's
// 167 MB: a 10-second 640 x 480 movie held 525 MB, one of 2 seconds 242 MB,
// a 10-second 1280 x 720 movie at 30 fps 1.08 GB, a 10-second 1920 x 1080
// movie 1.59 GB, one of 2 seconds 1.10 GB.
constexpr uint64_t kFrameCacheBytes = 214748364;
constexpr uint64_t kKeptBlocks = 2;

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
    // The memory figure only for what reads ahead.
    const bool readsAhead = shape.video && shape.readsAhead && keeping == Keeping::Shown;
    return ShapeBytes(shape, keeping, readsAhead ? AvailableBytes() : 0);
}

uint64_t ShapeBytes(const LoadedShape& shape, Keeping keeping, uint64_t freeBytes)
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
        const int fps = int(std::min<uint64_t>(shape.fps, INT_MAX));
        const double freeGiB = double(freeBytes) / double(1ull << 30);
        const uint64_t block =
            uint64_t(FitReadBlock(ReadBlockFrames(fps, shape.frames, freeGiB), frameBytes, freeBytes / 2));
        // The read-ahead decoded beside the blocks while the play keeps up.
        const uint64_t ahead = block < shape.frames ? shape.fps / 2 : 0;
        bytes = Plus(bytes, Times(Plus(Times(block, kKeptBlocks), ahead), frameBytes));
        bytes = Plus(bytes, kPoolRaiseBytes);
    }
    return bytes;
}

int64_t ReadBlockFrames(int fps, uint64_t frames, double freeGiB)
{
    const int c = freeGiB <= 2.0 ? 1 : (freeGiB <= 3.0 ? 2 : 3);
    const int64_t size = std::min<int64_t>(int64_t(std::min<uint64_t>(frames, INT64_MAX)), int64_t(fps) * c);
    // A block of no frames would never hold the frame asked for.
    return std::max<int64_t>(1, size);
}

int64_t FitReadBlock(int64_t size, uint64_t frameBytes, uint64_t bytes)
{
    if (bytes == 0 || frameBytes == 0)
        return size;
    // Both blocks and a read-ahead in flight hold decoded frames at once,
    // and the frames of the read-ahead after it are decoded while they do.
    const int64_t fitting = int64_t(std::min<uint64_t>(bytes / Times(4, frameBytes), INT64_MAX));
    return std::max<int64_t>(std::min<int64_t>(size, kMinReadBlock), std::min(size, fitting));
}

uint64_t ShownBytes(uint64_t held, LoaderKind kind)
{
    // A picture's pixels as read are held again in the form the view draws
    // and in its pass pictures and textures.
    return kind == LoaderKind::Picture ? Times(held, kShownBytesPerPixel) / kHeldBytesPerPixel : held;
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
    return EstimateBytes(ReadFileShape(fd, extension, kind), kind, keeping);
}

uint64_t EstimateBytes(const FileShape& file, LoaderKind kind, Keeping keeping)
{
    if (kind == LoaderKind::None)
        return 0;
    const uint64_t tab = keeping == Keeping::Shown ? kTabBytes : 0;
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

namespace {

// Bytes in megabytes below a gigabyte, else in gigabytes, with `more`
// digits after those that SizeText gives.
std::string SizeText(uint64_t bytes, int more)
{
    // The size goes into logs and messages: its numbers are C's.
    const double mb = double(bytes) / double(1 << 20);
    const std::string format =
        mb < 1024 ? "%." + std::to_string(more) + "f MB" : "%." + std::to_string(1 + more) + "f GB";
    return qvl::utils::FormatInCLocale(format.c_str(), mb < 1024 ? mb : mb / 1024);
}

}  // namespace

std::string SizeText(uint64_t bytes) { return SizeText(bytes, 0); }

std::pair<std::string, std::string> SizeTexts(uint64_t first, uint64_t second)
{
    // Up to a thousandth of a megabyte, some kilobyte; closer sizes are told
    // in bytes.
    for (int more = 0; more <= 3; ++more) {
        std::pair<std::string, std::string> texts{SizeText(first, more), SizeText(second, more)};
        if (texts.first != texts.second || first == second)
            return texts;
    }
    return {std::to_string(first) + " bytes", std::to_string(second) + " bytes"};
}

}  // namespace fileheaders
