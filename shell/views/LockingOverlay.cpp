/*
 * Lays a translucent black rectangle over the part of the canvas that the context reports as
 * visible, and answers for the whole chain of overlay interfaces.
 */
#include "LockingOverlay.h"

int CLockingOverlay::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IOverlay3>(vk::IOverlay3::IID(), this),
                                qvl::QueryPart<vk::IOverlay3>(vk::IOverlay2::IID(), this),
                                qvl::QueryPart<vk::IOverlay3>(vk::IOverlay1::IID(), this),
                                qvl::QueryPart<vk::IOverlay3>(vk::IOverlay::IID(), this),
                                qvl::QueryPart<vk::IOverlay3>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IOverlay3>(qvl::IObjectBase::IID(), this)});
}

int CLockingOverlay::Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context)
{
    QVL_CHECK_PRECOND(renderer != nullptr && context != nullptr);
    // Starts empty because the query's status is not checked: if the context writes nothing, the
    // fill has no area.
    vk::RectF visible{0.0f, 0.0f, 0.0f, 0.0f};
    context->GetVisibleCanvasRect(&visible);
    // FillRect takes no colour of its own, so the colour has to be set first.
    renderer->SetColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    renderer->FillRect(visible.x, visible.y, visible.width, visible.height);
    return qvl::STATUS_OK;
}
