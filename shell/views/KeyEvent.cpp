/*
 * Turns a Qt key press or release into a reference-counted record of key, modifiers, kind and
 * repeat flag, fixed at construction and read through getters that return a status.
 */
#include "KeyEvent.h"

#include <QKeyEvent>

CKeyEvent::CKeyEvent(qvl::IObject* sender, int key, int modifiers, int kind, bool autoRepeat)
    : AppEventBase(sender), m_key(key), m_modifiers(modifiers), m_kind(kind), m_autoRepeat(autoRepeat)
{
}

qvl::Ref<CKeyEvent> CKeyEvent::FromQt(qvl::IObject* sender, const QKeyEvent& event)
{
    // A KeyRelease becomes kind 2 and any other event type kind 1, so only presses and releases
    // should come in here. The key code stays Qt's own, while the modifiers are mapped to the
    // application's bits.
    return qvl::Ref<CKeyEvent>(new CKeyEvent(sender, event.key(), Modifiers(event.modifiers()),
                                             event.type() == QEvent::KeyRelease ? 2 : 1, event.isAutoRepeat()));
}

int CKeyEvent::QueryInterface(const char* id, void** out)
{
    if (out == nullptr)
        return qvl::STATUS_NO_INTERFACE;
    // All four ids are answered with this IKeyEvent2 pointer, not with one to the AppEventBase
    // part.
    vk::IKeyEvent2* self = this;
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryEntry{vk::IKeyEvent2::IID(), self}, qvl::QueryEntry{vk::IKeyEvent::IID(), self},
         qvl::QueryEntry{vk::IAppEvent::IID(), self}, qvl::QueryEntry{qvl::IObjectBase::IID(), self}});
}

int CKeyEvent::GetKey(int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_key;
    return qvl::STATUS_OK;
}

int CKeyEvent::GetModifiers(int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_modifiers;
    return qvl::STATUS_OK;
}

int CKeyEvent::GetEventKind(int* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_kind;
    return qvl::STATUS_OK;
}

int CKeyEvent::IsAutoRepeat(bool* out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = m_autoRepeat;
    return qvl::STATUS_OK;
}
