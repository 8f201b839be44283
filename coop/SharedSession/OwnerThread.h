// Hands work from the client's network thread to the thread that owns an
// object (the GUI thread for everything that touches tabs, views, overlays
// and transfers). The work is dropped when the object is gone by then.
#pragma once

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

}  // namespace coop
