// Magnifiers: a small window that shows part of one data view enlarged, and
// the managers that hand out the one magnifier of each view.
#pragma once

#include <qvl/interfaces/IObject.h>

class QWidget;

namespace vk {

struct IDataView;

// One magnifier of one data view.
struct IMagnifierView : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IMagnifierView/1.0")
    // The view that the magnifier shows (not the magnifier itself).
    virtual int GetDataView(IDataView** out) = 0;
    virtual int SetVisible(bool visible) = 0;
    virtual int IsVisible(bool* out) = 0;
    // "VisibilityChanged": a bool variant with the visibility just asked for.
    virtual void VisibilityChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    // Factor applied on top of the view's own scale.
    virtual int SetMagnification(float magnification) = 0;
    virtual int GetMagnification(float* out) = 0;
    // "MagnificationChanged": a float variant with the new magnification.
    virtual void MagnificationChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IMagnifierView() = default;
};

// What the managers and the toggle see of a magnifier beyond its public face.
struct IInternalMagnifierView : IMagnifierView {
    QVL_INTERFACE_ID("com.velquor.vk.client.IInternalMagnifierView/1.0")
    // x, y in canvas units of the view: shift = view canvas shift + the
    // canvas point shown at the magnifier's centre.
    virtual int SetMagnifierShift(const float* xy) = 0;
    virtual int GetMagnifierShift(float* xy) = 0;
    // "MagnifierShiftChanged": a simple map with the doubles "x" and "y".
    virtual void MagnifierShiftChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    // Size mode 0: size in pixels; 1: fractions of the parent's size.
    // Alignment bits: 1 left, 2 right, 4 centre, 8 top, 16 bottom, 32 centre.
    virtual int SetGeometry(int sizeMode, int alignment, const float* size) = 0;
    virtual int SetParentWidget(QWidget* parent) = 0;
    // "ParentWidgetChanged": no argument.
    virtual void ParentWidgetChanged(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~IInternalMagnifierView() = default;
};

// The holder of the imports of the magnifier library's views and widgets.
struct IInternalMagnifierViewImports : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.client.IInternalMagnifierViewImports/1.0")

protected:
    ~IInternalMagnifierViewImports() = default;
};

// Hands out the one magnifier of a data view.
struct ILoupeManager : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.ILoupeManager/1.0")
    virtual int CreateMagnifier(qvl::IObject* view, IMagnifierView** out) = 0;
    virtual int RemoveMagnifierOfView(qvl::IObject* view) = 0;
    virtual int RemoveMagnifier(IMagnifierView* magnifier) = 0;
    // "MagnifierAdded" and "MagnifierRemoved": the magnifier as argument.
    virtual void MagnifierAdded(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;
    virtual void MagnifierRemoved(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0;

protected:
    ~ILoupeManager() = default;
};

}  // namespace vk
