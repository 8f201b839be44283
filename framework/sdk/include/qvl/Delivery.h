// Notification delivery: the receivers that stand between an event list and
// a connection's target, and the hand-over of queued notifications on the
// owner thread.
#pragma once

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IConnection.h>

#include <string>

namespace qvl {
namespace internal {

// Forwards at once, on the firing thread.
class DirectIntermediateReceiver : public INotifiable3, public ObjectImpl {
public:
    explicit DirectIntermediateReceiver(INotifiable3* target) : m_target(target) {}
    QVL_IMPLEMENT_OBJECT(DirectIntermediateReceiver)
    int QueryInterface(const char* id, void** out) override;
    int Notify(IObject* sender, const char* interfaceId, const char* eventName, IObject* argument,
               uintptr_t cookie) override;

private:
    INotifiable3* const m_target;
};

// Copies the notification into a record and posts it to the target's owner
// thread as message 3037; the target is called there, outside any lock of
// the source, and only if both target and sender still exist.
class MessageBasedIntermediateReceiver : public INotifiable3, public ObjectImpl {
public:
    class Data : public IObjectBase {
    public:
        QVL_IMPLEMENT_REFCOUNT(Data)
        int QueryInterface(const char* id, void** out) override;

        WeakRef<INotifiable3> m_target;
        WeakRef<IObject> m_sender;
        Ref<IObject> m_argument;
        uintptr_t m_cookie = 0;
        std::string m_interfaceId;
        std::string m_eventName;
    };

    explicit MessageBasedIntermediateReceiver(INotifiable3* target) : m_target(target) {}
    QVL_IMPLEMENT_OBJECT(MessageBasedIntermediateReceiver)
    int QueryInterface(const char* id, void** out) override;
    int Notify(IObject* sender, const char* interfaceId, const char* eventName, IObject* argument,
               uintptr_t cookie) override;

private:
    INotifiable3* const m_target;
};

}  // namespace internal

// Handles one message 3037 on the thread that received it: calls the
// target's Notify when target and sender both still exist, then releases the
// record the message owned. A zero lParam does nothing.
void DeliverNotificationMessage(intptr_t lParam);

// Drains the calling thread's queue, delivering every notification message;
// returns how many messages were handled. For threads without a GUI loop.
int PumpNotificationMessages();

}  // namespace qvl
