// Turns thread message 3037 into a QQVLEvent posted to the application
// object; every other native message passes untouched.
#pragma once

#include <QAbstractNativeEventFilter>

class CNativeQVLFilter : public QAbstractNativeEventFilter {
public:
    // Native event type under which the GUI thread's message pump hands over
    // the framework's thread messages (a qvl::platform::ThreadMessage).
    static constexpr const char* kThreadMessageType = "qvl_thread_MSG";

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;
};
