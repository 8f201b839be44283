// Watches the GUI thread's framework message queue and hands each message to
// the application's native event filters, the way the original platform's
// event dispatcher hands them thread messages.
#pragma once

#include <QObject>

class QSocketNotifier;

class CThreadMessagePump : public QObject {
    Q_OBJECT
public:
    // Gives the calling (GUI) thread its queue.
    CThreadMessagePump();
    // Drops the queue; messages still in it are released undelivered.
    ~CThreadMessagePump() override;

    // Hands every queued message to the native filters; returns how many.
    int Drain();

private:
    QSocketNotifier* m_notifier = nullptr;
};
