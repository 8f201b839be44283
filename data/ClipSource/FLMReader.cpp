#include "FLMReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace flmreadwrite {

namespace {

// Records must start where a signed 32-bit offset reaches.
constexpr int64_t kMaxOffset = 2147483647;

}  // namespace

FLMReader::FLMReader(int handle) : m_handle(handle)
{
    if (handle < 0)
        throw std::invalid_argument("wrong file handle");
}

FLMReader::~FLMReader() { ::close(m_handle); }

std::unique_ptr<FLMReader> FLMReader::Open(const char* path)
{
    if (path == nullptr)
        return nullptr;
    return FromHandle(::open(path, O_RDONLY | O_CLOEXEC));
}

std::unique_ptr<FLMReader> FLMReader::FromHandle(int handle)
{
    if (handle < 0)
        return nullptr;
    std::unique_ptr<FLMReader> reader(new FLMReader(handle));
    if (!reader->m_header.Read(handle) || !reader->ReadRecords())
        return nullptr;
    return reader;
}

bool FLMReader::ReadRecords()
{
    struct stat info {};
    if (::fstat(m_handle, &info) != 0)
        return false;
    const int64_t fileSize = info.st_size;
    const int64_t rawSize = static_cast<int64_t>(m_header.width) * m_header.height * (m_header.color ? 3 : 1);
    for (int32_t i = 0; i < m_header.frameCount; ++i) {
        int32_t number = i;
        if (m_header.frameNumbers) {
            unsigned char bytes[2];
            if (ReadFully(m_handle, bytes, 2) != 2)
                return false;
            number = bytes[0] | bytes[1] << 8;
        }
        int64_t size = rawSize;
        if (m_header.jpeg) {
            unsigned char bytes[4];
            if (ReadFully(m_handle, bytes, 4) != 4)
                return false;
            size = static_cast<int32_t>(LittleEndian32(bytes));
            if (size < 0)
                return false;
        }
        const off_t at = ::lseek(m_handle, 0, SEEK_CUR);
        // Only the last payload may be cut short by the end of the file; one
        // that begins past it means the count is wrong. This also bounds the
        // walk by the file's size, whatever count the header claims.
        if (at < 0 || at > kMaxOffset || at > fileSize)
            return false;
        const int64_t offset = at;
        std::unique_ptr<FLMFrame> frame;
        const auto payload = static_cast<int32_t>(size);
        if (m_header.jpeg)
            frame.reset(m_header.color ? static_cast<FLMFrame*>(new JPGFLMColorFrame(offset, number, payload))
                                       : new JPGFLMGrayScaleFrame(offset, number, payload));
        else
            frame.reset(m_header.color ? static_cast<FLMFrame*>(new BMPFLMColorFrame(offset, number, payload))
                                       : new BMPFLMGrayScaleFrame(offset, number, payload));
        m_frames.push_back(std::move(frame));
        if (::lseek(m_handle, static_cast<off_t>(size), SEEK_CUR) != static_cast<off_t>(offset + size))
            return false;
    }
    return true;
}

bool FLMReader::ReadFrame(unsigned index, unsigned char* out, int outputMode)
{
    if (index >= m_frames.size())
        return false;
    return m_frames[index]->Read(m_handle, m_header, out, outputMode, m_buffer);
}

bool FLMReader::GetFrameNumber(unsigned index, int* out) const
{
    if (index >= m_frames.size() || out == nullptr)
        return false;
    *out = m_frames[index]->GetNumber();
    return true;
}

}  // namespace flmreadwrite
