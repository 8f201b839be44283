// Makes a tab that follows a room look different from the user's own tabs:
// the room's title in angle brackets, the room's colour and an orange mark
// while a member asks for attention, blinking with the mark in the rooms
// table. Every other tab has no title of its own, no colour and no mark, so
// a tab that leaves its room loses its decoration at the next pass.
#pragma once

#include <vk/coopplugin/IOpenedRooms.h>

#include <coop/ICooperativeClient.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/NotifyRef.h>

#include <QObject>
#include <QTimer>

#include <atomic>

// Qt knows the manager by the name it has always had, outside the namespace.
class CCoopTabManager : public QObject, public qvl::IObject {
    Q_OBJECT
public:
    // Walks the tabs of the application of the plug-in object that made the
    // client every 200 ms, and once a link is added or removed, the links are
    // cleared, a member comes or goes or a room is renamed. The caller takes
    // the first reference.
    CCoopTabManager(coop::ICooperativeClient* client, coop::IOpenedRooms* links);
    ~CCoopTabManager() override;

    // The count starts at 0; the manager deletes itself when it falls back
    // to 0.
    int32_t AddRef() override;
    int32_t Release() override;
    int QueryInterfaceAlias(const char* id, void** out) override { return QueryInterface(id, out); }
    int QueryInterface(const char* id, void** out) override;
    bool IsUnique() override { return m_refCount.load() == 1; }
    int32_t GetRefCount() override { return m_refCount.load(); }
    void Subscribe(qvl::INotifiable3* receiver, uintptr_t cookie) override
    {
        m_object.ObjectSubscribe(receiver, cookie);
    }
    void Unsubscribe(qvl::INotifiable3* receiver) override { m_object.ObjectUnsubscribe(receiver); }
    uint32_t GetOwnerThreadId() override { return m_object.ObjectGetOwnerThreadId(); }
    int32_t SetOwnerThreadId(uint32_t threadId) override
    {
        m_object.ObjectSetOwnerThreadId(threadId);
        return 0;
    }

    void UpdateTabNames();

private:
    void OnEvent(qvl::NotifyData& data);

    qvl::ObjectImpl m_object;
    std::atomic<int32_t> m_refCount{0};
    qvl::NotifyWeakRef<coop::ICooperativeClient> m_client;
    qvl::NotifyWeakRef<coop::IOpenedRooms> m_links;
    QTimer m_timer;
};

namespace coop {
using ::CCoopTabManager;
}  // namespace coop
