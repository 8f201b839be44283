// One input of a view as the views hand it to overlays: a mouse, wheel or key
// event with its kind, buttons and position, made by a view (or by none).
// It lives on the test's stack and is only lent to the code tested.
#pragma once

#include <qvl/helpers/Ref.h>
#include <vk/client/IAppEvent.h>

#include <Qt>

// An object that lives on a test's stack and is only lent to the code tested.
#define TOOLSTEST_LENT_OBJECT()                                                                                        \
    int32_t AddRef() override { return 1; }                                                                            \
    int32_t Release() override { return 1; }                                                                           \
    int QueryInterfaceAlias(const char*, void**) override { return -3; }                                               \
    int QueryInterface(const char*, void**) override { return -3; }                                                    \
    bool IsUnique() override { return false; }                                                                         \
    int32_t GetRefCount() override { return 1; }

namespace toolstest {

class CViewInput : public vk::IMouseWheelEvent, public vk::IKeyEvent {
public:
    explicit CViewInput(qvl::IObject* view, int kind = 1, int buttons = vk::BUTTON_LEFT, int x = 0, int y = 0)
        : view(view), kind(kind), buttons(buttons), x(x), y(y)
    {
    }
    TOOLSTEST_LENT_OBJECT()
    int GetSender(qvl::IObject** out) override
    {
        *out = qvl::Ref<qvl::IObject>(view).Detach();
        return 0;
    }
    bool IsHandled() override { return handled; }
    void SetHandled() override { handled = true; }
    int GetPosition(int* outX, int* outY) override
    {
        *outX = x;
        *outY = y;
        return 0;
    }
    int GetButtons(int* out) override
    {
        *out = buttons;
        return 0;
    }
    int GetModifiers(int* out) override
    {
        *out = modifiers;
        return 0;
    }
    int GetEventKind(int* out) override
    {
        *out = kind;
        return 0;
    }
    int GetDeltaX(int* out) override
    {
        *out = 0;
        return 0;
    }
    int GetDelta(int* out) override
    {
        *out = delta;
        return 0;
    }
    int GetKey(int* out) override
    {
        *out = key;
        return 0;
    }
    vk::IMouseEvent* Mouse() { return static_cast<vk::IMouseWheelEvent*>(this); }
    vk::IMouseWheelEvent* Wheel() { return this; }
    vk::IKeyEvent* Key() { return this; }

    qvl::IObject* view;
    int kind;
    int buttons;
    int x;
    int y;
    int modifiers = 0;
    int key = Qt::Key_A;
    int delta = 120;
    bool handled = false;
};

}  // namespace toolstest
