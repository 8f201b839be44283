/*
 * Copies the four rectangle values in and out, refusing a null array, and announces each accepted
 * SetViewport through the ViewportChanged event.
 */
#include "SimpleViewport.h"

#include <algorithm>

int CSimpleViewport::GetViewport(int out[4])
{
    QVL_CHECK_PRECOND(out != nullptr);
    std::copy(m_rect, m_rect + 4, out);
    return qvl::STATUS_OK;
}

int CSimpleViewport::SetViewport(const int rect[4])
{
    QVL_CHECK_PRECOND(rect != nullptr);
    std::copy(rect, rect + 4, m_rect);
    m_events.Fire(vk::IViewport::IID(), "ViewportChanged", static_cast<vk::IViewport*>(this), nullptr);
    return qvl::STATUS_OK;
}
