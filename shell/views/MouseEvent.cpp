/*
 * Copies optional mouse values out of the caller's pointers at construction and serves them
 * through getters, which fail for a missing position but report missing buttons or modifiers as 0.
 */
#include "MouseEvent.h"

// A null pointer makes its value absent, which is not the same as a pointer to 0.
CMouseEvent::CMouseEvent(qvl::IObject* sender, const int* x, const int* y, const int* buttons, const int* modifiers,
                         int kind)
    : AppEventBase(sender),
      m_x(FromPointer(x)),
      m_y(FromPointer(y)),
      m_buttons(FromPointer(buttons)),
      m_modifiers(FromPointer(modifiers)),
      m_kind(kind)
{
}

int CMouseEvent::QueryInterface(const char* id, void** out)
{
    if (out == nullptr)
        return qvl::STATUS_NO_INTERFACE;
    vk::IMouseEvent* self = this;
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryEntry{vk::IMouseEvent::IID(), self}, qvl::QueryEntry{vk::IAppEvent::IID(), self},
         qvl::QueryEntry{qvl::IObjectBase::IID(), self}});
}

int CMouseEvent::GetPosition(int* x, int* y)
{
    QVL_CHECK_PRECOND(x != nullptr && y != nullptr);
    // One missing coordinate fails the whole query before either output is written, so the
    // caller's variables keep their values.
    if (!m_x || !m_y)
        return qvl::STATUS_FAIL;
    *x = *m_x;
    *y = *m_y;
    return qvl::STATUS_OK;
}

int CMouseEvent::GetButtons(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_buttons.value_or(0);
    return qvl::STATUS_OK;
}

int CMouseEvent::GetModifiers(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_modifiers.value_or(0);
    return qvl::STATUS_OK;
}

int CMouseEvent::GetEventKind(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_kind;
    return qvl::STATUS_OK;
}
