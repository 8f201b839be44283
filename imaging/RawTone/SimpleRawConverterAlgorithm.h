// The base of every converter over its factory class F: the converter
// interface in its three versions, the "ParamsUpdated" event, the bit depth,
// and the conversion of images and stacks with the converter's description
// written into the metadata of what it produced. A converter supplies how
// samples are mapped (MapSamples) and how it describes itself.
#pragma once

#include "ImageConversion.h"
#include "ToneCurves.h"

#include <BufferPool/IBufferPool.h>
#include <vk/IRawConverterAlgorithm.h>

#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IPlugin.h>
#include <qvl/interfaces/ISerializer.h>

#include <atomic>

namespace rawtone {

template <class F>
class CSimpleRawConverterAlgorithm : public vk::IRawConverterAlgorithm2, public qvl::ObjectImpl {
public:
    using Factory = F;

    int Convert(qvl::IConstImage* in, qvl::IConstImage** out) override { return ConvertEx(nullptr, in, out); }
    int ConvertStack(vk::server::IConstFramePile* in, vk::server::IConstFramePile** out) override
    {
        return ConvertStackEx(nullptr, in, out);
    }
    QVL_IMPLEMENT_EVENT(vk::IRawConverterAlgorithm, ParamsUpdatedEvent, "ParamsUpdated")

    // Stores the bit depth; no event. Depths outside 1..31 are refused: the
    // samples are shifted by bits - 8 and the range is 2^bits.
    int SetBits(int bits) override
    {
        QVL_CHECK_PRECOND(ValidBits(bits));
        m_bits.store(bits);
        return qvl::STATUS_OK;
    }
    int GetBits(int* out) override
    {
        QVL_CHECK_PRECOND(out != nullptr);
        *out = CurrentBits();
        return qvl::STATUS_OK;
    }

    int ConvertEx(qvl::IImageFactory* factory, qvl::IConstImage* in, qvl::IConstImage** out) override
    {
        QVL_CHECK_PRECOND(in != nullptr);
        qvl::Ref<qvl::IConstImage> result;
        QVL_FORWARD_FAILURE(ConvertImage(factory, in, result.OutParam()));
        // An 8-bit input comes back as itself: its metadata is the caller's
        // and gets no converter entries.
        if (result.Get() != in)
            if (qvl::Ref<qvl::ISimpleMap> map = MetadataOf(result.Get()))
                WriteMetadata(map.Get());
        QVL_RETURN_EPOINTER_IF_NULL(out);
        *out = result.Detach();
        return qvl::STATUS_OK;
    }

    int ConvertStackEx(qvl::IImageFactory* factory, vk::server::IConstFramePile* in,
                       vk::server::IConstFramePile** out) override
    {
        qvl::Ref<qvl::ICollectionFactory> collections =
            F::template GetImport<qvl::ICollectionFactory>("CollectionFactory");
        qvl::Ref<vk::server::IFramePileFactory2> stacks =
            F::template GetImport<vk::server::IFramePileFactory2>("FramePileFactory");
        QVL_RETURN_EPOINTER_IF_NULL(out);
        qvl::Ref<vk::server::IConstFramePile> result;
        QVL_FORWARD_FAILURE(rawtone::ConvertStack(
            in, collections.Get(), stacks.Get(),
            [&](qvl::IConstImage* image, qvl::IConstImage** converted) {
                return ConvertImage(factory, image, converted);
            },
            result.OutParam()));
        if (qvl::Ref<qvl::ISimpleMap> map = MetadataOf(result.Get()))
            WriteMetadata(map.Get());
        *out = result.Detach();
        return qvl::STATUS_OK;
    }

    bool IsCpuConversion() override { return true; }

    // One image without metadata; images come from the pool when no factory
    // is given.
    virtual int ConvertImage(qvl::IImageFactory* factory, qvl::IConstImage* in, qvl::IConstImage** out)
    {
        qvl::Ref<qvl::IImageFactory> images(factory);
        if (!images && in != nullptr && in->GetRepres() == qvl::IR_16U)
            images = F::template GetImport<BufferPool::IBufferPool>("ImagePool").Get();
        return rawtone::ConvertImage(images.Get(), in, out,
                                     [this](const SampleRegion& region) { return MapSamples(region); });
    }
    virtual int MapSamples(const SampleRegion& region) = 0;
    virtual int WriteMetadata(qvl::ISimpleMap* map) = 0;
    virtual void RaiseParamsUpdated()
    {
        m_events.Fire(vk::IRawConverterAlgorithm::IID(), "ParamsUpdated",
                      static_cast<vk::IRawConverterAlgorithm*>(this), nullptr);
    }

protected:
    ~CSimpleRawConverterAlgorithm() = default;

    int CurrentBits() const { return m_bits.load(); }

    // qvl::IPluginRelated and the serid of qvl::ISerializable, for the final classes.
    static int PluginOf(qvl::IQVLPlugin** out)
    {
        QVL_RETURN_EPOINTER_IF_NULL(out);
        qvl::Ref<F> factory;
        F::GetInstance(&factory);
        QVL_RETURN_EPOINTER_IF_NULL(factory.Get());
        *out = qvl::Ref<qvl::IQVLPlugin>(static_cast<qvl::IQVLPlugin*>(factory.Get())).Detach();
        return qvl::STATUS_OK;
    }
    static int FormatIdOf(qvl::IString** out)
    {
        qvl::Ref<F> factory;
        F::GetInstance(&factory);
        QVL_RETURN_EPOINTER_IF_NULL(factory.Get());
        return static_cast<qvl::IDeserializable*>(factory.Get())->GetFormatId(out);
    }

    std::atomic<int> m_bits{16};
};

}  // namespace rawtone
