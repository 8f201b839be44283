// The converters in the test process, wired as the component manager wires
// them, and the images and tables the tests look at.
#pragma once

#include "ConverterFactories.h"
#include "GammaConstrastRawConverterAlgorithm.h"
#include "GammaCurvesRawConverterAlgorithm.h"
#include "GammaRawConverterAlgorithm.h"
#include "LinearRawConverterAlgorithm.h"
#include "SrgbRawConverterAlgorithm.h"

#include "StandaloneConverters.h"

#include <Collection.h>
#include <FramePileFactory2.h>
#include <ImageFactory.h>

#include <vector>

namespace rawtonetest {

inline void WireAll() { rawtone::WireStandalone(); }

// A 16-bit image of the samples, rows packed, top row first.
inline qvl::Ref<qvl::IConstImage> Image16(int width, int height, int format, const std::vector<uint16_t>& samples)
{
    qvl::Ref<qvl::IImageFactory> images(new qvl::ImageFactory());
    qvl::Ref<qvl::IImage> image;
    images->CreateImage(width, height, format, qvl::IR_16U, qvl::IO_TOPLEFT, image.OutParam());
    image->LockForWrite();
    auto* data = static_cast<uint16_t*>(image->GetData());
    std::copy(samples.begin(), samples.end(), data);
    image->Unlock();
    qvl::Ref<qvl::IConstImage> frozen;
    images->ToConstImage(image.Get(), frozen.OutParam());
    return frozen;
}

inline std::vector<uint8_t> Samples8(qvl::IConstImage* image)
{
    const int n = image->GetWidth() * image->GetHeight() * qvl::GetImageFormatChannelsCount(image->GetFormat());
    const auto* data = static_cast<const uint8_t*>(image->GetData());
    return std::vector<uint8_t>(data, data + n);
}

// The table of a converter as (level, value) pairs.
inline std::vector<std::pair<int, int>> TableOf(vk::ILutConverterAlgorithm* lut)
{
    std::vector<std::pair<int, int>> table;
    int n = 0;
    const int32_t* levels = nullptr;
    const int32_t* values = nullptr;
    lut->GetLutSize(&n);
    lut->GetLutLevels(&levels);
    lut->GetLutValues(&values);
    for (int i = 0; i < n; ++i)
        table.emplace_back(levels[i], values[i]);
    return table;
}

template <class C>
qvl::Ref<C> Make()
{
    WireAll();
    return qvl::Ref<C>(new C());
}

}  // namespace rawtonetest
