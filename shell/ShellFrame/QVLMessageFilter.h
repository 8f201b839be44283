// Application-wide filter that delivers each QQVLEvent's notification to its
// subscriber inside the Qt event loop, on the GUI thread.
#pragma once

#include <QObject>

class QVLMessageFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Delivers one posted notification record and releases the message's
// reference of it; a null record does nothing.
void DeliverPostedNotification(intptr_t record);
