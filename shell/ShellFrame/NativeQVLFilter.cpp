/*
 * Accepts a native event only when both its type name and its message number match, then posts it
 * on as a Qt event, so the notification is delivered from the event loop and not inside this
 * filter.
 */
#include "NativeQVLFilter.h"

#include "QQVLEvent.h"

#include <qvl/interfaces/IConnection.h>

#include <QCoreApplication>

bool CNativeQVLFilter::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    if (eventType != kThreadMessageType && eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG")
        return false;
    const auto* threadMessage = static_cast<const qvl::platform::ThreadMessage*>(message);
    if (threadMessage == nullptr || threadMessage->message != qvl::kNotificationMessage)
        return false;
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::postEvent(QCoreApplication::instance(), new QQVLEvent(*threadMessage),
                                    Qt::NormalEventPriority);
    return true;
}
