// The camera and viewport that a 3D layer hands its renderer for one pass.
// Matrices are 16 doubles in the element order of osg::Matrixd (translation
// in elements 12 to 14).
#pragma once

#include <qvl/interfaces/IObject.h>

namespace vk {

struct ICamera : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.ICamera/1.0")
    virtual int GetViewMatrix(double out[16]) = 0;
    virtual int GetProjectionMatrix(double out[16]) = 0;
    virtual int SetViewMatrix(const double matrix[16]) = 0;
    virtual int SetProjectionMatrix(const double matrix[16]) = 0;
    // "ViewTransformChanged" and "ProjectionTransformChanged".
    virtual void ViewTransformChangedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual void ProjectionTransformChangedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~ICamera() = default;
};

struct ICamera1 : ICamera {
    QVL_INTERFACE_ID("com.velquor.vk.client.ICamera/1.1")

protected:
    ~ICamera1() = default;
};

struct IViewport : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IViewport/1.0")
    // x, y, width, height in pixels.
    virtual int GetViewport(int out[4]) = 0;
    virtual int SetViewport(const int rect[4]) = 0;
    // "ViewportChanged".
    virtual void ViewportChangedEvent(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IViewport() = default;
};

}  // namespace vk
