/*
 * Puts a cooperative overlay on the data views of a tab and brings received cursor records to
 * them. The slot text ties the two halves together: AttachOverlays names an overlay by its view's
 * index, and Route turns a record's slot id back into that index. A record goes from the client's
 * event through OnCursorEvent, is posted to the owner thread and reaches Route, which finds link,
 * tab, view and overlay in turn. A view must have its overlay before Route can deliver to it.
 */
#include "CursorRouter.h"

#include "CoopShared.h"
#include "CooperativeOverlay.h"
#include "OwnerThread.h"
#include "RoomTabLink.h"
#include "SharedSession.h"

#include <vk/IViewTab.h>
#include <vk/client/IDataView.h>

#include <functional>
#include <QString>

namespace coop {

namespace {

// The overlays of a view that answer I.
template <class I>
std::vector<qvl::Ref<I>> OverlaysOf(qvl::IObject* view)
{
    std::vector<qvl::Ref<I>> found;
    qvl::Ref<vk::IDataView8> dataView = qvl::QueryRef<vk::IDataView8>(view);
    qvl::Ref<qvl::ICollection> overlays;
    // A view that is no IDataView8 and a failed GetOverlays both yield an empty list, which
    // callers cannot tell from a view without overlays.
    if (!dataView || dataView->GetOverlays(overlays.OutParam()) < 0 || !overlays)
        return found;
    for (int i = 0; i < overlays->GetCount(); ++i)
        if (qvl::Ref<I> overlay = overlays->GetItemRef<I>(i))
            found.push_back(overlay);
    return found;
}

// Calls visit with each view of the tab and its index; stops at the first
// negative result and returns it.
int ForEachView(qvl::IObject* tab, const std::function<int(qvl::IObject*, int)>& visit)
{
    qvl::Ref<vk::IViewTab> viewTab = qvl::QueryRef<vk::IViewTab>(tab);
    if (!viewTab)
        return -4;
    for (int index = 0; index < viewTab->GetViewsCount(); ++index) {
        qvl::Ref<qvl::IObject> view;
        QVL_FORWARD_FAILURE(viewTab->GetView(index, view.OutParam()));
        const int visited = visit(view.Get(), index);
        if (visited < 0)
            return visited;
    }
    return 0;
}

}  // namespace

CCursorRouter::CCursorRouter(ICooperativeClient* client, IOpenedRooms* links)
    : m_client(client), m_links(links), m_clientEvents(client)
{
    // Without a client nothing is connected, but Route can still be called directly.
    if (!m_client)
        return;
    m_clientEvents.Connect(&ICooperativeClient::MouseMoved, this, &CCursorRouter::OnCursorEvent);
    m_clientEvents.Connect(&ICooperativeClient::CursorsChangedInSlot, this, &CCursorRouter::OnCursorEvent);
}

// Connections go first, so that no event is delivered to a router whose members are being
// destroyed.
CCursorRouter::~CCursorRouter() { m_clientEvents.ReleaseConnections(); }

int CCursorRouter::AttachOverlays(qvl::IObject* tab, int tabIndex)
{
    return ForEachView(tab, [&](qvl::IObject* view, int index) {
        qvl::Ref<vk::IDataView8> dataView = qvl::QueryRef<vk::IDataView8>(view);
        // Returning 0 skips the view and lets the walk go on; the test for an existing overlay
        // keeps a second call for the same tab from adding another.
        if (!dataView || !OverlaysOf<ICooperativeOverlay>(view).empty())
            return 0;
        qvl::Ref<CCooperativeOverlay> overlay(
            new CCooperativeOverlay(std::to_string(index), tab, m_links.Get(), m_client.Get()));
        overlay->SetMouseCursorsSize(m_cursorSize);
        const int added = dataView->AddOverlay(static_cast<vk::IOverlay*>(overlay.Get()), -200);
        if (added >= 0)
            LogSessionLine(
                qvl::LOG_DEBUG, "CSharedSession::UpdateOverlays",
                "Registered cooperative overlay to tab " + std::to_string(tabIndex) + " view " + std::to_string(index));
        // A negative code stops the walk here, while the views before this one keep their new
        // overlays.
        return added;
    });
}

int CCursorRouter::ApplyMouseCursorsSize(qvl::IObject* tab)
{
    return ForEachView(tab, [&](qvl::IObject* view, int) {
        for (const auto& overlay : OverlaysOf<ICooperativeOverlay1>(view))
            overlay->SetMouseCursorsSize(m_cursorSize);
        return 0;
    });
}

void CCursorRouter::OnCursorEvent(qvl::NotifyData& data)
{
    qvl::Ref<ICoopMouseMove> move = qvl::QueryRef<ICoopMouseMove>(data.argument);
    if (!move)
        return;
    // The captured reference keeps the record alive until the posted call runs.
    RunOnOwnerThread(this, [move](CCursorRouter* self) { self->Route(move.Get()); });
}

int CCursorRouter::Route(ICoopMouseMove* move)
{
    if (move == nullptr)
        return -4;
    qvl::Ref<qvl::IString> roomId, slotId;
    move->GetRoomId(roomId.OutParam());
    move->GetSlotId(slotId.OutParam());
    qvl::Ref<IRoomTabLink> link;
    if (m_links)
        m_links->FindLinkByRoomId(TextOf(roomId.Get()).c_str(), link.OutParam());
    if (!link || link->GetStatus() != kLinkConnected)
        return 1;
    // A layer's slot (such as 0_1) is no view index.
    bool isView = false;
    // The whole text must be a decimal number: "0_1" leaves isView false, while "1" in a tab of
    // two views passes the range test below and "2" fails it.
    const int index = QString::fromStdString(TextOf(slotId.Get())).toInt(&isView, 10);
    qvl::Ref<vk::IViewTab> tab;
    link->GetTab(tab.OutParam());
    if (!isView || !tab || index < 0 || index >= tab->GetViewsCount())
        return 1;
    qvl::Ref<qvl::IObject> view;
    if (tab->GetView(index, view.OutParam()) < 0)
        return 1;
    const std::vector<qvl::Ref<ICooperativeOverlay>> overlays = OverlaysOf<ICooperativeOverlay>(view.Get());
    if (overlays.empty()) {
        QVL_CHECK_LINE_("QVL_ASSERT_AND_RETURN_IF_NULL", __FILE__, __LINE__);
        return -1;
    }
    // Only the first overlay gets the record; AttachOverlays adds none to a view that already has
    // one.
    const int updated = overlays.front()->UpdateRemoteCursor(move);
    if (updated < 0) {
        QVL_CHECK_LINE_("QVL_ASSERT_AND_RETURN_IF_FAILED", __FILE__, __LINE__);
        return updated;
    }
    emit routed(QString::fromStdString(TextOf(roomId.Get())), QString::fromStdString(TextOf(slotId.Get())));
    return updated;
}

}  // namespace coop
