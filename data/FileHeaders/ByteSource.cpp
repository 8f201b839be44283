/*
 * Reads bytes at a given offset from memory or from a file descriptor, cut to the source's end.
 * Both sources return the number of bytes copied, so callers must expect a short count. The file
 * source also draws on one budget across all its calls.
 */
#include <FileHeaders/ByteSource.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace fileheaders {

uint64_t MemorySource::ReadAt(uint64_t at, void* to, uint64_t bytes)
{
    if (at >= m_size)
        return 0;
    bytes = std::min(bytes, m_size - at);
    std::memcpy(to, m_data + at, size_t(bytes));
    return bytes;
}

FileSource::FileSource(int fd, uint64_t maxRead) : m_fd(fd), m_maxRead(maxRead)
{
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        m_size = uint64_t(st.st_size);
}

uint64_t FileSource::ReadAt(uint64_t at, void* to, uint64_t bytes)
{
    if (at >= m_size || bytes == 0)
        return 0;
    bytes = std::min(bytes, m_size - at);
    // With 30 bytes of budget left, a request for 100 reads 30 and sets m_exhausted.
    if (bytes > m_maxRead - m_read) {
        m_exhausted = true;
        bytes = m_maxRead - m_read;
    }
    uint64_t done = 0;
    while (done < bytes) {
        const ssize_t got = ::pread(m_fd, static_cast<char*>(to) + done, size_t(bytes - done), off_t(at + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += uint64_t(got);
    }
    m_read += done;
    return done;
}

}  // namespace fileheaders
