#include "FLMFrame.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace flmreadwrite {

namespace {

// Bytes left in the file from the current position; -1 when unknown.
int64_t BytesLeft(int handle)
{
    struct stat info {};
    const off_t at = ::lseek(handle, 0, SEEK_CUR);
    if (at < 0 || ::fstat(handle, &info) != 0)
        return -1;
    return info.st_size > at ? static_cast<int64_t>(info.st_size - at) : 0;
}

size_t PixelCount(const FLMHeader& header)
{
    return static_cast<size_t>(header.width) * static_cast<size_t>(header.height);
}

}  // namespace

bool FLMFrame::SeekToPayload(int handle) const
{
    return ::lseek(handle, static_cast<off_t>(m_offset), SEEK_SET) == static_cast<off_t>(m_offset);
}

bool FLMGrayScaleFrame::Read(int handle, const FLMHeader& header, unsigned char* out, int outputMode,
                             std::vector<unsigned char>& buffer)
{
    if (out == nullptr || !SeekToPayload(handle))
        return false;
    if (outputMode == 0)
        return ReadData(handle, header.width, header.height, m_size, out, buffer);
    if (outputMode != 1)
        return false;
    const size_t n = PixelCount(header);
    std::vector<unsigned char> gray(n);
    if (!ReadData(handle, header.width, header.height, m_size, gray.data(), buffer))
        return false;
    for (size_t i = 0; i < n; ++i)
        out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = gray[i];
    return true;
}

bool FLMColorFrame::Read(int handle, const FLMHeader& header, unsigned char* out, int outputMode,
                         std::vector<unsigned char>& buffer)
{
    if (out == nullptr || !SeekToPayload(handle))
        return false;
    if (outputMode == 1)
        return ReadData(handle, header.width, header.height, m_size, out, buffer);
    if (outputMode != 0)
        return false;
    const size_t n = PixelCount(header);
    std::vector<unsigned char> colour(n * 3);
    if (!ReadData(handle, header.width, header.height, m_size, colour.data(), buffer))
        return false;
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<unsigned char>((colour[3 * i] + colour[3 * i + 1] + colour[3 * i + 2]) / 3);
    return true;
}

bool BMPFLMGrayScaleFrame::ReadData(int handle, int, int, int size, unsigned char* out, std::vector<unsigned char>&)
{
    return size >= 0 && ReadFully(handle, out, size) == size;
}

bool BMPFLMColorFrame::ReadData(int handle, int, int, int size, unsigned char* out, std::vector<unsigned char>&)
{
    return size >= 0 && ReadFully(handle, out, size) == size;
}

template <JpegDecodeFunction Decode, int Channels>
bool TJPEGReader<Decode, Channels>::ReadJPEG(int handle, int width, int height, int size, unsigned char* out,
                                             std::vector<unsigned char>& buffer)
{
    // The size comes from the file: never allocate or read past what the
    // file holds.
    if (size <= 0 || width <= 0 || height <= 0)
        return false;
    const int64_t left = BytesLeft(handle);
    if (left < size)
        return false;
    buffer.resize(static_cast<size_t>(size));
    if (ReadFully(handle, buffer.data(), size) != size)
        return false;
    // The decoder refuses a stream of another size than the header's, which
    // is what out was made for.
    int decodedWidth = width;
    int decodedHeight = height;
    return Decode(decodedWidth, decodedHeight, buffer.data(), size, out) && decodedWidth == width &&
           decodedHeight == height;
}

template class TJPEGReader<JpegOcv::readGrayImage, 1>;
template class TJPEGReader<JpegOcv::readColorImage, 3>;

bool JPGFLMGrayScaleFrame::ReadData(int handle, int width, int height, int size, unsigned char* out,
                                    std::vector<unsigned char>& buffer)
{
    return ReadJPEG(handle, width, height, size, out, buffer);
}

bool JPGFLMColorFrame::ReadData(int handle, int width, int height, int size, unsigned char* out,
                                std::vector<unsigned char>& buffer)
{
    if (!ReadJPEG(handle, width, height, size, out, buffer))
        return false;
    // The decoder gives red first; raw colour payloads, and so every colour
    // frame of this reader, are blue first.
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < n; ++i)
        std::swap(out[3 * i], out[3 * i + 2]);
    return true;
}

}  // namespace flmreadwrite
