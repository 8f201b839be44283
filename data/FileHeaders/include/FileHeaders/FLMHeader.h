// The header of an FLM frame file: 16 bytes of flags, frame count, width and
// height (little-endian), then for bit 2 of the flags an extension block
// that says whether the payloads are JPEG streams.
#pragma once

#include <FileHeaders/Export.h>

#include <cstdint>

FILEHEADERS_BEGIN
namespace flmreadwrite {

class FLMHeader {
public:
    enum Flags : uint32_t { FlagColor = 1, FlagNumbers = 2, FlagExtension = 4 };
    static constexpr int kMaxSide = 5000;

    // Decodes from the current position of the file; false for a short read
    // or a value out of range.
    bool Read(int handle);
    // Flags 1 colour + 2 numbers + 4 JPEG; JPEG files get the extension block
    // with length 4 and value 1.
    bool Write(int handle) const;

    int32_t frameCount = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t color = 0;
    uint8_t frameNumbers = 0;
    uint8_t jpeg = 0;
};

// Reads exactly size bytes unless the file ends or fails first; the count read.
int64_t ReadFully(int handle, void* target, int64_t size);
bool WriteFully(int handle, const void* source, int64_t size);
uint32_t LittleEndian32(const unsigned char* bytes);

}  // namespace flmreadwrite
FILEHEADERS_END
