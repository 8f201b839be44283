// The one Qt application object that the tests' event loops and the
// uploader's progress dialog need (run under xvfb-run).
#pragma once

#include <qvl/Delivery.h>

#include <QApplication>
#include <QDeadlineTimer>

#include <functional>

namespace sstest {

inline void EnsureApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "SharedSessionTests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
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
