// Application input events: one mouse, wheel or key input of a view, offered
// to receivers in turn until one marks it handled. Also the event type that
// plug-ins raise through the application.
#pragma once

#include <qvl/interfaces/IObject.h>

namespace vk {

struct IAppEvent : qvl::IObjectBase {
    QVL_INTERFACE_ID("com.velquor.vk.client.IAppEvent/1.0")
    virtual int GetSender(qvl::IObject** out) = 0;
    virtual bool IsHandled() = 0;
    virtual void SetHandled() = 0;

protected:
    ~IAppEvent() = default;
};

enum AppEventModifier { MODIFIER_SHIFT = 1, MODIFIER_CTRL = 2, MODIFIER_ALT = 4 };
enum AppEventButton { BUTTON_LEFT = 1, BUTTON_RIGHT = 2, BUTTON_MIDDLE = 4 };

}  // namespace vk

namespace vk {

struct IKeyEvent : IAppEvent {
    QVL_INTERFACE_ID("com.velquor.vk.client.IKeyEvent/1.0")
    virtual int GetKey(int* out) = 0;
    virtual int GetModifiers(int* out) = 0;
    // 1 pressed, 2 released.
    virtual int GetEventKind(int* out) = 0;

protected:
    ~IKeyEvent() = default;
};

struct IKeyEvent2 : IKeyEvent {
    QVL_INTERFACE_ID("com.velquor.vk.client.IKeyEvent2/1.0")
    virtual int IsAutoRepeat(bool* out) = 0;

protected:
    ~IKeyEvent2() = default;
};

// Kinds: 1 press, 2 release, 3 double click, 4 move, 5 drag start, 6 drag
// move, 7 drag end, 8 single click, 9 enter, 10 leave.
struct IMouseEvent : IAppEvent {
    QVL_INTERFACE_ID("com.velquor.vk.client.IMouseEvent/2.0")
    virtual int GetPosition(int* x, int* y) = 0;
    virtual int GetButtons(int* out) = 0;
    virtual int GetModifiers(int* out) = 0;
    virtual int GetEventKind(int* out) = 0;

protected:
    ~IMouseEvent() = default;
};

struct IMouseWheelEvent : IMouseEvent {
    QVL_INTERFACE_ID("com.velquor.vk.client.IMouseWheelEvent/1.0")
    virtual int GetDeltaX(int* out) = 0;
    virtual int GetDelta(int* out) = 0;

protected:
    ~IMouseWheelEvent() = default;
};

}  // namespace vk
