// CSimpleImage: a packed pixel buffer described by pixel type, width, height and
// channels; how LightTracer hands pictures and masks to its callers.
#pragma once

#include "LightTracerApi.h"

#include <cstdint>
#include <vector>

class CSimpleImage final : public IImageWrapper {
public:
    CSimpleImage() = default;
    // The buffer is zero-filled, or copied from initial for pixel type 0.
    CSimpleImage(std::int32_t pixelType, std::uint64_t width, std::uint64_t height, std::uint64_t channels,
                 const void* initial = nullptr);
    explicit CSimpleImage(CSimpleImage& other);

    PVX_IMPLEMENT_REFCOUNT(CSimpleImage)
    void* QueryInterface(const pvxcom::GUID* iid) override;

    void* GetData() override { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    std::uint64_t GetHeight() override { return m_height; }
    std::uint64_t GetWidth() override { return m_width; }
    std::uint64_t GetRowSize() override { return ElementSize(m_pixelType) * m_width * m_channels; }
    std::uint64_t GetChannels() override { return m_channels; }
    std::int32_t GetPixelType() override { return m_pixelType; }
    void GetUserPointers(void** first, void** second) override;
    std::int32_t GetIndex() override { return m_index; }

    void Reset(std::int32_t pixelType, std::uint64_t width, std::uint64_t height, std::uint64_t channels, void* first,
               void* second, std::int32_t index);
    void ClearPixels();
    static std::uint64_t ElementSize(std::int32_t pixelType) { return pixelType == 0 ? 1 : pixelType > 0 ? 4 : 0; }

private:
    ~CSimpleImage() = default;

    std::int32_t m_pixelType = -1;
    std::uint64_t m_channels = 0;
    std::vector<std::uint8_t> m_pixels;
    std::uint64_t m_width = 0, m_height = 0;
    void* m_first = nullptr;
    void* m_second = nullptr;
    std::int32_t m_index = 0;
};
