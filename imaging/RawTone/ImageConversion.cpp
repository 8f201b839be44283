/*
 * Turns 16-bit images into 8-bit ones, singly or as a stack, leaving the tone mapping to a
 * callback. For one image the callback fills a temporary 16-bit image, which is then narrowed into
 * the display image. For a stack, each image goes through a second callback, possibly on several
 * threads, and the results are gathered in input order. A failed step ends the conversion with its
 * status.
 */
#include "ImageConversion.h"

#include <vk/IMetadataContainer.h>

#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace rawtone {

int ConvertImage(qvl::IImageFactory* factory, qvl::IConstImage* in, qvl::IConstImage** out, const MapFn& map)
{
    QVL_CHECK_PRECOND(in != nullptr);
    QVL_CHECK_PRECOND(out != nullptr);
    // Tested before the factory is, so an 8-bit image passes even without one. The caller receives
    // its own reference to the same image, not a copy.
    if (in->GetRepres() == qvl::IR_8U) {
        *out = qvl::Ref<qvl::IConstImage>(in).Detach();
        return qvl::STATUS_OK;
    }
    QVL_CHECK_PRECOND(in->GetRepres() == qvl::IR_16U);
    QVL_RETURN_FAIL_IF_NULL(factory);
    const int width = in->GetWidth(), height = in->GetHeight();
    const int channels = qvl::GetImageFormatChannelsCount(in->GetFormat());
    // The display image first, then the 16-bit image the samples are mapped into.
    qvl::Ref<qvl::IImage> display, mapped;
    QVL_FORWARD_FAILURE(
        factory->CreateImage(width, height, in->GetFormat(), qvl::IR_8U, in->GetOrientation(), display.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(display);
    QVL_FORWARD_FAILURE(
        factory->CreateImage(width, height, in->GetFormat(), qvl::IR_16U, in->GetOrientation(), mapped.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(mapped);
    const void* samples = in->GetData();
    // Missing sample data is accepted only for an image without pixels.
    QVL_RETURN_FAIL_IF(samples == nullptr && width > 0 && height > 0);
    mapped->LockForWrite();
    // The row length counts samples, not pixels: 640 pixels of three channels give 1920.
    const SampleRegion region{static_cast<const uint16_t*>(samples),
                              in->GetStride(),
                              static_cast<uint16_t*>(mapped->GetData()),
                              mapped->GetStride(),
                              width * channels,
                              height,
                              channels,
                              in->GetFormat()};
    const int result = channels > 0 ? map(region) : -1;
    if (result < 0) {
        // Unlock first, because the macro on the next line returns.
        mapped->Unlock();
        QVL_FORWARD_FAILURE(result);
    }
    // Down to eight bits, values above 255 cut to 255.
    display->LockForWrite();
    const auto* from = static_cast<const uint8_t*>(mapped->GetData());
    auto* to = static_cast<uint8_t*>(display->GetData());
    // Only remembered here and reported after both unlocks, so a failure leaves neither image
    // locked.
    const bool filled = (from != nullptr && to != nullptr) || width * channels == 0 || height == 0;
    if (from != nullptr && to != nullptr) {
        const int rowSamples = width * channels;
        for (int y = 0; y < height; ++y) {
            // Strides count bytes, hence the byte pointers. Widening y first keeps the offset of a
            // large image from overflowing an int.
            const auto* row = reinterpret_cast<const uint16_t*>(from + static_cast<ptrdiff_t>(y) * mapped->GetStride());
            uint8_t* target = to + static_cast<ptrdiff_t>(y) * display->GetStride();
            // Without the cut, the cast would wrap: 300 would become 44 instead of 255.
            for (int x = 0; x < rowSamples; ++x)
                target[x] = static_cast<uint8_t>(std::min<uint16_t>(row[x], 255));
        }
    }
    display->Unlock();
    mapped->Unlock();
    QVL_RETURN_FAIL_IF(!filled);
    QVL_FORWARD_FAILURE(factory->ToConstImage(display.Get(), out));
    return qvl::STATUS_OK;
}

int TFramePileHelper::Convert(vk::server::IFramePileBase* in, const ImageFn& convert,
                              vk::server::IConstFramePile1** out) const
{
    QVL_CHECK_PRECOND(in != nullptr);
    QVL_CHECK_PRECOND(out != nullptr);
    QVL_RETURN_FAIL_IF_NULL(m_collections);
    QVL_RETURN_FAIL_IF_NULL(m_stacks);
    // A negative count would turn into a huge size in the cast below.
    const int n = std::max(in->GetCount(), 0);
    // Sized up front so that each task writes only its own slot; this needs no lock and keeps the
    // input order. The convert callback itself must tolerate concurrent calls.
    std::vector<qvl::Ref<qvl::IConstImage>> converted(static_cast<size_t>(n));
    std::atomic<int> result{0};
    const auto one = [&](int i) {
        qvl::Ref<qvl::IImageBase> base;
        int status = in->GetImageBase(i, base.OutParam());
        // An image that is not read-only reaches the step as none, which
        // refuses it.
        if (status >= 0)
            status = convert(qvl::QueryRef<qvl::IConstImage>(base.Get()).Get(),
                             converted[static_cast<size_t>(i)].OutParam());
        // A failure does not stop the other images. When several fail, the status stored last is
        // returned.
        if (status < 0)
            result.exchange(status);
    };
    if (n == 1)
        one(0);
    else if (n > 1)
        tbb::parallel_for(0, n, one);
    QVL_FORWARD_FAILURE(result.load());

    qvl::Ref<qvl::ICollection> images;
    QVL_FORWARD_FAILURE(m_collections->CreateCollection(images.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(images);
    for (auto& image : converted)
        QVL_FORWARD_FAILURE(images->Add(image.Get()));
    // The output carries a copy of the input's metadata, never the map itself.
    qvl::Ref<qvl::ISimpleMap> copy;
    // Without a map that answers ISimpleMap3, copy stays null and the stack is created with no
    // metadata.
    if (qvl::Ref<qvl::ISimpleMap3> map = qvl::QueryRef<qvl::ISimpleMap3>(MetadataOf(in).Get()))
        map->Clone(copy.OutParam());
    qvl::Ref<vk::server::IConstFramePile> stack;
    QVL_FORWARD_FAILURE(m_stacks->CreateConstStackFromCollection(images.Get(), copy.Get(), stack.OutParam()));
    // The factory's read-only stacks are of the version the converters hand out.
    *out = qvl::QueryRef<vk::server::IConstFramePile1>(stack.Get()).Detach();
    return qvl::STATUS_OK;
}

qvl::Ref<qvl::ISimpleMap> MetadataOf(qvl::IObject* object)
{
    qvl::Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(object);
    qvl::Ref<qvl::ISimpleMap> map;
    if (container)
        container->GetMetadata(map.OutParam());
    return map;
}

}  // namespace rawtone
