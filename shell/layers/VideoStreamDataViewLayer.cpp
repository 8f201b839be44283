/*
 * Answers rendering, measuring and playback calls for one live stream by asking the stream for its
 * current frame at the time of the call, so no picture is stored between calls. SetVideoStream has
 * to come first, because the calls for data, frames and playback return a pointer error without a
 * stream. A frame notification is handled on the layer's owner thread, where the frame piles are
 * stamped before the listeners hear of the frame. Rendering and measuring share GetStreamFrame,
 * which picks the image for the pass's eye and centres it; rendering then adds the conversion to
 * RGBA.
 */
#include "VideoStreamDataViewLayer.h"

#include "LayerFrameCodes.h"
#include "LayerImports.h"
#include "SingleImagePlacement.h"

#include <vk/IMetadataContainer.h>

#include <PictureKit/IPictureKit.h>

namespace {

// Writes the arrival time into the map that the pile itself hands out, so whoever reads that pile
// later finds it there. A pile without a metadata container or without a map goes unstamped, with
// no error. The clock value is narrowed to int because the key is stored with SetInt.
void StampFrameTime(qvl::IObject* pile)
{
    qvl::Ref<vk::IMetadataContainer> container = qvl::QueryRef<vk::IMetadataContainer>(pile);
    if (!container)
        return;
    qvl::Ref<qvl::ISimpleMap> map;
    container->GetMetadata(map.OutParam());
    if (map)
        map->SetInt(CVideoStreamDataViewLayer::kFrameTimeKey, static_cast<int>(shellcore::ClockMs()));
}

}  // namespace

CVideoStreamDataViewLayer::CVideoStreamDataViewLayer() { ConnectOwnState(); }

CVideoStreamDataViewLayer::~CVideoStreamDataViewLayer()
{
    ReleaseState();
    m_stream = nullptr;
}

int CVideoStreamDataViewLayer::QueryInterface(const char* id, void** out) { return QuerySingleImage(id, out); }

int CVideoStreamDataViewLayer::SetVideoStream(vk::IVideoStream* stream)
{
    // Refused before m_stream is touched, so a null argument leaves an earlier stream bound.
    QVL_RETURN_EPOINTER_IF_NULL(stream);
    m_stream = stream;
    // Frames may arrive on a worker thread; the layer handles them on its own.
    m_stream.Connect(&vk::IVideoStream::FrameChangedEvent, this, &CVideoStreamDataViewLayer::OnFrameChanged,
                     qvl::DELIVERY_OWNER_THREAD);
    return qvl::STATUS_OK;
}

void CVideoStreamDataViewLayer::OnFrameChanged(qvl::NotifyData&)
{
    // The stamp comes before the events, so a listener that reads the frame inside its handler
    // already finds the arrival time. The scale is checked last, against the value kept in
    // m_lastMicronsInPixel, and so is announced after the frame it belongs to.
    StampNewFrame();
    FireUpdated(nullptr);
    FireFrameChanged(nullptr);
    ReportScaleChange(&m_lastMicronsInPixel);
}

// One object may offer up to three stream interfaces, and each may hand out a pile of its own.
// They are queried and stamped separately, since a stamp on one pile need not show up in another.
void CVideoStreamDataViewLayer::StampNewFrame()
{
    qvl::Ref<vk::IData> data;
    GetData(data.OutParam());
    if (!data)
        return;
    if (qvl::Ref<vk::IVideoStream> stream = qvl::QueryRef<vk::IVideoStream>(data.Get())) {
        qvl::Ref<vk::server::IConstFramePile> pile;
        stream->GetCurrentFrame(pile.OutParam());
        StampFrameTime(pile.Get());
    }
    if (qvl::Ref<vk::IRAWVideoStream> raw = qvl::QueryRef<vk::IRAWVideoStream>(data.Get())) {
        qvl::Ref<vk::server::IConstFramePile> pile;
        raw->GetCurrentRawFrame(pile.OutParam());
        StampFrameTime(pile.Get());
    }
    if (qvl::Ref<vk::IHonestRawVideoStream> honest = qvl::QueryRef<vk::IHonestRawVideoStream>(data.Get())) {
        qvl::Ref<vk::server::IConstFramePile> pile;
        honest->GetCurrentHonestRawFrame(pile.OutParam());
        StampFrameTime(pile.Get());
    }
}

// Attaching starts the stream when it offers IVideoStream1. The result of Play is dropped and an
// older stream is accepted, so attaching succeeds either way.
int CVideoStreamDataViewLayer::OnAttachedToView(qvl::IObject*)
{
    if (qvl::Ref<vk::IVideoStream1> stream = qvl::QueryRef<vk::IVideoStream1>(m_stream.Get()))
        stream->Play();
    return qvl::STATUS_OK;
}

int CVideoStreamDataViewLayer::OnDetachedFromView(qvl::IObject*) { return qvl::STATUS_OK; }

