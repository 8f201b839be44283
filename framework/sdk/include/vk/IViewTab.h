// One tab of the central area: a set of data views shown together in one
// layout, with a title, a colour and an icon type for the tab bar.
#pragma once

#include <qvl/interfaces/IString.h>

class QWidget;
class QSize;
class QPoint;

namespace vk {

struct IToolbar;
struct IViewTabState;

#define VK_EVENT_OPERATION(Name) virtual void Name(qvl::INotifiable3* receiver, uintptr_t cookie, bool connect) = 0

struct IViewTab : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTab/1.0")
    virtual int GetWidget(QWidget** out) = 0;
    virtual int GetMainView(qvl::IObject** out) = 0;
    virtual int GetViewsCount() = 0;
    virtual int SetViewsCount(int count) = 0;
    virtual int GetView(int index, qvl::IObject** out) = 0;
    virtual int GetVisibleViewsCount() = 0;
    virtual int PlaceView(qvl::IObject* view) = 0;
    virtual int RemoveView(int index) = 0;
    virtual int RemoveLastView() = 0;
    virtual int SetView(int index, qvl::IObject* view) = 0;
    virtual int GetActiveView(qvl::IObject** out) = 0;
    virtual int ActivateView(qvl::IObject* view) = 0;
    VK_EVENT_OPERATION(ViewAdded);
    VK_EVENT_OPERATION(ViewRemoved);
    VK_EVENT_OPERATION(ViewActivated);
    VK_EVENT_OPERATION(ViewDeactivated);

protected:
    ~IViewTab() = default;
};

struct IViewTab1 : IViewTab {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTab/1.1")
    virtual int SetTitle(const char* title) = 0;
    virtual int GetTitle(qvl::IString** out) = 0;
    virtual int SetColor(double red, double green, double blue) = 0;
    virtual int GetColor(double* red, double* green, double* blue) = 0;
    VK_EVENT_OPERATION(TitleChanged);
    VK_EVENT_OPERATION(ColorChanged);

protected:
    ~IViewTab1() = default;
};

struct IViewTab2 : IViewTab1 {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTab/1.2")
    virtual int AddToolbar(int area, const char* title, const char* id, int weight, QWidget* widget,
                           IToolbar** out) = 0;

protected:
    ~IViewTab2() = default;
};

struct IViewTab3 : IViewTab2 {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTab/1.3")
    virtual int SetViewLayoutType(int type) = 0;
    virtual int GetViewLayoutType(int* out) = 0;
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;
    virtual int Reserved4() = 0;

protected:
    ~IViewTab3() = default;
};

struct IViewTab4 : IViewTab3 {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTab/1.4")
    VK_EVENT_OPERATION(ViewLayoutChanged);

protected:
    ~IViewTab4() = default;
};

struct IViewTab5 : IViewTab4 {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTab/1.5")
    virtual int GetGridSize(QSize* out) = 0;
    virtual int GetViewAt(QPoint cell, qvl::IObject** out) = 0;
    virtual int RemoveViewAt(QPoint cell) = 0;
    virtual int SetViewAt(QPoint cell, qvl::IObject* view) = 0;

protected:
    ~IViewTab5() = default;
};

struct IViewTab6 : IViewTab5 {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTab/1.6")
    virtual int GetLayoutWidget(QWidget** out) = 0;

protected:
    ~IViewTab6() = default;
};

struct IViewTab7 : IViewTab6 {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTab/1.7")
    VK_EVENT_OPERATION(ViewLockModeChanged);

protected:
    ~IViewTab7() = default;
};

struct IViewTab8 : IViewTab7 {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTab/1.8")
    VK_EVENT_OPERATION(ViewLayerAdded);
    VK_EVENT_OPERATION(ViewLayerDeleted);
    VK_EVENT_OPERATION(ViewLayerMoved);

protected:
    ~IViewTab8() = default;
};

struct IViewTab9 : IViewTab8 {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTab/1.9")
    virtual int GetState(IViewTabState** out) = 0;
    virtual int SetState(IViewTabState* state) = 0;
    VK_EVENT_OPERATION(LayerSelected);

protected:
    ~IViewTab9() = default;
};

struct IViewTab10 : IViewTab9 {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTab/1.10")
    VK_EVENT_OPERATION(LayersSelected);

protected:
    ~IViewTab10() = default;
};

struct IViewTab11 : IViewTab10 {
    QVL_INTERFACE_ID("com.velquor.vk.IViewTab/1.11")
    virtual int SetIconType(int type) = 0;
    virtual int GetIconType(int* out) = 0;
    VK_EVENT_OPERATION(IconTypeChanged);

protected:
    ~IViewTab11() = default;
};

struct IInternalViewTab : IViewTab11 {
    QVL_INTERFACE_ID("com.velquor.vk.IInternalViewTab/3.3")
    virtual int Activate() = 0;
    virtual int Deactivate() = 0;
    virtual bool IsActive() = 0;
    VK_EVENT_OPERATION(Activating);
    VK_EVENT_OPERATION(Activated);
    VK_EVENT_OPERATION(Deactivating);
    VK_EVENT_OPERATION(Deactivated);

protected:
    ~IInternalViewTab() = default;
};

}  // namespace vk
