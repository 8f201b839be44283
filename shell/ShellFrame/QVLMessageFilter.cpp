/*
 * Hands the record in each QQVLEvent to the framework and ends the event there, so its target
 * object never handles it.
 */
#include "QVLMessageFilter.h"

#include "QQVLEvent.h"

#include <qvl/Delivery.h>

bool QVLMessageFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QQVLEvent::kType)
        return QObject::eventFilter(watched, event);
    DeliverPostedNotification(static_cast<QQVLEvent*>(event)->LParam());
    return true;
}

void DeliverPostedNotification(intptr_t record) { qvl::DeliverNotificationMessage(record); }
