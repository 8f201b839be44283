// The converter factories wired in the test process as the component
// manager wires them: strings, the image pool, the stack factory and
// collections from the real classes of CoreTypes, BufferPool and FramePile.
#pragma once

#include "ConverterFactories.h"
#include "GammaConstrastRawConverterAlgorithm.h"
#include "GammaCurvesRawConverterAlgorithm.h"
#include "GammaRawConverterAlgorithm.h"
#include "LinearRawConverterAlgorithm.h"
#include "SrgbRawConverterAlgorithm.h"

#include <BufferPool.h>
#include <Collection.h>
#include <FramePileFactory.h>
#include <FramePileFactory2.h>
#include <ImageFactory.h>
#include <ProxyDouble.h>
#include <SimpleMapFactory.h>
#include <String.h>

#include <vector>

namespace rawtonetest {

template <class F>
void WireFactory(qvl::IObject* strings, qvl::IObject* pool, qvl::IObject* stacks, qvl::IObject* collections)
{
    qvl::Ref<F> factory;
    F::GetInstance(&factory);
    qvltest::SetImport(factory.Get(), "String", strings);
    qvltest::SetImport(factory.Get(), "ImagePool", pool);
    qvltest::SetImport(factory.Get(), "FramePileFactory", stacks);
    qvltest::SetImport(factory.Get(), "CollectionFactory", collections);
}

// Once per process; the singletons keep their imports to the end.
inline void WireAll()
{
    static const bool wired = [] {
        qvl::Ref<qvl::StringFactory> strings;
        qvl::StringFactory::GetInstance(&strings);
        qvl::Ref<qvl::CollectionFactory> collections;
        qvl::CollectionFactory::GetInstance(&collections);
        qvl::Ref<BufferPool::CBufferPool> pool(new BufferPool::CBufferPool());
        pool->SetImageFactory(qvl::Ref<qvl::IImageFactory>(new qvl::ImageFactory()).Get());
        qvl::Ref<vk::server::CFramePileFactory2> stacks;
        vk::server::CFramePileFactory2::GetInstance(&stacks);
        qvl::Ref<qvl::IFactory> maps(new qvl::CSimpleMapFactory());
        qvltest::SetImport(stacks.Get(), "CollectionFactory", static_cast<qvl::ICollectionFactory*>(collections.Get()));
        qvltest::SetImport(stacks.Get(), "SimpleMap", maps.Get());
        // The stacks make their own maps through the first factory version.
        qvl::Ref<vk::server::CFramePileFactory> first;
        vk::server::CFramePileFactory::GetInstance(&first);
        qvltest::SetImport(first.Get(), "SimpleMap", maps.Get());
        qvl::IObject* s = static_cast<qvl::IStringFactory*>(strings.Get());
        qvl::IObject* p = static_cast<BufferPool::IBufferPool1*>(pool.Get());
        qvl::IObject* f = static_cast<vk::server::IFramePileFactory2*>(stacks.Get());
        qvl::IObject* c = static_cast<qvl::ICollectionFactory*>(collections.Get());
        WireFactory<rawtone::CLinearFactory>(s, p, f, c);
        WireFactory<rawtone::CSrgbFactory>(s, p, f, c);
        WireFactory<rawtone::CGammaFactory>(s, p, f, c);
        WireFactory<rawtone::CGammaContrastFactory>(s, p, f, c);
        WireFactory<rawtone::CGammaCurvesFactory>(s, p, f, c);
        return true;
    }();
    (void)wired;
}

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
