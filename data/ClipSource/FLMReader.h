// An open FLM frame file: its header and where each frame's record lies,
// read frame by frame on request. Not for simultaneous use: all reads share
// one file position and one JPEG buffer.
#pragma once

#include "FLMFrame.h"
#include <FileHeaders/FLMHeader.h>

#include <cstdint>
#include <memory>
#include <string>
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

    // Whether frame index can be what the header says before anything of
    // the header's size is allocated for it: its payload lies wholly inside
    // the file, and a JPEG payload holds a picture of the header's width and
    // height. Otherwise false, with why in *reason ("" for a sound frame).
    // Reads no more than a JPEG payload (its head first).
    bool CheckFrame(unsigned index, std::string* reason);
    // out holds width x height bytes (mode 0) or width x height x 3 (mode 1).
    bool ReadFrame(unsigned index, unsigned char* out, int outputMode);
    bool GetFrameNumber(unsigned index, int* out) const;

private:
    bool ReadRecords();
    bool ReadRawRecords(int64_t first, int64_t fileSize);
    bool ReadJpegRecords(int64_t first, int64_t fileSize);
    // The frame object of a record, made for one read.
    std::unique_ptr<FLMFrame> FrameAt(unsigned index) const;
    // Where the payload of raw record index begins.
    int64_t RawPayloadOffset(int64_t index) const;
    // The bytes before a record's payload: its number and, for JPEG, its size.
    int64_t RecordHeadBytes() const;
    int64_t JpegPayloadSize(size_t index) const;

    int m_handle;
    FLMHeader m_header;
    // Raw records all have one size and are found by arithmetic: nothing is
    // kept per frame, so a file of millions of tiny frames opens at once.
    int64_t m_rawPayloadSize = 0;
    int64_t m_firstRecord = 0;
    // JPEG records each have their own size, so they are found by one walk
    // that keeps where every payload begins, four bytes a record: no more
    // than the file itself holds, however small its records. A payload's
    // size follows from where the next record begins, its number is read
    // where it stands.
    std::vector<uint32_t> m_jpegOffsets;
    int64_t m_jpegEnd = 0;  // where the last payload ends
    std::vector<unsigned char> m_buffer;
};

}  // namespace flmreadwrite
