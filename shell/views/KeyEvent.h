// One key input of a view as an application event.
#pragma once

#include "AppEventBase.h"

class QKeyEvent;

class CKeyEvent : public vk::IKeyEvent2, public AppEventBase {
public:
    CKeyEvent(qvl::IObject* sender, int key, int modifiers, int kind, bool autoRepeat);
    // From a Qt key press or release.
    static qvl::Ref<CKeyEvent> FromQt(qvl::IObject* sender, const QKeyEvent& event);

    QVL_IMPLEMENT_REFCOUNT(CKeyEvent)
    int QueryInterface(const char* id, void** out) override;
    SHELL_FORWARD_APP_EVENT
    int GetKey(int* out) override;
    int GetModifiers(int* out) override;
    int GetEventKind(int* out) override;
    int IsAutoRepeat(bool* out) override;

private:
    int m_key;
    int m_modifiers;
    int m_kind;
    bool m_autoRepeat;
};
