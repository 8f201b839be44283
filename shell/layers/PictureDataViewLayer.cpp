/*
 * Keeps an RGBA copy of one picture and serves rendering, measuring and the current frame from
 * that copy. SetPictureData stores the picture, subscribes to its updates and makes the first
 * copy; each later update makes a new one and raises Updated. When a conversion fails there is no
 * copy, and the methods that need one return an error until a later update succeeds.
 */
#include "PictureDataViewLayer.h"

#include "LayerImports.h"
#include "SingleImagePlacement.h"
#include "StillFrame.h"

#include <PictureKit/IPictureKit.h>

CPictureDataViewLayer::CPictureDataViewLayer() { ConnectOwnState(); }

// ReleaseState runs here because the members of this class are still alive; in a base destructor
// they would already be gone.
CPictureDataViewLayer::~CPictureDataViewLayer()
{
    ReleaseState();
    m_image.Reset();
    m_picture = nullptr;
}

int CPictureDataViewLayer::QueryInterface(const char* id, void** out) { return QuerySingleImage(id, out); }

// The layer counts as set up even when the first conversion gives no image, since a later update
// of the picture can still supply one.
int CPictureDataViewLayer::SetPictureData(vk::IPictureData* picture)
{
    QVL_RETURN_EPOINTER_IF_NULL(picture);
    m_picture = picture;
    m_picture.Connect(&vk::IPictureData::UpdatedEvent, this, &CPictureDataViewLayer::OnPictureUpdated,
                      qvl::DELIVERY_OWNER_THREAD);
    UpdateImage();
    return qvl::STATUS_OK;
}

int CPictureDataViewLayer::UpdateImage()
{
    qvl::Ref<qvl::IConstImage> source;
    if (m_picture)
        m_picture->GetImage(source.OutParam());
    // The old copy goes before the conversion starts, so a failure leaves the layer empty instead
    // of showing an outdated picture.
    m_image.Reset();
    qvl::Ref<PictureKit::IPictureKit3> kit = layers::AppImport<PictureKit::IPictureKit3>("ImageUtils");
    QVL_RETURN_EPOINTER_IF_NULL(kit.Get());
    qvl::Ref<qvl::IImageFactory> pool = layers::AppImport<qvl::IImageFactory>("ImagePool");
    // Always a copy: later changes to the picture show only when it says so.
    // A picture without an image is the conversion's own refusal.
    qvl::Ref<qvl::IImage> converted;
    const int status = kit->ConvertToImage(pool.Get(), source.Get(), qvl::IF_RGBA, converted.OutParam());
    if (status >= 0)
        m_image = converted;
    return status;
}

void CPictureDataViewLayer::OnPictureUpdated(qvl::NotifyData&)
{
    // The copy must be renewed before Updated is raised, or a listener that renders at once would
    // still get the old image.
    UpdateImage();
    FireUpdated(nullptr);
}

int CPictureDataViewLayer::GetData(vk::IData** out)
{
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::QueryRef<vk::IData>(m_picture.Get()).Detach();
    return qvl::STATUS_OK;
}

// The context plays no part, so null is accepted. A 5 by 4 image gives the rect (-2, -2, 5, 4),
// because 5 / 2 is cut to 2.
int CPictureDataViewLayer::GetImageRect(vk::IContext*, vk::RectF* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    // No image (the picture had none, or its conversion failed): nothing to measure.
    QVL_RETURN_EPOINTER_IF_NULL(m_image.Get());
    *out = layers::CentredRect(m_image->GetWidth(), m_image->GetHeight());
    return qvl::STATUS_OK;
}

// The rect is filled in before out is tested, so a caller passing a null out still gets the
// placement along with the error. The image goes out with a reference of its own and m_image stays
// in place.
int CPictureDataViewLayer::GetRenderImage(vk::IContext* context, qvl::IImageBase** out, vk::RectF* imageRect)
{
    QVL_CHECK_PRECOND(imageRect != nullptr);
    QVL_FORWARD_FAILURE(GetImageRect(context, imageRect));
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::Ref<qvl::IImageBase>(m_image.Get()).Detach();
    return qvl::STATUS_OK;
}

int CPictureDataViewLayer::EnsurePlacement()
{
    vk::RectF rect{0, 0, 0, 0};
    const int status = GetImageRect(nullptr, &rect);
    if (status < 0)
        return status;
    // Reading m_image is valid here because GetImageRect has already failed if there was none.
    SetLastPlacement(rect, static_cast<float>(m_image->GetWidth()), static_cast<float>(m_image->GetHeight()));
    return qvl::STATUS_OK;
}

int CPictureDataViewLayer::GetCurrentFrame(vk::server::IConstFramePile** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(m_picture.Get());
    return layers::MakeStillFrame(m_picture.Get(), {m_image.Get()}, out);
}
