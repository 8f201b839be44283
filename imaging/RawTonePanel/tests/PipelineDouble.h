// The image pipeline of a data item, as the RAW panels meet it: it holds a
// converter and fires "RawConverterUpdated" when it gets another.
#pragma once

#include <vk/IVideoData.h>
#include <vk/server/IRAWPictureData.h>

#include <qvl/ObjectImpl.h>

#include <string>

namespace rawpaneltest {

// The data item's image pipeline; answers IRawVideoData only when `video`.
class CPipeline : public vk::server::IImagePipeline, public vk::IRawVideoData, public qvl::ObjectImpl {
public:
    // The flags are independent: the first decides whether the video interface is answered, the
    // second is only the answer of IsRaw.
    CPipeline(bool video, bool raw) : m_video(video), m_raw(raw) {}
    QVL_IMPLEMENT_OBJECT(CPipeline)
    int QueryInterface(const char* id, void** out) override
    {
        // Has to come before the table, which lists the video interface for every instance.
        if (!m_video && std::string(id) == vk::IRawVideoData::IID())
            return qvl::STATUS_NO_INTERFACE;
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::server::IImagePipeline>(vk::server::IImagePipeline::IID(), this),
                                    qvl::QueryPart<vk::IRawVideoData>(vk::IRawVideoData::IID(), this),
                                    qvl::QueryPart<vk::server::IImagePipeline>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::server::IImagePipeline>(qvl::IObjectBase::IID(), this)});
    }
    // Stores the converter before firing, so a handler that asks for it gets the new one. The
    // event fires even when the same converter or null is set.
    int SetRawConverter(vk::IRawConverterAlgorithm* converter) override
    {
        m_converter = converter;
        m_events.Fire(vk::server::IImagePipeline::IID(), "RawConverterUpdated",
                      static_cast<vk::server::IImagePipeline*>(this), nullptr);
        return 0;
    }
    // The temporary Ref adds a reference and Detach passes it on, so the caller has to release it.
    int GetRawConverter(vk::IRawConverterAlgorithm** out) override
    {
        *out = qvl::Ref<vk::IRawConverterAlgorithm>(m_converter).Detach();
        return 0;
    }
    // What the panels' tests do not need answers -2 and leaves the pipeline unchanged.
    int SetEnhancer(qvl::IObject*) override { return -2; }
    int GetEnhancer(qvl::IObject**) override { return -2; }
    QVL_IMPLEMENT_EVENT(vk::server::IImagePipeline, RawConverterUpdatedEvent, "RawConverterUpdated")
    void EnhancerUpdatedEvent(qvl::INotifiable3*, uintptr_t, bool) override {}
    int IsRaw(bool* out) override
    {
        *out = m_raw;
        return 0;
    }
    int GetRawFrame(unsigned, bool, vk::server::IConstFramePile**) override { return -2; }
    void RawDataUpdatedEvent(qvl::INotifiable3*, uintptr_t, bool) override {}

    // The returned Ref keeps a converter alive after the pipeline has moved on to another.
    qvl::Ref<vk::IRawConverterAlgorithm> Converter() const { return m_converter; }

private:
    bool m_video, m_raw;
    // Null until the first SetRawConverter, which leaves the mode menu without a checked entry.
    qvl::Ref<vk::IRawConverterAlgorithm> m_converter;
};

}  // namespace rawpaneltest
