#include "FLMReader.h"

#include "JpegPicture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
    if (::fstat(m_handle, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const off_t first = ::lseek(m_handle, 0, SEEK_CUR);
    if (first < 0)
        return false;
    return m_header.jpeg ? ReadJpegRecords(first, info.st_size) : ReadRawRecords(first, info.st_size);
}

int64_t FLMReader::RawPayloadOffset(int64_t index) const
{
    const int64_t numberBytes = m_header.frameNumbers ? 2 : 0;
    return m_firstRecord + index * (numberBytes + m_rawPayloadSize) + numberBytes;
}

bool FLMReader::ReadRawRecords(int64_t first, int64_t fileSize)
{
    m_firstRecord = first;
    m_rawPayloadSize = static_cast<int64_t>(m_header.width) * m_header.height * (m_header.color ? 3 : 1);
    // The walk reads only the frame numbers and seeks over the payloads: a
    // file without numbers opens with the count it claims, and the frames
    // that the end of the file cuts or leaves out fail as they are read. A
    // record's number must be there to be read. Nothing is kept per frame.
    const int64_t last = RawPayloadOffset(m_header.frameCount - 1);
    return last <= kMaxOffset && (!m_header.frameNumbers || last <= fileSize);
}

int64_t FLMReader::RecordHeadBytes() const { return (m_header.frameNumbers ? 2 : 0) + (m_header.jpeg ? 4 : 0); }

int64_t FLMReader::JpegPayloadSize(size_t index) const
{
    const int64_t end = index + 1 < m_jpegOffsets.size() ? m_jpegOffsets[index + 1] - RecordHeadBytes() : m_jpegEnd;
    return end - m_jpegOffsets[index];
}

bool FLMReader::ReadJpegRecords(int64_t first, int64_t fileSize)
{
    const int64_t headBytes = RecordHeadBytes();
    // The record heads are read through a buffer of their own: one read of
    // the file per many small records rather than two per record.
    std::vector<unsigned char> chunk(64 * 1024);
    int64_t chunkAt = 0;
    int64_t chunkBytes = 0;
    int64_t at = first;
    // Every record takes its head at least, so the file bounds the table
    // whatever count the header claims.
    m_jpegOffsets.reserve(static_cast<size_t>(std::min<int64_t>(m_header.frameCount, fileSize / headBytes + 1)));
    for (int32_t i = 0; i < m_header.frameCount; ++i) {
        if (at + headBytes > fileSize)
            return false;
        if (at < chunkAt || at + headBytes > chunkAt + chunkBytes) {
            const ssize_t got = ::pread(m_handle, chunk.data(), chunk.size(), static_cast<off_t>(at));
            if (got < headBytes)
                return false;
            chunkAt = at;
            chunkBytes = got;
        }
        const unsigned char* head = chunk.data() + (at - chunkAt) + (m_header.frameNumbers ? 2 : 0);
        const auto size = static_cast<int32_t>(LittleEndian32(head));
        const int64_t offset = at + headBytes;
        // A negative size points nowhere; a payload that begins past the
        // end of the file means the count is wrong. A payload too small to
        // be a picture opens and fails as that frame only.
        if (size < 0 || offset > fileSize || offset > kMaxOffset)
            return false;
        m_jpegOffsets.push_back(static_cast<uint32_t>(offset));
        at = offset + size;
    }
    m_jpegEnd = at;
    return true;
}

std::unique_ptr<FLMFrame> FLMReader::FrameAt(unsigned index) const
{
    if (index >= static_cast<unsigned>(m_header.frameCount))
        return nullptr;
    int number = static_cast<int>(index);
    if (!GetFrameNumber(index, &number))
        return nullptr;
    if (m_header.jpeg) {
        const int64_t offset = m_jpegOffsets[index];
        const auto size = static_cast<int32_t>(JpegPayloadSize(index));
        if (m_header.color)
            return std::make_unique<JPGFLMColorFrame>(offset, number, size);
        return std::make_unique<JPGFLMGrayScaleFrame>(offset, number, size);
    }
    const int64_t offset = RawPayloadOffset(index);
    const auto size = static_cast<int32_t>(m_rawPayloadSize);
    if (m_header.color)
        return std::make_unique<BMPFLMColorFrame>(offset, number, size);
    return std::make_unique<BMPFLMGrayScaleFrame>(offset, number, size);
}

bool FLMReader::CheckFrame(unsigned index, std::string* reason)
{
    auto refuse = [reason](std::string why) {
        if (reason != nullptr)
            *reason = std::move(why);
        return false;
    };
    if (reason != nullptr)
        reason->clear();
    if (index >= static_cast<unsigned>(m_header.frameCount))
        return refuse("the file holds " + std::to_string(m_header.frameCount) + " frames");
    struct stat info {};
    if (::fstat(m_handle, &info) != 0)
        return refuse("the file cannot be read");
    const int64_t offset = m_header.jpeg ? int64_t(m_jpegOffsets[index]) : RawPayloadOffset(index);
    const int64_t size = m_header.jpeg ? JpegPayloadSize(index) : m_rawPayloadSize;
    if (offset + size > info.st_size)
        return refuse("the file ends after " + std::to_string(std::max<int64_t>(info.st_size - offset, 0)) +
                      " of its " + std::to_string(size) + " bytes");
    if (!m_header.jpeg)
        return true;
    // The picture's size stands in the stream's head, which is read first;
    // a head longer than that (large embedded data) takes the whole stream.
    constexpr int64_t kHead = 64 * 1024;
    int width = 0, height = 0, components = 0;
    bool probed = false;
    for (const int64_t bytes : {std::min(size, kHead), size}) {
        m_buffer.resize(static_cast<size_t>(bytes));
        if (::pread(m_handle, m_buffer.data(), m_buffer.size(), static_cast<off_t>(offset)) != bytes)
            return refuse("the file cannot be read");
        probed = JpegPicture::ProbeMemory(m_buffer.data(), m_buffer.size(), &width, &height, &components);
        if (probed || bytes == size)
            break;
    }
    if (!probed)
        return refuse("it holds no JPEG picture that can be read");
    if (width != m_header.width || height != m_header.height)
        return refuse("it holds a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels where the file's header says " + std::to_string(m_header.width) + " x " +
                      std::to_string(m_header.height));
    return true;
}

bool FLMReader::ReadFrame(unsigned index, unsigned char* out, int outputMode)
{
    std::unique_ptr<FLMFrame> frame = FrameAt(index);
    return frame && frame->Read(m_handle, m_header, out, outputMode, m_buffer);
}

bool FLMReader::GetFrameNumber(unsigned index, int* out) const
{
    if (index >= static_cast<unsigned>(m_header.frameCount) || out == nullptr)
        return false;
    if (!m_header.frameNumbers) {
        *out = static_cast<int>(index);
        return true;
    }
    // Frame numbers stand at the start of their records; the open made sure
    // that every one of them lies inside the file.
    const int64_t payload = m_header.jpeg ? int64_t(m_jpegOffsets[index]) : RawPayloadOffset(index);
    unsigned char bytes[2];
    if (::pread(m_handle, bytes, 2, static_cast<off_t>(payload - RecordHeadBytes())) != 2)
        return false;
    *out = bytes[0] | bytes[1] << 8;
    return true;
}

}  // namespace flmreadwrite
