/*
 * Reads and writes a movie header of four little-endian 32-bit words (flags, frame count, width,
 * height) and an optional extension. The transfer loops carry on after partial or interrupted
 * calls, and words are put together byte by byte, so the layout does not depend on the machine.
 * Reading and writing start where the handle stands and move it on.
 */
#include <FileHeaders/FLMHeader.h>

#include <cerrno>
#include <unistd.h>

namespace flmreadwrite {

int64_t ReadFully(int handle, void* target, int64_t size)
{
    auto* to = static_cast<unsigned char*>(target);
    int64_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(handle, to + done, static_cast<size_t>(size - done));
        if (got < 0 && errno == EINTR)
            continue;
        // The end of the file and an error both end the loop; the caller sees a count below size.
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

bool WriteFully(int handle, const void* source, int64_t size)
{
    const auto* from = static_cast<const unsigned char*>(source);
    int64_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(handle, from + done, static_cast<size_t>(size - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += put;
    }
    return true;
}

uint32_t LittleEndian32(const unsigned char* b)
{
    // Each byte is widened before its shift, so a high b[3] cannot overflow a signed int. Bytes 1,
    // 2, 0, 0 give 513.
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

namespace {

void PutLittleEndian32(unsigned char* b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

bool FLMHeader::Read(int handle)
{
    unsigned char bytes[16];
    if (ReadFully(handle, bytes, 16) != 16)
        return false;
    const uint32_t flags = LittleEndian32(bytes);
    const auto count = static_cast<int32_t>(LittleEndian32(bytes + 4));
    const auto w = static_cast<int32_t>(LittleEndian32(bytes + 8));
    const auto h = static_cast<int32_t>(LittleEndian32(bytes + 12));
    if (flags > 7 || count < 1)
        return false;
    // One unsigned comparison checks both ends: 0 less 1 wraps to the largest value and negative
    // sides are huge as well, so 1 to kMaxSide passes.
    if (static_cast<uint32_t>(w) - 1u > static_cast<uint32_t>(kMaxSide - 1) ||
        static_cast<uint32_t>(h) - 1u > static_cast<uint32_t>(kMaxSide - 1))
        return false;
    // A failure above leaves the fields as they were; one in the extension below returns false
    // with these already set.
    frameCount = count;
    width = w;
    height = h;
    color = (flags & FlagColor) != 0;
    frameNumbers = (flags & FlagNumbers) != 0;
    jpeg = 0;
    if ((flags & FlagExtension) == 0)
        return true;
    unsigned char word[4];
    if (ReadFully(handle, word, 4) != 4)
        return false;
    // The extension is a length and then its bytes. Length 0 leaves jpeg at 0, length 4 brings one
    // word that sets jpeg when it is 1, and other lengths are refused.
    const auto length = static_cast<int32_t>(LittleEndian32(word));
    if (length == 0)
        return true;
    if (length != 4)
        return false;
    if (ReadFully(handle, word, 4) != 4)
        return false;
    jpeg = static_cast<int32_t>(LittleEndian32(word)) == 1;
    return true;
}

bool FLMHeader::Write(int handle) const
{
    unsigned char bytes[24];
    // The extension is written just for jpeg: 24 bytes with it, 16 without.
    const uint32_t flags = (color ? FlagColor : 0u) | (frameNumbers ? FlagNumbers : 0u) | (jpeg ? FlagExtension : 0u);
    PutLittleEndian32(bytes, flags);
    PutLittleEndian32(bytes + 4, static_cast<uint32_t>(frameCount));
    PutLittleEndian32(bytes + 8, static_cast<uint32_t>(width));
    PutLittleEndian32(bytes + 12, static_cast<uint32_t>(height));
    if (!jpeg)
        return WriteFully(handle, bytes, 16);
    PutLittleEndian32(bytes + 16, 4);
    PutLittleEndian32(bytes + 20, 1);
    return WriteFully(handle, bytes, 24);
}

}  // namespace flmreadwrite
