// The Qt event that carries one posted framework notification (thread
// message 3037) into the GUI thread's event loop. It owns nothing: the record
// in lParam is released by its delivery.
#pragma once

#include <qvl/platform/Platform.h>

#include <QEvent>

class QQVLEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(3013);
    explicit QQVLEvent(const qvl::platform::ThreadMessage& message)
        : QEvent(kType), m_wParam(message.wParam), m_lParam(message.lParam)
    {
    }
    uintptr_t WParam() const { return m_wParam; }
    intptr_t LParam() const { return m_lParam; }

private:
    uintptr_t m_wParam;
    intptr_t m_lParam;
};
