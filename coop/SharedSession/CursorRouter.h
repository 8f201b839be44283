// Gives every view of a tab its cooperative overlay and routes the cursor
// records that the client receives to the overlay of the view they name.
// The client raises them on its network thread; they are handed to the
// router's own (GUI) thread before any tab, view or overlay is touched.
#pragma once

#include <vk/coopplugin/IOpenedRooms.h>

#include <coop/ICooperativeClient.h>

#include <qvl/helpers/NotifyRef.h>

#include <QObject>

namespace coop {

class CCursorRouter : public QObject {
    Q_OBJECT
public:
    CCursorRouter(ICooperativeClient* client, IOpenedRooms* links);
    ~CCursorRouter() override;

    // Adds an overlay to each view of the tab that has none yet, with the
    // view's index as its slot; the views keep the overlays. Each overlay
    // made is logged under the tab's index. A view that cannot be read ends
    // the walk with its code.
    int AttachOverlays(qvl::IObject* tab, int tabIndex = 0);
    // Every overlay of every view of the tab draws cursors of this size.
    int ApplyMouseCursorsSize(qvl::IObject* tab);
    void SetMouseCursorsSize(unsigned size) { m_cursorSize = size; }
    unsigned MouseCursorsSize() const { return m_cursorSize; }

    // Routes one record on the calling (GUI) thread; 0 when an overlay took
    // it, 1 when it names no view of a connected room's tab, negative when
    // the view has no overlay or its overlay refused the record.
    int Route(ICoopMouseMove* move);

signals:
    void routed(const QString& roomId, const QString& slotId);

private:
    void OnCursorEvent(qvl::NotifyData& data);

    qvl::Ref<ICooperativeClient> m_client;
    qvl::Ref<IOpenedRooms> m_links;
    qvl::NotifyRef<ICooperativeClient> m_clientEvents;
    unsigned m_cursorSize = 4;
};

}  // namespace coop
