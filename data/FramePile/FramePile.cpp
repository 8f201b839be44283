/*
 * Fills the shared image list from a collection and hands out its images by index; Fill must run
 * first, since ImageBaseAt accepts only indices below the current count.
 */
#include "FramePile.h"

namespace vk {
namespace server {

// The caller receives a reference of its own, taken by the temporary Ref and handed over by
// Detach.
int CFramePileBase::ImageBaseAt(int index, qvl::IImageBase** out)
{
    QVL_CHECK_PRECOND(index >= 0 && index < Count());
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::Ref<qvl::IImageBase>(m_images[size_t(index)]).Detach();
    return qvl::STATUS_OK;
}

int CFramePileBase::Fill(qvl::ICollection* images)
{
    QVL_CHECK_PRECOND(images != nullptr);
    for (int i = 0; i < images->GetCount(); ++i) {
        qvl::Ref<qvl::IObject> item;
        images->GetItem(i, item.OutParam());
        qvl::Ref<qvl::IImageBase> base = qvl::QueryRef<qvl::IImageBase>(item.Get());
        if (!base)
            return qvl::STATUS_NO_INTERFACE;
        m_images.push_back(base);
    }
    return qvl::STATUS_OK;
}

}  // namespace server
}  // namespace vk
