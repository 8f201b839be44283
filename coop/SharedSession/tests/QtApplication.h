// The one Qt application object that the tests' event loops and the
// uploader's progress dialog need (run under xvfb-run).
#pragma once

#include <qvl/Delivery.h>
#include <qvl/platform/Platform.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QSocketNotifier>

#include <functional>

namespace sstest {

// The application, and what the program's shell gives its GUI thread: a
// framework message queue, whose notifications the event loop hands out as
// they arrive (also inside the nested loops of progress dialogs).
inline void EnsureApplication()
{
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "SharedSessionTests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    static QSocketNotifier* const pump = [] {
        qvl::platform::CreateThreadMessageQueue();
        const int fd = qvl::platform::ThreadMessageQueueFd();
        QSocketNotifier* notifier = fd >= 0 ? new QSocketNotifier(fd, QSocketNotifier::Read) : nullptr;
        if (notifier != nullptr)
            QObject::connect(notifier, &QSocketNotifier::activated, [] { qvl::PumpNotificationMessages(); });
        return notifier;
    }();
    (void)pump;
}

// Runs the event loop, and delivers the notifications posted to this
// thread, until the condition holds; false when it never does within a
// generous bound.
inline bool RunUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(30000);
    while (!condition() && !deadline.hasExpired()) {
        qvl::PumpNotificationMessages();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return condition();
}

// The visible window of that class, or null.
template <class T>
T* OpenWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(window))
            if (found->isVisible())
                return found;
    return nullptr;
}

}  // namespace sstest
