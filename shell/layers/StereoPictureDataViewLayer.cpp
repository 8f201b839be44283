/*
 * Keeps an RGBA copy of each half of a stereo picture and shows the one that belongs to the
 * current render pass. SetStereoImage stores the source, subscribes to its updates and makes the
 * first copies; later updates renew them and raise Updated. Rendering and measuring choose an eye
 * by the context's frame code, while the current frame combines both copies without a context.
 */
#include "StereoPictureDataViewLayer.h"

#include "LayerFrameCodes.h"
#include "LayerImports.h"
#include "SingleImagePlacement.h"
#include "StillFrame.h"

#include <PictureKit/IPictureKit.h>

CStereoPictureDataViewLayer::CStereoPictureDataViewLayer() { ConnectOwnState(); }

CStereoPictureDataViewLayer::~CStereoPictureDataViewLayer()
{
    // The state is released first, while both images and the source are still held.
    ReleaseState();
    m_right.Reset();
    m_left.Reset();
    m_stereo = nullptr;
}

int CStereoPictureDataViewLayer::QueryInterface(const char* id, void** out) { return QuerySingleImage(id, out); }

// The outcome of the first conversion is not passed on: the layer stays connected, and a later
// update can supply images that are missing now.
int CStereoPictureDataViewLayer::SetStereoImage(vk::IStereoImage1* image)
{
    QVL_RETURN_EPOINTER_IF_NULL(image);
    m_stereo = image;
    m_stereo.Connect(&vk::IStereoImage1::UpdatedEvent, this, &CStereoPictureDataViewLayer::OnStereoImageUpdated,
                     qvl::DELIVERY_OWNER_THREAD);
    UpdateImages();
    return qvl::STATUS_OK;
}

int CStereoPictureDataViewLayer::UpdateImages()
{
    QVL_RETURN_EPOINTER_IF_NULL(m_stereo.Get());
    qvl::Ref<qvl::IConstImage> left;
    qvl::Ref<qvl::IConstImage> right;
    // Both halves are fetched before either copy is touched, so a failing getter leaves the
    // earlier pair on show.
    QVL_FORWARD_FAILURE(m_stereo->GetLeftImage(left.OutParam()));
    QVL_FORWARD_FAILURE(m_stereo->GetRightImage(right.OutParam()));
    qvl::Ref<PictureKit::IPictureKit3> kit = layers::AppImport<PictureKit::IPictureKit3>("ImageUtils");
    QVL_RETURN_EPOINTER_IF_NULL(kit.Get());
    qvl::Ref<qvl::IImageFactory> pool = layers::AppImport<qvl::IImageFactory>("ImagePool");
    // An eye without an image is the conversion's own refusal; the right eye
    // is converted only after the left one.
    m_left.Reset();
    QVL_FORWARD_FAILURE(kit->ConvertToImage(pool.Get(), left.Get(), qvl::IF_RGBA, m_left.OutParam()));
    m_right.Reset();
    QVL_FORWARD_FAILURE(kit->ConvertToImage(pool.Get(), right.Get(), qvl::IF_RGBA, m_right.OutParam()));
    return qvl::STATUS_OK;
}

void CStereoPictureDataViewLayer::OnStereoImageUpdated(qvl::NotifyData&)
{
    // The copies are renewed first, so that a listener rendering in response to Updated reads the
    // new ones.
    UpdateImages();
    FireUpdated(nullptr);
}

int CStereoPictureDataViewLayer::GetData(vk::IData** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::QueryRef<vk::IData>(m_stereo.Get()).Detach();
    return qvl::STATUS_OK;
}

// Frame code 5 maps to the right eye and hands out m_right; code 0 maps to no eye, so image stays
// null and the call fails.
int CStereoPictureDataViewLayer::GetRenderImage(vk::IContext* context, qvl::IImageBase** out, vk::RectF* rect)
{
    QVL_CHECK_PRECOND(rect != nullptr);
    QVL_RETURN_EPOINTER_IF_NULL(context);
    int frame = 0;
    QVL_RETURN_FAIL_IF(context->GetFrame(&frame) < 0);
    const layers::Eye eye = layers::EyeOfFrame(frame);
    // Another frame code names no eye; an eye whose conversion failed (or
    // that never had an image) has nothing to show until the next update.
    qvl::IImage* image = eye == layers::Eye::Left ? m_left.Get() : eye == layers::Eye::Right ? m_right.Get() : nullptr;
    QVL_RETURN_EPOINTER_IF_NULL(image);
    *rect = layers::CentredRect(image->GetWidth(), image->GetHeight());
    // The rect is already set at this point, so a caller with a null out gets the placement
    // together with the error.
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::Ref<qvl::IImageBase>(image).Detach();
    return qvl::STATUS_OK;
}

// A context is required here because its frame code decides which eye is measured. The image
// reference is only a by-product and is dropped on return.
int CStereoPictureDataViewLayer::GetImageRect(vk::IContext* context, vk::RectF* out)
{
    QVL_CHECK_PRECOND(context != nullptr && out != nullptr);
    qvl::Ref<qvl::IImageBase> image;
    GetRenderImage(context, image.OutParam(), out);
    return qvl::STATUS_OK;
}

int CStereoPictureDataViewLayer::GetCurrentFrame(vk::server::IConstFramePile** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(m_stereo.Get());
    // The list has two entries even when an eye is empty, so the stereo pile is the one asked for.
    // The order matters: left first, then right.
    return layers::MakeStillFrame(m_stereo.Get(), {m_left.Get(), m_right.Get()}, out);
}
