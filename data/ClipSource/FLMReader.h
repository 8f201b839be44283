// An open FLM frame file: its header and one record per frame, read frame by
// frame on request. Not for simultaneous use: all reads share one file
// position and one JPEG buffer.
#pragma once

#include "FLMFrame.h"
#include "FLMHeader.h"

#include <memory>
#include <vector>

namespace flmreadwrite {

class FLMReader {
public:
    // Takes over the handle; a negative handle throws std::invalid_argument.
    explicit FLMReader(int handle);
    ~FLMReader();
    FLMReader(const FLMReader&) = delete;
    FLMReader& operator=(const FLMReader&) = delete;

    // Null for a missing or unreadable file and for any header or record that
    // does not check out. Opening reads no payload.
    static std::unique_ptr<FLMReader> Open(const char* path);
    // The same over an open handle positioned at the file's start; the reader
    // takes the handle over (it is closed on failure too).
    static std::unique_ptr<FLMReader> FromHandle(int handle);

    int GetFrameCount() const { return m_header.frameCount; }
    int GetWidth() const { return m_header.width; }
    int GetHeight() const { return m_header.height; }
    bool IsColor() const { return m_header.color != 0; }
    bool IsJpeg() const { return m_header.jpeg != 0; }

    // out holds width x height bytes (mode 0) or width x height x 3 (mode 1).
    bool ReadFrame(unsigned index, unsigned char* out, int outputMode);
    bool GetFrameNumber(unsigned index, int* out) const;

private:
    bool ReadRecords();

    int m_handle;
    FLMHeader m_header;
    std::vector<std::unique_ptr<FLMFrame>> m_frames;
    std::vector<unsigned char> m_buffer;
};

}  // namespace flmreadwrite
