#include "CommandLineBudget.h"

#include "FileDialogText.h"
#include "LoaderHeaders.h"

#include <qvl/utils/FileSystem.h>
#include <qvl/utils/StringUtils.h>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a picture shown in a tab holds for each of its pixels, measured: its
// four 8-bit channels about five times over (as read, in the form the view
// draws, and in the view's pass pictures and textures), and with 16-bit
// samples the picture as read besides. A side-by-side picture takes as much
// as a picture of its whole width, both halves together.
constexpr uint64_t kBytesPerPixel = 20;
constexpr uint64_t kBytesPerDeepPixel = 26;
// A video's frame on show takes what a picture of its size does; beside it
// the video keeps the frames it has shown, up to its frame cache's limit,
// four bytes a pixel, and a movie's reader decodes ahead of the frame shown
// while it plays: two blocks of up to three seconds of frames.
constexpr uint64_t kFrameCacheBytes = 214748364;
constexpr uint64_t kReadAheadBlocks = 2;
constexpr uint64_t kReadAheadSeconds = 3;

uint64_t Times(uint64_t a, uint64_t b)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return product > UINT64_MAX ? UINT64_MAX : uint64_t(product);
}

uint64_t Plus(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

uint64_t ShapeBytes(const LoadedShape& shape)
{
    const uint64_t pixels = Times(shape.width, shape.height);
    uint64_t bytes = Times(pixels, shape.deep ? kBytesPerDeepPixel : kBytesPerPixel);
    if (!shape.video)
        return bytes;
    const uint64_t frameBytes = Times(pixels, 4);
    bytes = Plus(bytes, std::min(Times(shape.frames, frameBytes), kFrameCacheBytes));
    if (shape.readsAhead) {
        const uint64_t block = std::min(shape.frames, Times(shape.fps, kReadAheadSeconds));
        bytes = Plus(bytes, Times(Times(block, kReadAheadBlocks), frameBytes));
    }
    return bytes;
}

}  // namespace

uint64_t CCommandLineBudget::EstimateBytes(const std::string& path)
{
    const int fd = FileSystem::OpenRegularFile(path);
    if (fd < 0)
        return kTabBytes;
    struct stat st;
    const uint64_t fileBytes = ::fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
    LoadedShape shape;
    const bool read = LoaderHeaders::Read(fd, CFileDialogText::GetFileExtension(path), &shape);
    ::close(fd);
    return Plus(kTabBytes, read ? ShapeBytes(shape) : fileBytes);
}

size_t CCommandLineBudget::NamesWithin(const std::vector<std::string>& paths, uint64_t budget, uint64_t* taken)
{
    uint64_t total = 0;
    size_t within = 0;
    // Estimated one after the other, and no further than the first that does
    // not fit: a list of thousands costs no more than what it opens.
    for (const std::string& path : paths) {
        const uint64_t bytes = EstimateBytes(path);
        if (within > 0 && total + bytes > budget)
            break;
        total += bytes;
        ++within;
    }
    if (taken != nullptr)
        *taken = total;
    return within;
}

std::string CCommandLineBudget::Size(uint64_t bytes)
{
    // The size goes into the log: its numbers are C's.
    const double mb = double(bytes) / double(1 << 20);
    if (mb < 1024)
        return qvl::utils::FormatInCLocale("%.0f MB", mb);
    return qvl::utils::FormatInCLocale("%.1f GB", mb / 1024);
}
