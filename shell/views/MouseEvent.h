// One mouse input of a view as an application event. Position, buttons and
// modifiers may be absent.
#pragma once

#include "AppEventBase.h"

class CMouseEvent : public vk::IMouseEvent, public AppEventBase {
public:
    CMouseEvent(qvl::IObject* sender, const int* x, const int* y, const int* buttons, const int* modifiers, int kind);

    QVL_IMPLEMENT_REFCOUNT(CMouseEvent)
    int QueryInterface(const char* id, void** out) override;
    SHELL_FORWARD_APP_EVENT
    int GetPosition(int* x, int* y) override;
    int GetButtons(int* out) override;
    int GetModifiers(int* out) override;
    int GetEventKind(int* out) override;

private:
    OptionalInt m_x, m_y, m_buttons, m_modifiers;
    int m_kind;
};
