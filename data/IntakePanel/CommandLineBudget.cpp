#include "CommandLineBudget.h"

#include <qvl/utils/FileSystem.h>
#include <qvl/utils/StringUtils.h>

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a picture shown in a tab holds for each of its pixels, measured: its
// four 8-bit channels about five times over (as read, in the form the view
// draws, and in the view's pass pictures and textures), and with 16-bit
// samples the picture as read besides.
constexpr uint64_t kBytesPerPixel = 20;
constexpr uint64_t kBytesPerDeepPixel = 26;

// The pixels of the picture at the open descriptor, from its header; 0 when
// the header tells no size. The descriptor is closed.
uint64_t PictureBytes(int fd)
{
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return 0;
    }
    QImageReader reader(&file);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return 0;
    const QImage::Format format = reader.imageFormat();
    const bool deep = format == QImage::Format_RGBA64 || format == QImage::Format_RGBX64 ||
                      format == QImage::Format_RGBA64_Premultiplied || format == QImage::Format_Grayscale16;
    return uint64_t(size.width()) * uint64_t(size.height()) * (deep ? kBytesPerDeepPixel : kBytesPerPixel);
}

}  // namespace

uint64_t CCommandLineBudget::EstimateBytes(const std::string& path)
{
    const int fd = FileSystem::OpenRegularFile(path);
    if (fd < 0)
        return kTabBytes;
    struct stat st;
    const uint64_t fileBytes = ::fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
    const uint64_t pixels = PictureBytes(fd);
    return kTabBytes + (pixels > 0 ? pixels : fileBytes);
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
