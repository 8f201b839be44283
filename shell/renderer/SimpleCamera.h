// A view matrix and a projection matrix for one pass of a 3D scene.
#pragma once

#include <vk/client/ICamera.h>

#include <qvl/ObjectImpl.h>

class CSimpleCamera : public vk::ICamera1, public qvl::ObjectImpl {
public:
    // Copies what it is given, so the arrays may go away after the call. Fires no event.
    CSimpleCamera(const double view[16], const double projection[16]);

    QVL_IMPLEMENT_OBJECT(CSimpleCamera)
    int QueryInterface(const char* id, void** out) override;

    int GetViewMatrix(double out[16]) override;
    int GetProjectionMatrix(double out[16]) override;
    int SetViewMatrix(const double matrix[16]) override;
    int SetProjectionMatrix(const double matrix[16]) override;
    QVL_IMPLEMENT_EVENT(vk::ICamera, ViewTransformChangedEvent, "ViewTransformChanged")
    QVL_IMPLEMENT_EVENT(vk::ICamera, ProjectionTransformChangedEvent, "ProjectionTransformChanged")

private:
    // The name must match one of the two strings in the event declarations above.
    void Fire(const char* event);

    // Elements keep the order the caller used; nothing here transposes or checks them.
    double m_view[16];
    double m_projection[16];
};
