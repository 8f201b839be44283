// A pixel rectangle for one pass of a 3D scene.
#pragma once

#include <vk/client/ICamera.h>

#include <qvl/ObjectImpl.h>

class CSimpleViewport : public vk::IViewport, public qvl::ObjectImpl {
public:
    // Puts the origin at 0, 0; a width and height of 0 are accepted as given.
    CSimpleViewport(int width, int height) : m_rect{0, 0, width, height} {}

    QVL_IMPLEMENT_OBJECT(CSimpleViewport)
    int QueryInterface(const char* id, void** out) override
    {
        // All three identifiers lead to the same IViewport face, so a caller that asks for a base
        // interface gets that one.
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<vk::IViewport>(vk::IViewport::IID(), this),
                                    qvl::QueryPart<vk::IViewport>(qvl::IObject::IID(), this),
                                    qvl::QueryPart<vk::IViewport>(qvl::IObjectBase::IID(), this)});
    }
    int GetViewport(int out[4]) override;
    int SetViewport(const int rect[4]) override;
    QVL_IMPLEMENT_EVENT(vk::IViewport, ViewportChangedEvent, "ViewportChanged")

private:
    // Origin pair first, then width and height.
    int m_rect[4];
};
