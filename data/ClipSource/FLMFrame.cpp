/*
 * Turns a frame record's payload into gray or colour pixels in two layers. Read depends on the
 * frame's own kind and gives ReadInMode its mode and a per-pixel conversion; ReadInMode seeks to
 * the payload and calls the virtual ReadData, whose override depends on the storage, raw or JPEG.
 * ReadData starts at the handle's current position, so it relies on that seek, and frames that
 * share a handle or scratch buffer must be read one after another.
 */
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
    // A position at or past the end gives 0 rather than a negative count, which would look like
    // the -1 for unknown.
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

template <class Convert>
bool FLMFrame::ReadInMode(int handle, const FLMHeader& header, unsigned char* out, int outputMode,
                          std::vector<unsigned char>& buffer, int ownMode, size_t ownChannels, Convert convert)
{
    // The seek must come before either ReadData call below, since those read from wherever the
    // handle stands.
    if (out == nullptr || !SeekToPayload(handle))
        return false;
    if (outputMode == ownMode)
        return ReadData(handle, header.width, header.height, m_size, out, buffer);
    if (outputMode != 0 && outputMode != 1)
        return false;
    const size_t n = PixelCount(header);
    // The pixels need a vector of their own: buffer is in use by the JPEG readers for the
    // compressed bytes while they decode into this one.
    std::vector<unsigned char> own(n * ownChannels);
    if (!ReadData(handle, header.width, header.height, m_size, own.data(), buffer))
        return false;
    for (size_t i = 0; i < n; ++i)
        convert(own.data(), out, i);
    return true;
}

bool FLMGrayScaleFrame::Read(int handle, const FLMHeader& header, unsigned char* out, int outputMode,
                             std::vector<unsigned char>& buffer)
{
    return ReadInMode(handle, header, out, outputMode, buffer, 0, 1,
                      [](const unsigned char* gray, unsigned char* colour, size_t i) {
                          colour[3 * i] = colour[3 * i + 1] = colour[3 * i + 2] = gray[i];
                      });
}

bool FLMColorFrame::Read(int handle, const FLMHeader& header, unsigned char* out, int outputMode,
                         std::vector<unsigned char>& buffer)
{
    return ReadInMode(handle, header, out, outputMode, buffer, 1, 3,
                      [](const unsigned char* colour, unsigned char* gray, size_t i) {
                          const unsigned char* pixel = colour + 3 * i;
                          // The sum is computed as int, so it cannot wrap at 255; the plain mean
                          // rounds down, for example (10 + 20 + 40) / 3 = 23.
                          gray[i] = static_cast<unsigned char>((pixel[0] + pixel[1] + pixel[2]) / 3);
                      });
}

bool BMPFLMGrayScaleFrame::ReadData(int handle, int, int, int size, unsigned char* out, std::vector<unsigned char>&)
{
    // Raw payloads are stored as plain pixels, so they go straight into out, which must have room
    // for size bytes; a short read fails the frame.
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
    // This also refuses the -1 of an unknown length, since size is at least 1 here.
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

// The header declares these two instantiations extern, so they must be defined here, where the
// body of ReadJPEG is visible; another decoder needs a line in both places.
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
    // Swaps the outer bytes in place: 200, 100, 50 becomes 50, 100, 200.
    for (size_t i = 0; i < n; ++i)
        std::swap(out[3 * i], out[3 * i + 2]);
    return true;
}

}  // namespace flmreadwrite
