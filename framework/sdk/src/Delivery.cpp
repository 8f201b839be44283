#include <qvl/Delivery.h>

namespace qvl {
namespace internal {

namespace {
int QueryNotifiable(INotifiable3* self, const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryEntry{INotifiable3::IID(), self}, QueryEntry{IObject::IID(), self},
                           QueryEntry{IObjectBase::IID(), self}});
}

void DiscardRecord(const platform::ThreadMessage& message)
{
    if (message.lParam != 0)
        reinterpret_cast<MessageBasedIntermediateReceiver::Data*>(message.lParam)->Release();
}
}  // namespace

int DirectIntermediateReceiver::QueryInterface(const char* id, void** out) { return QueryNotifiable(this, id, out); }

int DirectIntermediateReceiver::Notify(IObject* sender, const char* interfaceId, const char* eventName,
                                       IObject* argument, uintptr_t cookie)
{
    if (m_target != nullptr)
        m_target->Notify(sender, interfaceId, eventName, argument, cookie);
    return 0;
}

int MessageBasedIntermediateReceiver::Data::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out, {QueryEntry{IObjectBase::IID(), this}});
}

int MessageBasedIntermediateReceiver::QueryInterface(const char* id, void** out)
{
    return QueryNotifiable(this, id, out);
}

int MessageBasedIntermediateReceiver::Notify(IObject* sender, const char* interfaceId, const char* eventName,
                                             IObject* argument, uintptr_t cookie)
{
    if (m_target == nullptr)
        return 0;
    static const bool discardRegistered = [] {
        platform::SetThreadMessageDiscardHandler(kNotificationMessage, &DiscardRecord);
        return true;
    }();
    (void)discardRegistered;

    Ref<Data> record(new Data);
    record->m_target = m_target;
    record->m_sender = sender;
    record->m_argument = argument;
    record->m_interfaceId = interfaceId != nullptr ? interfaceId : "";
    record->m_eventName = eventName != nullptr ? eventName : "";
    record->m_cookie = cookie;
    record->AddRef();  // owned by the message
    if (!platform::PostThreadMessage(m_target->GetOwnerThreadId(), kNotificationMessage,
                                     reinterpret_cast<uintptr_t>(this), reinterpret_cast<intptr_t>(record.Get())))
        record->Release();
    return 0;
}

}  // namespace internal

void DeliverNotificationMessage(intptr_t lParam)
{
    if (lParam == 0)
        return;
    auto* record = reinterpret_cast<internal::MessageBasedIntermediateReceiver::Data*>(lParam);
    {
        Ref<INotifiable3> target = record->m_target.Lock();
        Ref<IObject> sender = record->m_sender.Lock();
        if (target && sender)
            target->Notify(sender.Get(), record->m_interfaceId.c_str(), record->m_eventName.c_str(),
                           record->m_argument.Get(), record->m_cookie);
    }
    record->Release();
}

int PumpNotificationMessages()
{
    int handled = 0;
    platform::ThreadMessage message;
    while (platform::PeekThreadMessage(&message)) {
        if (message.message == kNotificationMessage)
            DeliverNotificationMessage(message.lParam);
        ++handled;
    }
    return handled;
}

}  // namespace qvl
