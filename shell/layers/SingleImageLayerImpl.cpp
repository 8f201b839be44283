/*
 * Maps points between image and canvas and answers interface queries for layers that show a single
 * image. Both mappings run through Map, which tries the placement already recorded and, where the
 * layer can measure itself, fills it in and tries once more.
 */
#include "SingleImageLayerImpl.h"

int CSingleImageLayerImpl::QuerySingleImage(const char* id, void** out)
{
    const int status =
        qvl::QueryFromTable(id, out,
                            {qvl::QueryPart<vk::ISingleImageViewLayer>(vk::ISingleImageViewLayer::IID(), this),
                             qvl::QueryPart<vk::ISingleImageViewLayer>(qvl::IObject::IID(), this),
                             qvl::QueryPart<vk::ISingleImageViewLayer>(qvl::IObjectBase::IID(), this)});
    // Only an unknown id passes on to the base; another failure is returned as it is.
    return status == qvl::STATUS_NO_INTERFACE ? QueryBase(id, out) : status;
}

void CSingleImageLayerImpl::ImageRectChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect)
{
    if (connect)
        m_events.Subscribe(vk::ISingleImageViewLayer::IID(), "ImageRectChanged", receiver, cookie);
    else
        m_events.Unsubscribe(vk::ISingleImageViewLayer::IID(), "ImageRectChanged", receiver);
}

void CSingleImageLayerImpl::FireImageRectChanged(qvl::IObject* argument)
{
    // The cast picks the ISingleImageViewLayer face as sender, matching the interface id the
    // subscribers registered under.
    m_events.Fire(vk::ISingleImageViewLayer::IID(), "ImageRectChanged", static_cast<vk::ISingleImageViewLayer*>(this),
                  argument);
}

// A layer that cannot measure itself returns the first failure. The caller's point is written only
// on success, from the local result.
int CSingleImageLayerImpl::Map(Mapping mapping, vk::PointF point, vk::PointF* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    float result[2];
    int status = (this->*mapping)(point, result);
    if (status < 0 && MeasuresItself()) {
        QVL_FORWARD_FAILURE(EnsurePlacement());
        status = (this->*mapping)(point, result);
    }
    if (status < 0)
        return status;
    *out = vk::PointF{result[0], result[1]};
    return qvl::STATUS_OK;
}

int CSingleImageLayerImpl::ImageToCanvas(vk::IContext*, vk::PointF point, vk::PointF* out)
{
    // The member pointer selects the base's two-argument mapping, not this class's three-argument
    // override, so the call does not come back here.
    return Map(&CBaseDataViewLayerImpl::ImageToCanvas, point, out);
}

int CSingleImageLayerImpl::CanvasToImage(vk::IContext*, vk::PointF point, vk::PointF* out)
{
    return Map(&CBaseDataViewLayerImpl::CanvasToImage, point, out);
}
