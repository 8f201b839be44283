// The bounds that every reader of picture files keeps, whatever the format:
// a header may claim any size, and a file name may stand for a pipe or a
// device, so nothing is allocated or read beyond these.
#pragma once

#include <cstdint>

namespace PictureKit {

// Pictures beyond this many pixels are refused before their pixels are
// allocated (a 16-bit RGBA picture of this size already takes 2 GiB).
constexpr uint64_t kMaxPicturePixels = 1ull << 28;
// Files beyond this many bytes are no picture that this system reads.
constexpr uint64_t kMaxPictureFileBytes = 512ull << 20;
// The memory that reading and showing one picture may take, all its copies
// together. The pixel count alone does not bound it: 16-bit samples take
// twice the bytes, and a RAW picture is kept beside the 8-bit picture shown
// of it.
constexpr uint64_t kMaxPictureRoadBytes = 1ull << 30;
// The XMP packet of a picture that is parsed for its metadata. Exiv2 parses
// a whole packet before any property can be read, at a cost that grows with
// the square of the properties that stand side by side (50,000 took 15 s);
// items of an array cost little, and are bounded by the packet's bytes.
constexpr uint64_t kMaxXmpPacketBytes = 2ull << 20;
constexpr uint64_t kMaxXmpProperties = 5000;

// The bytes of that road for a picture whose decoded pixels take `bits`
// bits, `sampleBytes` a sample: the decoded bitmap, the bitmap brought to
// the asked layout and the image handed out (up to four channels each),
// and the 8-bit picture shown of deeper samples.
inline uint64_t PictureRoadBytes(uint64_t width, uint64_t height, uint64_t bits, uint64_t sampleBytes)
{
    const uint64_t pixels = width * height;
    const uint64_t laidOut = pixels * 4 * sampleBytes;
    return pixels * ((bits + 7) / 8) + 2 * laidOut + (sampleBytes > 1 ? pixels * 4 : 0);
}

}  // namespace PictureKit
