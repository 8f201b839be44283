// Hands work from the client's network thread to the thread that owns an
// object (the GUI thread for everything that touches tabs, views, overlays
// and transfers). The work is dropped when the object is gone by then.
#pragma once

#include <qvl/helpers/Ref.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

namespace coop {

template <class T, class Work>
void RunOnOwnerThread(T* object, Work work)
{
    QPointer<T> self(object);
    QMetaObject::invokeMethod(
        object,
        [self, work]() mutable {
            if (self)
                work(self.data());
        },
        Qt::QueuedConnection);
}

// The same for an object of the framework that is no Qt object: the work
// runs on the application's (GUI) thread, the object's owner, and is dropped
// when the object is gone by then.
template <class T, class I, class Work>
void RunOnApplicationThread(T* object, Work work)
{
    qvl::WeakRef<I> self(static_cast<I*>(object));
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, work]() mutable {
            if (const qvl::Ref<I> held = self.Lock())
                work(static_cast<T*>(held.Get()));
        },
        Qt::QueuedConnection);
}

}  // namespace coop
