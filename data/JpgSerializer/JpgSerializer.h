// The codec object of JpgSerializer over libjpeg.
#pragma once

#include <vk/IJpgSerializer.h>

#include <atomic>
#include <vector>

// Holds two separate sets of picture state, the decoded one and the one waiting to be encoded, so
// a caller may load a file and set an image on the same object without one overwriting the other.
class CJpgSerializer : public IJpgSerializer {
public:
    int32_t AddRef() override;
    int32_t Release() override;
    int32_t GetVersion() override;
    bool LoadFromMemory(const void* bytes, uint32_t size) override;
    bool GetImageInfo(int* width, int* height, int* bytesPerPixel) override;
    bool GetPixels(uint8_t* buffer) override;
    bool GetExData(const void** data, uint32_t* size) override;
    bool SetImage(int width, int height, int bytesPerPixel, const void* pixels) override;
    bool SetExData(const void* data, uint32_t size) override;
    bool SetQuality(int quality) override;
    bool SaveToMemory(void* buffer, uint32_t* size) override;

    virtual ~CJpgSerializer() = default;

private:
    // Starts at zero: a new object holds no reference yet, so its creator calls AddRef before
    // using it.
    std::atomic<int32_t> m_refs{0};
    // Decoded picture.
    int m_width = 0;
    int m_height = 0;
    int m_channels = 0;
    std::vector<uint8_t> m_pixels;
    std::vector<uint8_t> m_exData;
    bool m_hasExData = false;
    // Picture to encode.
    int m_inWidth = 0;
    int m_inHeight = 0;
    int m_inChannels = 0;
    std::vector<uint8_t> m_inPixels;
    std::vector<uint8_t> m_outExData;
    // Used when SetQuality was not called before saving.
    int m_quality = 90;
};
