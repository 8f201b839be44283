/*
 * Writes frames one after another behind a 60-byte header and fills in that header twice. Begin
 * writes it with placeholder values to reserve the space, AddFrame appends each frame as padded
 * BGR, and Finish seeks back to the start to store the real count and sizes. The open file handle
 * is the started state, so AddFrame and Finish fail before Begin and again after Finish.
 */
#include "RawMovieWriter.h"

#include "pvx/PvxFilters.h"

#include <cstdint>
#include <cstring>

namespace reelout {

namespace {

constexpr int kHeaderSize = 60;
constexpr int32_t kMovieChunk = 9992;

// Stores the lowest byte first whatever the machine's byte order: 60 becomes 3C 00 00 00.
void PutInt(uint8_t* at, int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

}  // namespace

CRawMovieWriter::~CRawMovieWriter()
{
    // A movie still open gets its final header here; without it the file would keep the
    // placeholder counts.
    if (m_file != nullptr)
        Finish();
}

bool CRawMovieWriter::WriteHeader()
{
    uint8_t header[kHeaderSize] = {};
    std::memcpy(header, "TITLE 02", 8);
    PutInt(header + 8, 1);
    PutInt(header + 12, 0);
    PutInt(header + 16, 32);
    PutInt(header + 20, 1);
    PutInt(header + 24, kMovieChunk);
    PutInt(header + 28, m_chunkSize);
    std::memcpy(header + 32, "MOVI", 4);
    std::memcpy(header + 36, "0001", 4);
    PutInt(header + 40, m_frameCount);
    PutInt(header + 44, m_storedWidth * m_storedHeight * 3);
    PutInt(header + 48, m_storedWidth);
    PutInt(header + 52, m_storedHeight);
    PutInt(header + 56, frameRate);
    return std::fwrite(header, 1, sizeof(header), m_file) == sizeof(header);
}

bool CRawMovieWriter::Begin()
{
    if (path.empty() || width <= 0 || height <= 0 || m_file != nullptr)
        return false;
    m_file = std::fopen(path.c_str(), "wb");
    if (m_file == nullptr)
        return false;
    m_chunkSize = 0;
    m_frameCount = 0;
    m_storedWidth = -1;
    m_storedHeight = -1;
    if (!WriteHeader()) {
        std::fclose(m_file);
        m_file = nullptr;
        return false;
    }
    return true;
}

bool CRawMovieWriter::AddFrame(const void* pixels, int frameWidth, int frameHeight)
{
    if (m_file == nullptr || pixels == nullptr || frameWidth < 1 || frameHeight < 1)
        return false;
    pvx::ExternalImageWrapper input;
    if (!input.Attach(const_cast<void*>(pixels), frameWidth, frameHeight, frameWidth * 3, pvx::kRgb, pvx::kUInt8))
        return false;
    const pvx::Image* source = &input;
    // Every frame must come out the same size, because the header holds a single frame size for
    // the whole movie.
    if (frameWidth != width || frameHeight != height) {
        pvx::FilterResize resize(width, height, 2);
        pvx::ApplyFilter(m_resized, input, resize);
        source = &m_resized;
    }
    // Rows widened to a multiple of 4 pixels, the widening left black.
    const int storedWidth = (source->width + 3) / 4 * 4;
    if (!m_frame.Create(storedWidth, source->height, pvx::kBgr, pvx::kUInt8))
        return false;
    for (int y = 0; y < source->height; ++y) {
        const uint8_t* in = source->rows[y];
        uint8_t* out = m_frame.rows[y];
        for (int x = 0; x < source->width; ++x) {
            out[x * 3] = in[x * 3 + 2];
            out[x * 3 + 1] = in[x * 3 + 1];
            out[x * 3 + 2] = in[x * 3];
        }
        // A width of 318 is stored as (318 + 3) / 4 * 4 = 320, so 2 pixels, or 6 bytes, are
        // cleared per row.
        std::memset(out + source->width * 3, 0, static_cast<size_t>(storedWidth - source->width) * 3);
    }
    const size_t bytes = static_cast<size_t>(m_frame.GetDataSize());
    if (std::fwrite(m_frame.Data(), 1, bytes, m_file) != bytes) {
        // The frame is not counted yet, so the header written here covers the complete frames
        // only.
        Finish();
        return false;
    }
    if (m_frameCount == 0) {
        m_storedWidth = m_frame.width;
        m_storedHeight = m_frame.height;
    }
    m_chunkSize += static_cast<int>(bytes);
    ++m_frameCount;
    if (callback != nullptr)
        callback(callbackData, m_frameCount);
    return true;
}

bool CRawMovieWriter::Finish()
{
    if (m_file == nullptr)
        return false;
    // The 28 bytes are the header's part from offset 32 to 60. Ten frames of 320 x 240 give
    // 2304000 + 28 = 2304028.
    m_chunkSize = m_frameCount * m_storedWidth * m_storedHeight * 3 + 28;
    const bool written = std::fseek(m_file, 0, SEEK_SET) == 0 && WriteHeader();
    std::fclose(m_file);
    m_file = nullptr;
    m_chunkSize = 0;
    m_frameCount = 0;
    m_storedWidth = -1;
    m_storedHeight = -1;
    return written;
}

}  // namespace reelout
