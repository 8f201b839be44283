#include "FramePile.h"

namespace vk {
namespace server {

int CFramePileBase::ImageBaseAt(int index, qvl::IImageBase** out)
{
    QVL_CHECK_PRECOND(index >= 0 && index < Count());
    if (out == nullptr)
        return qvl::STATUS_NULL_POINTER;
    *out = qvl::Ref<qvl::IImageBase>(m_images[size_t(index)]).Detach();
    return qvl::STATUS_OK;
}

}  // namespace server
}  // namespace vk
