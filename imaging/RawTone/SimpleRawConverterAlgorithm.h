// The base of every converter over its factory class F: the converter
// interface in its three versions, the link to a custom RAW processor with
// its "CustomRawProcessorChanged" event, the "ParamsUpdated" event, the bit depth,
// and the conversion of images and stacks with the converter's description
// written into the metadata of what it produced. A converter supplies how
// samples are mapped (MapSamples) and how it describes itself.
#pragma once

#include "ImageConversion.h"
#include "ToneCurves.h"

#include <BufferPool/IBufferPool.h>
#include <vk/ICustomRawProcessor.h>
#include <vk/IRawConverterAlgorithm.h>

#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IPlugin.h>
#include <qvl/interfaces/ISerializer.h>

#include <atomic>

namespace rawtone {

template <class F>
class CSimpleRawConverterAlgorithm : public vk::IRawConverterAlgorithm2,
                                     public rawprocessors::ICustomRawProcessorClient1,
                                     public qvl::ObjectImpl {
public:
    using Factory = F;

    int Convert(qvl::IConstImage* in, qvl::IConstImage** out) override { return ConvertEx(nullptr, in, out); }
    int ConvertStack(vk::server::IFramePileBase* in, vk::server::IConstFramePile1** out) override
    {
        return ConvertStackEx(nullptr, in, out);
    }
    QVL_IMPLEMENT_EVENT(vk::IRawConverterAlgorithm, ParamsUpdatedEvent, "ParamsUpdated")

    // Stores the bit depth as given; no event. The bit shift keeps any depth
    // defined: below 9 it copies, and it never shifts by more than 31.
    int SetBits(int bits) override
    {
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
        qvl::Ref<qvl::IConstImage> result;
        QVL_FORWARD_FAILURE(ConvertImage(factory, in, result.OutParam()));
        // An 8-bit input comes back as itself, so its own map takes the
        // converter's entries, as every image handed out for display does.
        if (qvl::Ref<qvl::ISimpleMap> map = MetadataOf(result.Get()))
            WriteMetadata(map.Get());
        QVL_RETURN_EPOINTER_IF_NULL(out);
        *out = result.Detach();
        return qvl::STATUS_OK;
    }

    int ConvertStackEx(qvl::IImageFactory* factory, vk::server::IFramePileBase* in,
                       vk::server::IConstFramePile1** out) override
    {
        qvl::Ref<qvl::ICollectionFactory> collections =
            F::template GetImport<qvl::ICollectionFactory>("CollectionFactory");
        qvl::Ref<vk::server::IFramePileFactory2> stacks =
            F::template GetImport<vk::server::IFramePileFactory2>("FramePileFactory");
        qvl::Ref<vk::server::IConstFramePile1> result;
        const ImageFn convert = [&](qvl::IConstImage* image, qvl::IConstImage** converted) {
            return ConvertImage(factory, image, converted);
        };
        QVL_FORWARD_FAILURE(TFramePileHelper(collections.Get(), stacks.Get()).Convert(in, convert, result.OutParam()));
        if (qvl::Ref<qvl::ISimpleMap> map = MetadataOf(result.Get()))
            WriteMetadata(map.Get());
        QVL_RETURN_EPOINTER_IF_NULL(out);
        *out = result.Detach();
        return qvl::STATUS_OK;
    }

    // False while a processor that converts on its own is attached.
    bool IsCpuConversion() override { return m_cpuConversion.load(); }

    // -- rawprocessors::ICustomRawProcessorClient1
    int GetCustomRawProcessor(qvl::IObject** out) override
    {
        QVL_RETURN_EPOINTER_IF_NULL(out);
        qvl::Ref<rawprocessors::IRaw16Processor1> processor = m_processor.Lock();
        *out = processor ? qvl::Ref<qvl::IObject>(static_cast<qvl::IObject*>(processor.Get())).Detach() : nullptr;
        return qvl::STATUS_OK;
    }
    int SetCustomRawProcessor(qvl::IObject* object) override
    {
        if (qvl::Ref<rawprocessors::IRaw16Processor1> old = m_processor.Lock())
            old->SetTargetColorSpace(0);
        bool changed = false;
        qvl::Ref<rawprocessors::IRaw16Processor1> processor = AttachProcessor(object, &changed);
        if (processor)
            processor->SetTargetColorSpace(0);
        auto converting = processor ? qvl::QueryRef<rawprocessors::IRaw16Processor4>(processor.Get())
                                    : qvl::Ref<rawprocessors::IRaw16Processor4>();
        m_cpuConversion.store(!converting);
        if (converting)
            converting->SetRgbTarget(false);
        RaiseCustomRawProcessorChanged(processor.Get());
        return qvl::STATUS_OK;
    }
    QVL_IMPLEMENT_EVENT(rawprocessors::ICustomRawProcessorClient1, CustomRawProcessorChangedEvent,
                        "CustomRawProcessorChanged")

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
    virtual void RaiseCustomRawProcessorChanged(qvl::IObject* processor)
    {
        m_events.Fire(rawprocessors::ICustomRawProcessorClient1::IID(), "CustomRawProcessorChanged",
                      static_cast<rawprocessors::ICustomRawProcessorClient1*>(this), processor);
    }
    virtual void RaiseParamsUpdated()
    {
        m_events.Fire(vk::IRawConverterAlgorithm::IID(), "ParamsUpdated",
                      static_cast<vk::IRawConverterAlgorithm*>(this), nullptr);
    }

protected:
    ~CSimpleRawConverterAlgorithm() = default;

    int CurrentBits() const { return m_bits.load(); }

    // Points the weak reference at the object's RAW processor face (none for
    // a null object or one without it) and answers the processor now held.
    qvl::Ref<rawprocessors::IRaw16Processor1> AttachProcessor(qvl::IObject* object, bool* changed)
    {
        qvl::Ref<rawprocessors::IRaw16Processor1> processor =
            object != nullptr ? qvl::QueryRef<rawprocessors::IRaw16Processor1>(object)
                              : qvl::Ref<rawprocessors::IRaw16Processor1>();
        *changed = processor.Get() != m_processor.Get();
        if (*changed)
            m_processor = processor.Get();
        return processor;
    }
    bool HasProcessor() const { return static_cast<bool>(m_processor.Lock()); }
    qvl::Ref<rawprocessors::IRaw16Processor4> ConvertingProcessor() const
    {
        qvl::Ref<rawprocessors::IRaw16Processor1> processor = m_processor.Lock();
        return processor ? qvl::QueryRef<rawprocessors::IRaw16Processor4>(processor.Get())
                         : qvl::Ref<rawprocessors::IRaw16Processor4>();
    }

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
    std::atomic<bool> m_cpuConversion{true};
    // Not counted: cleared when the processor goes.
    qvl::WeakRef<rawprocessors::IRaw16Processor1> m_processor;
};

}  // namespace rawtone
