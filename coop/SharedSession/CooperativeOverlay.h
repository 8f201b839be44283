// The overlay of every data view of a linked tab: it draws the cursors of the
// room's other members over the view, each a square in the member's colour
// with the name beside it, and sends this user's own pointer to the room at
// most every 100 ms. Cursor positions are canvas coordinates, so that each
// station draws them in its own view whatever its zoom or panning.
#pragma once

#include <vk/coopplugin/IOpenedRooms.h>

#include <coop/ICooperativeClient.h>

#include <qvl/ObjectImpl.h>
#include <vk/client/IOverlay.h>

#include <QObject>
#include <QTimer>

#include <mutex>
#include <optional>

namespace coop {

struct ICooperativeOverlay : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.coopplugin.ICooperativeOverlay/1.0")
    // Raises "Updated", so that the view redraws.
    virtual int Update() = 0;

protected:
    ~ICooperativeOverlay() = default;
};

struct ICooperativeOverlay1 : ICooperativeOverlay {
    QVL_INTERFACE_ID("com.velquor.vk.coopplugin.ICooperativeOverlay/1.1")
    // Side of a drawn cursor in screen pixels; "Updated" only on a change.
    virtual int SetCursorSize(unsigned size) = 0;

protected:
    ~ICooperativeOverlay1() = default;
};

// Qt's cast by name knows the overlay's faces by their own names.
using vk::IOverlay;

class CCooperativeOverlay : public QObject, public ICooperativeOverlay1, public IOverlay, public qvl::ObjectImpl {
    Q_OBJECT
public:
    // slotId: the view's index in its tab, in decimal; tab: the view's tab.
    CCooperativeOverlay(std::string slotId, qvl::IObject* tab, IOpenedRooms* links, ICooperativeClient* client);
    ~CCooperativeOverlay() override;

    QVL_IMPLEMENT_OBJECT(CCooperativeOverlay)
    QVL_IMPLEMENT_EVENT(vk::IOverlay, Updated, "Updated")
    int QueryInterface(const char* id, void** out) override;

    int Update() override;
    int SetCursorSize(unsigned size) override;

    int Draw(stereoout::IBasic2DRenderer* renderer, vk::IContext* context) override;
    int OnMouseEvent(vk::IMouseEvent* event, vk::IContext* context) override;
    int OnMouseWheel(int, int, vk::IContext*) override { return -2; }

    unsigned MouseCursorsSize() const { return m_cursorSize; }
    // Sends the latest pointer position, as the timer does.
    int SendCursor();

private slots:
    void onMouseSendTimer();

private:
    // The room of the view's tab, when the tab follows one and the client
    // is connected.
    qvl::Ref<IRoomTabLink> ConnectedLink(qvl::Ref<ICooperativeClient>* client) const;
    void RaiseUpdated();
    // Sends this user's pointer to the room of the view's tab; 0 when there
    // is nothing to send it to.
    int SendPosition(float x, float y);
    int DrawCursors(ICooperativeClient* client, const std::string& roomId, stereoout::IBasic2DRenderer* renderer,
                    vk::IContext* context);

    std::string m_slotId;
    // Held weakly: the tab holds its views, which hold their overlays.
    qvl::WeakRef<qvl::IObject> m_tab;
    qvl::WeakRef<IOpenedRooms> m_links;
    qvl::WeakRef<ICooperativeClient> m_client;
    unsigned m_cursorSize = 4;
    QTimer m_sendTimer;
    std::mutex m_positionLock;
    std::optional<std::pair<float, float>> m_latestPosition;
};

}  // namespace coop
