/*
 * Ties the thread's message queue to this object's life: a socket notifier wakes on the queue's
 * descriptor and Drain empties the queue through Qt's native event filters.
 */
#include "ThreadMessagePump.h"

#include "NativeQVLFilter.h"

#include <qvl/Delivery.h>
#include <qvl/interfaces/IConnection.h>
#include <qvl/platform/Platform.h>

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

CThreadMessagePump::CThreadMessagePump()
{
    qvl::platform::CreateThreadMessageQueue();
    const int fd = qvl::platform::ThreadMessageQueueFd();
    if (fd >= 0) {
        m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this]() { Drain(); });
    }
}

CThreadMessagePump::~CThreadMessagePump()
{
    // As a child the notifier would otherwise be deleted only after this body, when the queue
    // whose descriptor it watches is already gone.
    delete m_notifier;
    qvl::platform::DestroyThreadMessageQueue();
}

int CThreadMessagePump::Drain()
{
    int handled = 0;
    qvl::platform::ThreadMessage message;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    while (qvl::platform::PeekThreadMessage(&message)) {
        ++handled;
        long result = 0;
        // True means a filter took the message, and with it the duty to release the record, so the
        // release below must be skipped.
        if (dispatcher != nullptr &&
            dispatcher->filterNativeEvent(CNativeQVLFilter::kThreadMessageType, &message, &result))
            continue;
        // Nobody took it: a notification record must still be released.
        if (message.message == qvl::kNotificationMessage && message.lParam != 0)
            reinterpret_cast<qvl::internal::MessageBasedIntermediateReceiver::Data*>(message.lParam)->Release();
    }
    return handled;
}
