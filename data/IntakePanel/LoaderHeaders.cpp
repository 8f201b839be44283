/*
 * Picks a header reader by extension. Picture and movie readers share one limited count of bytes
 * per call, while frame files are read straight from the descriptor, outside that limit.
 */
#include "LoaderHeaders.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

CHeaderFile::CHeaderFile(int fd) : m_fd(fd)
{
    // When fstat fails or the file is empty the size stays 0, and every ReadAt then returns 0.
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        m_size = uint64_t(st.st_size);
}

uint64_t CHeaderFile::ReadAt(uint64_t at, void* to, uint64_t bytes)
{
    // Also keeps the unsigned subtractions below from wrapping.
    if (at >= m_size || m_read >= kMaxHeaderBytes)
        return 0;
    bytes = std::min({bytes, m_size - at, kMaxHeaderBytes - m_read});
    uint64_t done = 0;
    while (done < bytes) {
        // pread may return fewer bytes than asked, hence the loop, and it leaves the descriptor's
        // own position alone.
        const ssize_t got = ::pread(m_fd, static_cast<char*>(to) + done, size_t(bytes - done), off_t(at + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += uint64_t(got);
    }
    // Bytes read twice count twice.
    m_read += done;
    return done;
}

namespace LoaderHeaders {

bool Read(int fd, const std::string& extension, LoadedShape* out)
{
    static const char* const kPictures[] = {"jpg", "jpeg", "jps", "tif", "tiff", "png",
                                            "pns", "bmp",  "cr2", "nef", "dng"};
    static const char* const kMovies[] = {"mov", "mp4", "avi"};
    *out = LoadedShape();
    CHeaderFile file(fd);
    for (const char* picture : kPictures)
        if (extension == picture)
            return ReadPicture(file, extension, out);
    for (const char* movie : kMovies)
        if (extension == movie)
            return ReadMovie(file, extension, out);
    if (extension == "flm")
        return ReadFrameFile(fd, out);
    return false;
}

}  // namespace LoaderHeaders
