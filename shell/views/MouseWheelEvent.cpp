/*
 * Holds one wheel input whose values may each be absent, and serves it both as a wheel event and
 * as a plain mouse event. A missing position or delta is a failure, whereas missing buttons or
 * modifiers read as 0.
 */
#include "MouseWheelEvent.h"

CMouseWheelEvent::CMouseWheelEvent(qvl::IObject* sender, const int* x, const int* y, const int* deltaX,
                                   const int* delta, const int* buttons, const int* modifiers)
    : AppEventBase(sender),
      m_x(FromPointer(x)),
      m_y(FromPointer(y)),
      m_deltaX(FromPointer(deltaX)),
      m_delta(FromPointer(delta)),
      m_buttons(FromPointer(buttons)),
      m_modifiers(FromPointer(modifiers))
{
}

int CMouseWheelEvent::QueryInterface(const char* id, void** out)
{
    if (out == nullptr)
        return qvl::STATUS_NO_INTERFACE;
    // The wheel interface pointer also answers for IMouseEvent, so a receiver that knows only
    // mouse events can still read position, buttons and modifiers.
    vk::IMouseWheelEvent* self = this;
    return qvl::QueryFromTable(
        id, out,
        {qvl::QueryEntry{vk::IMouseWheelEvent::IID(), self}, qvl::QueryEntry{vk::IMouseEvent::IID(), self},
         qvl::QueryEntry{vk::IAppEvent::IID(), self}, qvl::QueryEntry{qvl::IObjectBase::IID(), self}});
}

int CMouseWheelEvent::GetPosition(int* x, int* y)
{
    QVL_CHECK_PRECOND(x != nullptr && y != nullptr);
    if (!m_x || !m_y)
        return qvl::STATUS_FAIL;
    *x = *m_x;
    *y = *m_y;
    return qvl::STATUS_OK;
}

int CMouseWheelEvent::GetButtons(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_buttons.value_or(0);
    return qvl::STATUS_OK;
}

int CMouseWheelEvent::GetModifiers(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_modifiers.value_or(0);
    return qvl::STATUS_OK;
}

int CMouseWheelEvent::GetEventKind(int* out)
{
    // The constant 0 is how a receiver holding only the IMouseEvent interface recognises wheel
    // input.
    QVL_CHECK_PRECOND(out != nullptr);
    *out = 0;
    return qvl::STATUS_OK;
}

int CMouseWheelEvent::GetDeltaX(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    // Absence is reported instead of a delta of 0, since 0 is a valid value that a caller may pass
    // in.
    if (!m_deltaX)
        return qvl::STATUS_FAIL;
    *out = *m_deltaX;
    return qvl::STATUS_OK;
}

int CMouseWheelEvent::GetDelta(int* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    if (!m_delta)
        return qvl::STATUS_FAIL;
    *out = *m_delta;
    return qvl::STATUS_OK;
}