// The queried reference is detached into the output, so the caller owns it and has to release it.
int CVideoStreamDataViewLayer::GetData(vk::IData** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(m_stream.Get());
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = qvl::QueryRef<vk::IData>(m_stream.Get()).Detach();
    return qvl::STATUS_OK;
}

// The render core's pictures are not kept: the stream is the frame's source.
int CVideoStreamDataViewLayer::SetRenderedFrame(vk::server::IFramePileBase*) { return qvl::STATUS_OK; }

// Success does not promise an image: while the stream has no pile, this returns OK and leaves both
// outputs as they were. Callers must be ready for a null image.
int CVideoStreamDataViewLayer::GetStreamFrame(vk::IContext* context, qvl::IConstImage** out, vk::RectF* rect)
{
    QVL_CHECK_PRECOND(rect != nullptr);
    QVL_RETURN_EPOINTER_IF_NULL(m_stream.Get());
    qvl::Ref<vk::server::IConstFramePile> pile;
    QVL_FORWARD_FAILURE(m_stream->GetCurrentFrame(pile.OutParam()));
    if (!pile)
        return qvl::STATUS_OK;
    const int count = pile->GetCount();
    if (count < 1)
        return qvl::STATUS_FAIL;
    const layers::Eye eye = layers::EyeOfContext(context);
    if (eye == layers::Eye::None)
        return qvl::STATUS_FAIL;
    qvl::Ref<qvl::IConstImage> image;
    // A right-eye pass takes image 1 when the pile holds two or more; other passes take image 0.
    // With a single-image pile both eyes therefore see the same picture.
    QVL_FORWARD_FAILURE(pile->GetConstImage(eye == layers::Eye::Right && count >= 2 ? 1 : 0, image.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(image.Get());
    return layers::HandOutCentred(image, rect, out);
}

// The image is fetched just for its size and released on return. Before the first frame the result
// is OK and the rectangle keeps the caller's values.
int CVideoStreamDataViewLayer::GetImageRect(vk::IContext* context, vk::RectF* out)
{
    QVL_CHECK_PRECOND(context != nullptr && out != nullptr);
    qvl::Ref<qvl::IConstImage> image;
    return GetStreamFrame(context, image.OutParam(), out);
}

int CVideoStreamDataViewLayer::GetRenderImage(vk::IContext* context, qvl::IImageBase** out, vk::RectF* imageRect)
{
    QVL_CHECK_PRECOND(imageRect != nullptr);
    qvl::Ref<qvl::IConstImage> image;
    QVL_FORWARD_FAILURE(GetStreamFrame(context, image.OutParam(), imageRect));
    qvl::Ref<PictureKit::IPictureKit3> kit = layers::AppImport<PictureKit::IPictureKit3>("ImageUtils");
    QVL_RETURN_EPOINTER_IF_NULL(kit.Get());
    qvl::Ref<qvl::IImageFactory> pool = layers::AppImport<qvl::IImageFactory>("ImagePool");
    // A frame already in the display format goes on as it is; before the
    // stream's first frame there is none, which the conversion refuses.
    qvl::Ref<qvl::IConstImage> shown;
    // The status is held back until the output is written, so the caller's pointer is set on a
    // failed conversion too.
    const int status = kit->GetConstImageInFormat(pool.Get(), image.Get(), qvl::IF_RGBA, shown.OutParam());
    if (out != nullptr)
        *out = shown.Detach();
    return status;
}

int CVideoStreamDataViewLayer::GetCurrentFrame(vk::server::IConstFramePile** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(m_stream.Get());
    return m_stream->GetCurrentFrame(out);
}

// Two different failures: a pointer error when no stream was set, and "not supported" when the
// stream lacks IVideoStream1. Pause and IsPlaying follow the same rule.
int CVideoStreamDataViewLayer::Play()
{
    QVL_RETURN_EPOINTER_IF_NULL(m_stream.Get());
    qvl::Ref<vk::IVideoStream1> stream = qvl::QueryRef<vk::IVideoStream1>(m_stream.Get());
    return stream ? stream->Play() : qvl::STATUS_NOT_SUPPORTED;
}

int CVideoStreamDataViewLayer::Pause()
{
    QVL_RETURN_EPOINTER_IF_NULL(m_stream.Get());
    qvl::Ref<vk::IVideoStream1> stream = qvl::QueryRef<vk::IVideoStream1>(m_stream.Get());
    return stream ? stream->Pause() : qvl::STATUS_NOT_SUPPORTED;
}

int CVideoStreamDataViewLayer::IsPlaying(bool* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(m_stream.Get());
    qvl::Ref<vk::IVideoStream1> stream = qvl::QueryRef<vk::IVideoStream1>(m_stream.Get());
    return stream ? stream->IsPlaying(out) : qvl::STATUS_NOT_SUPPORTED;
}
