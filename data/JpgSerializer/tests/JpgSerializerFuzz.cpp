// Feeds arbitrary bytes to the JPEG codec as a file's content: decodes them,
// reads every result into buffers of exactly the announced sizes, and
// encodes a decoded picture with its extra-data block again.
#include "JpgSerializer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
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
