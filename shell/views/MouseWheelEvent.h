// One wheel input of a view as an application event; it also answers as a
// mouse event, of kind 0.
#pragma once

#include "AppEventBase.h"

class CMouseWheelEvent : public vk::IMouseWheelEvent, public AppEventBase {
public:
    CMouseWheelEvent(qvl::IObject* sender, const int* x, const int* y, const int* deltaX, const int* delta,
                     const int* buttons, const int* modifiers);

    QVL_IMPLEMENT_REFCOUNT(CMouseWheelEvent)
    int QueryInterface(const char* id, void** out) override;
    SHELL_FORWARD_APP_EVENT
    int GetPosition(int* x, int* y) override;
    int GetButtons(int* out) override;
    int GetModifiers(int* out) override;
    int GetEventKind(int* out) override;
    int GetDeltaX(int* out) override;
    int GetDelta(int* out) override;

private:
    OptionalInt m_x, m_y, m_deltaX, m_delta, m_buttons, m_modifiers;
};
