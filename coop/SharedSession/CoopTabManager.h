// Makes a tab that follows a room look different from the user's own tabs:
// the room's title in angle brackets, the room's colour and an orange mark
// while a member asks for attention, blinking with the mark in the rooms
// table. Every other tab has no title of its own, no colour and no mark, so
// a tab that leaves its room loses its decoration at the next pass.
#pragma once

#include <vk/coopplugin/IOpenedRooms.h>

#include <coop/ICooperativeClient.h>

#include "CountedQtObject.h"

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/NotifyRef.h>

#include <QObject>
#include <QTimer>

// Qt knows the manager by the name it has always had, outside the namespace.
class CCoopTabManager : public QObject, public qvl::IObject {
    Q_OBJECT
    COOP_IMPLEMENT_COUNTED_QT_OBJECT()
public:
    // Walks the tabs of the application of the plug-in object that made the
    // client every 200 ms, and once a link is added or removed, the links are
    // cleared, a member comes or goes or a room is renamed. The caller takes
    // the first reference.
    CCoopTabManager(coop::ICooperativeClient* client, coop::IOpenedRooms* links);
    ~CCoopTabManager() override;

    void UpdateTabNames();

private:
    void OnEvent(qvl::NotifyData& data);

    qvl::NotifyWeakRef<coop::ICooperativeClient> m_client;
    qvl::NotifyWeakRef<coop::IOpenedRooms> m_links;
    QTimer m_timer;
};

namespace coop {
using ::CCoopTabManager;
}  // namespace coop
