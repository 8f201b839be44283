/*
 * Holds what one layer is drawn with: image, opacity, image and clip rectangles, and rotation.
 * Setters store values as given, and flags record which of the image and rectangles were set.
 * Reading the image or its rectangle before it was set fails a precondition, while a missing clip
 * rectangle falls back to the image's.
 */
#include "LayerRenderingData.h"

namespace stereoout {
namespace {
// The source its check lines name, as the readers of those lines know it.
const char* const kFile = "src/LayerRenderingData";
}  // namespace

int CLayerRenderingData::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<ILayerRenderingData1>(ILayerRenderingData1::IID(), this),
                                qvl::QueryPart<ILayerRenderingData1>(ILayerRenderingData::IID(), this),
                                qvl::QueryPart<ILayerRenderingData1>(qvl::IObject::IID(), this),
                                qvl::QueryPart<ILayerRenderingData1>(qvl::IObjectBase::IID(), this)});
}

int CLayerRenderingData::SetImage(qvl::IImageBase* image)
{
    // A null image counts as set too, so GetImage then passes its precondition.
    m_pImage = image;
    m_bHasImage = true;
    return qvl::STATUS_OK;
}

// Detach hands the temporary Ref's reference to the caller, who has to release it.
int CLayerRenderingData::GetImage(qvl::IImageBase** out)
{
    QVL_CHECK_PRECOND_AT(m_bHasImage, kFile, __LINE__);
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::Ref<qvl::IImageBase>(m_pImage).Detach();
    return qvl::STATUS_OK;
}

int CLayerRenderingData::SetOpacity(uint8_t opacity)
{
    m_nOpacity = opacity;
    return qvl::STATUS_OK;
}

int CLayerRenderingData::GetOpacity(uint8_t* out)
{
    *out = m_nOpacity;
    return qvl::STATUS_OK;
}

int CLayerRenderingData::SetImageRect(const RectF* rect)
{
    m_imageRect = *rect;
    m_bImageRectSet = true;
    return qvl::STATUS_OK;
}

int CLayerRenderingData::GetImageRect(RectF* out)
{
    QVL_CHECK_PRECOND_AT(m_bImageRectSet, kFile, __LINE__);
    *out = m_imageRect;
    return qvl::STATUS_OK;
}

int CLayerRenderingData::SetClipRect(const RectF* rect)
{
    m_clipRect = *rect;
    m_bClipRectSet = true;
    return qvl::STATUS_OK;
}

int CLayerRenderingData::GetClipRect(RectF* out)
{
    // Until SetClipRect has run, the clip follows each new image rectangle; with neither set,
    // GetImageRect's precondition fails.
    if (!m_bClipRectSet)
        return static_cast<ILayerRenderingData*>(this)->GetImageRect(out);
    *out = m_clipRect;
    return qvl::STATUS_OK;
}

int CLayerRenderingData::SetRotation(float degrees)
{
    // Not brought into one turn: 370 is read back as 370.
    m_fRotation = degrees;
    return qvl::STATUS_OK;
}

int CLayerRenderingData::GetRotation(float* out)
{
    QVL_CHECK_PRECOND_AT(out != nullptr, kFile, __LINE__);
    *out = m_fRotation;
    return qvl::STATUS_OK;
}

}  // namespace stereoout
