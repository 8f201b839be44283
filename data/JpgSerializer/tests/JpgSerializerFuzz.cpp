// Feeds arbitrary bytes to the JPEG codec as a file's content: decodes them,
// reads every result into buffers of exactly the announced sizes, and
// encodes a decoded picture with its extra-data block again.
#include "JpgSerializer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The largest frame that any start-of-frame marker in the bytes announces.
// Pictures up to the codec's own limit are allowed, and decoding one near it
// takes gigabytes: more than a fuzz run may use, and no other path.
uint64_t LargestAnnouncedFrame(const uint8_t* data, size_t size)
{
    uint64_t largest = 0;
    for (size_t i = 0; i + 8 < size; ++i) {
        const uint8_t marker = data[i + 1];
        if (data[i] != 0xFF || marker < 0xC0 || marker > 0xCF || marker == 0xC4 || marker == 0xC8 || marker == 0xCC)
            continue;
        const uint64_t height = (uint64_t(data[i + 5]) << 8) | data[i + 6];
        const uint64_t width = (uint64_t(data[i + 7]) << 8) | data[i + 8];
        largest = std::max(largest, width * height);
    }
    return largest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (LargestAnnouncedFrame(data, size) > (uint64_t(1) << 22))
        return 0;
    CJpgSerializer* codec = new CJpgSerializer();
    codec->AddRef();
    if (codec->LoadFromMemory(data, uint32_t(size))) {
        int width = 0, height = 0, channels = 0;
        // Pictures of the largest sizes only cost time and memory here; the
        // reads and encodes of small ones take the same paths.
        if (codec->GetImageInfo(&width, &height, &channels) &&
            size_t(width) * size_t(height) * size_t(channels) <= (1u << 20)) {
            std::vector<uint8_t> pixels(size_t(width) * size_t(height) * size_t(channels));
            codec->GetPixels(pixels.data());
            const void* block = nullptr;
            uint32_t blockSize = 0;
            std::vector<uint8_t> exData;
            if (codec->GetExData(&block, &blockSize))
                exData.assign(static_cast<const uint8_t*>(block), static_cast<const uint8_t*>(block) + blockSize);
            if (codec->SetImage(width, height, channels, pixels.data())) {
                codec->SetExData(exData.empty() ? nullptr : exData.data(), uint32_t(exData.size()));
                uint32_t encodedSize = 0;
                codec->SaveToMemory(nullptr, &encodedSize);
                std::vector<uint8_t> encoded(encodedSize);
                if (encodedSize > 0 && codec->SaveToMemory(encoded.data(), &encodedSize))
                    codec->LoadFromMemory(encoded.data(), encodedSize);
            }
        }
    }
    codec->Release();
    return 0;
}
