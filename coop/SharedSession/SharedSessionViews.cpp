// The plug-in object's part that keeps the rooms this station leads told how
// their tabs are made up, gives every view its cursor overlay and brings the
// cursors of the other members to it, and binds the view of the secondary
// display.
#include "SharedSession.h"

#include "CoopShared.h"
#include "CoopUtils.h"
#include "CooperativeOverlay.h"
#include "RoomTabLink.h"
#include "SlotList.h"
#include "panels/FormStyle.h"

#include <ViewUtils.h>
#include <qvl/Result.h>
#include <vk/client/ApplicationParts.h>

#include <QMainWindow>
#include <QString>

namespace coop {

// The file and line recorded are those of this body whoever calls it, so scope is what tells where
// a line came from.
void LogSessionLine(int level, const char* scope, const std::string& text)
{
    ::qvl::internal::LogStream<CSharedSession>("Main", level, std::string(scope), __FILE__, __LINE__).Stream() << text;
}

namespace {

// The first overlay of the view that answers I, when the view hands out its
// overlays.
template <class I>
qvl::Ref<I> FirstOverlayOf(qvl::IObject* view)
{
    // An empty result covers three cases alike: the view does not answer IDataView8, its overlays
    // cannot be read, or none of them answers I.
    qvl::Ref<vk::IDataView8> dataView = qvl::QueryRef<vk::IDataView8>(view);
    qvl::Ref<qvl::ICollection> overlays;
    if (!dataView || dataView->GetOverlays(overlays.OutParam()) < 0 || !overlays)
        return {};
    for (int i = 0; i < overlays->GetCount(); ++i)
        if (qvl::Ref<I> overlay = overlays->GetItemRef<I>(i))
            return overlay;
    return {};
}

// Calls visit with each tab of the area, its index, each of its views and
// the view's index; a tab or view that cannot be read, or a negative visit,
// ends the walk with that code.
template <class Visit>
int ForEachView(vk::IViewTabsArea* area, Visit visit)
{
    // A tab that reads as null without a failure is passed over. A visit that merely has nothing
    // to do for a view must return 0, or the views after it are never reached.
    for (int i = 0; i < area->GetTabsCount(); ++i) {
        qvl::Ref<vk::IViewTab> tab;
        QVL_FORWARD_FAILURE(area->GetTab(i, tab.OutParam()));
        for (int j = 0; tab && j < tab->GetViewsCount(); ++j) {
            qvl::Ref<qvl::IObject> view;
            QVL_FORWARD_FAILURE(tab->GetView(j, view.OutParam()));
            const int visited = visit(tab.Get(), i, view.Get(), j);
            if (visited < 0)
                return visited;
        }
    }
    return 0;
}

}  // namespace

// A view in which FirstOverlayOf finds a cooperative overlay is left alone, so calling this again
// does not stack a second one there.
int CSharedSession::UpdateOverlays()
{
    // An overlay draws and sends through the client: none without one.
    if (!m_client || !m_tabsArea)
        return 0;
    return ForEachView(m_tabsArea.Get(), [&](vk::IViewTab* tab, int i, qvl::IObject* view, int j) {
        qvl::Ref<vk::IDataView7> dataView = qvl::QueryRef<vk::IDataView7>(view);
        if (!qvl::QueryRef<vk::IDataView2>(view) || !dataView || FirstOverlayOf<ICooperativeOverlay>(view))
            return 0;
        // The overlay is given its view's index as text, the form a view's slot id has in
        // SlotsOfTab: the second view of a tab gets "1".
        qvl::Ref<CCooperativeOverlay> overlay(
            new CCooperativeOverlay(std::to_string(j), tab, m_links.Get(), m_client.Get()));
        // Set before the overlay joins the view, so that it does not appear at another size first.
        overlay->SetCursorSize(static_cast<unsigned>(m_mouseCursorsSize));
        dataView->AddOverlay(static_cast<vk::IOverlay*>(overlay.Get()), -200);
        LogSessionLine(qvl::LOG_DEBUG, "CSharedSession::UpdateOverlays",
                       "Registered cooperative overlay to tab " + std::to_string(i) + " view " + std::to_string(j));
        return 0;
    });
}

// Resizes overlays that already exist; those made later take the size in UpdateOverlays. Unlike
// FirstOverlayOf, this goes through a view's whole collection, so each overlay that answers
// ICooperativeOverlay1 is reached.
int CSharedSession::ApplyMouseCursorsSize()
{
    if (!m_tabsArea)
        return 0;
    return ForEachView(m_tabsArea.Get(), [&](vk::IViewTab*, int, qvl::IObject* view, int) {
        qvl::Ref<vk::IDataView8> dataView = qvl::QueryRef<vk::IDataView8>(view);
        qvl::Ref<qvl::ICollection> overlays;
        if (!dataView || dataView->GetOverlays(overlays.OutParam()) < 0 || !overlays)
            return 0;
        for (int k = 0; k < overlays->GetCount(); ++k)
            if (qvl::Ref<ICooperativeOverlay1> overlay = overlays->GetItemRef<ICooperativeOverlay1>(k))
                overlay->SetCursorSize(static_cast<unsigned>(m_mouseCursorsSize));
        return 0;
    });
}

// Goes from the room id to the link, its tab and the view, then has that view's overlay update. A
// move that no longer fits, because the link is gone or the view was removed, is dropped quietly.
void CSharedSession::OnMouseMoved(qvl::NotifyData& data)
{
    qvl::Ref<ICoopMouseMove> move = qvl::QueryRef<ICoopMouseMove>(data.argument);
    if (!m_client || !move)
        return;
    qvl::Ref<qvl::IString> roomId, slotId;
    move->GetRoomId(roomId.OutParam());
    move->GetSlotId(slotId.OutParam());
    qvl::Ref<IRoomTabLink> link;
    m_links->FindLinkByRoomId(TextOf(roomId.Get()).c_str(), link.OutParam());
    qvl::Ref<vk::IViewTab> tab;
    if (!link || link->GetStatus() != kLinkConnected || link->GetTab(tab.OutParam()) < 0 || !tab)
        return;
    // A layer's slot (such as 0_1) is no view index.
    bool isView = false;
    const int index = QString::fromStdString(TextOf(slotId.Get())).toInt(&isView, 10);
    if (!isView || index < 0 || index >= tab->GetViewsCount())
        return;
    qvl::Ref<qvl::IObject> view;
    if (tab->GetView(index, view.OutParam()) < 0 || !qvl::QueryRef<vk::IDataView8>(view.Get()))
        return;
    qvl::Ref<ICooperativeOverlay> overlay = FirstOverlayOf<ICooperativeOverlay>(view.Get());
    // The view is known to exist by now, so a missing overlay is asserted instead of passed over:
    // UpdateOverlays has to have served the view before cursors move in it.
    QVL_ASSERT_AND_RETURN_IF_NULL(overlay.Get());
    QVL_ASSERT_AND_RETURN_IF_FAILED(overlay->Update());
}

void CSharedSession::OnCursorsChangedInSlot(qvl::NotifyData& data)
{
    if (qvl::QueryRef<ICoopMouseMove>(data.argument))
        OnMouseMoved(data);
}

// Each check guards the next: the role is asked for only with a connected client and a room id. A
// role that cannot be read counts as not leading.
bool CSharedSession::LeadsRoomOf(IRoomTabLink* link)
{
    const std::string roomId = RoomIdOf(link);
    qvl::Ref<IUserInRoom> me;
    return m_client && m_client->IsConnected() && !roomId.empty() &&
           m_client->GetThisUserInRoom(roomId.c_str(), me.OutParam()) >= 0 && me && me->GetRole() == ROLE_MASTER;
}

// Returns 0 also when there was nothing to tell, as for a view in no tab of the area. A failure
// code means the list was due but could not be made up or sent.
int CSharedSession::RefreshRoomSlotsForView(qvl::IObject* view)
{
    qvl::Ref<vk::IDataView2> dataView = qvl::QueryRef<vk::IDataView2>(view);
    if (!m_tabsArea || !dataView)
        return 0;
    qvl::Ref<vk::IViewTab> tab = ViewUtils::FindViewTabOfDataView(m_tabsArea.Get(), dataView.Get());
    if (!tab || ViewUtils::GetDataViewIndex(tab.Get(), view) < 0)
        return 0;
    qvl::Ref<IRoomTabLink> link;
    m_links->FindLinkByObject(tab.Get(), link.OutParam());
    // Only the master's station ever tells a room its slots.
    if (!link || !LeadsRoomOf(link.Get()))
        return 0;
    QVL_FORWARD_FAILURE(ChangeAllSlotsInRoom(link.Get()));
    return 0;
}

// Sends only where the tab differs from the list kept in m_sentSlots, or none is kept. File paths
// count too: if layer "0_1" moves from group "a" to "b", the ids stay the same and the list still
// goes out.
void CSharedSession::RefreshRoomSlotsOfChangedTabs()
{
    for (const qvl::Ref<IRoomTabLink>& link : m_links->Links()) {
        if (!LeadsRoomOf(link.Get()))
            continue;
        qvl::Ref<vk::IViewTab> tab;
        link->GetTab(tab.OutParam());
        auto sent = m_sentSlots.find(RoomIdOf(link.Get()));
        std::vector<SlotEntry> now;
        // SlotsOfTab has to run first, as it fills now for the comparison. If it fails,
        // ChangeAllSlotsInRoom reads the tab again, this time logging the layers left out.
        if (tab && (SlotsOfTab(tab.Get(), &now) < 0 || sent == m_sentSlots.end() || sent->second != now))
            ChangeAllSlotsInRoom(link.Get());
    }
}

// Sends the whole list, not a difference. The list is kept in m_sentSlots only after a successful
// send, so later comparisons are made with what the room was last told.
int CSharedSession::ChangeAllSlotsInRoom(IRoomTabLink* link)
{
    QVL_RETURN_EPOINTER_IF_NULL(link);
    const std::string roomId = RoomIdOf(link);
    qvl::Ref<vk::IViewTab> tab;
    link->GetTab(tab.OutParam());
    // A list that cannot be made up is not sent.
    std::vector<SlotEntry> entries;
    QVL_FORWARD_FAILURE(SlotsOfTab(tab.Get(), &entries, [](const char* text) {
        LogSessionLine(qvl::LOG_WARN, "CSharedSession::ChangeAllSlotsInRoom", text);
    }));
    qvl::Ref<qvl::IVariantFactory> variants = Import<qvl::IVariantFactory>("VariantFactory");
    if (m_client && SendSlotList(m_client.Get(), roomId, entries, variants.Get()) >= 0) {
        m_sentSlots[roomId] = std::move(entries);
        return 0;
    }
    // With the entry gone, the next RefreshRoomSlotsOfChangedTabs sends again even if the tab has
    // not changed. A missing client ends here as well.
    m_sentSlots.erase(roomId);
    ConnectionFailed();
    return -1;
}

// Can be called repeatedly: while the same display is imported, its connections are left as they
// are, and a display that turns up later is bound by the next call.
void CSharedSession::BindSecondaryDisplay()
{
    qvl::Ref<vk::ISecondaryDisplay> display = Import<vk::ISecondaryDisplay>("SecondaryDisplay");
    if (!display || display.Get() == m_secondaryDisplay.Get())
        return;
    m_secondaryDisplay = display.Get();
    m_secondaryDisplay.Connect(&vk::ISecondaryDisplay::DisplayStarted, this,
                               &CSharedSession::OnSecondaryDisplayStarted);
    m_secondaryDisplay.Connect(&vk::ISecondaryDisplay::DisplayStopped, this,
                               &CSharedSession::OnSecondaryDisplayStopped);
}

void CSharedSession::OnSecondaryDisplayStarted(qvl::NotifyData&)
{
    // Lets go of a view from an earlier start, in case no stop came between.
    UnbindSecondaryView();
    qvl::Ref<vk::ISecondaryDisplay> display = m_secondaryDisplay.Lock();
    if (!display)
        return;
    qvl::Ref<qvl::IObject> shown;
    if (display->GetDataView(shown.OutParam()) < 0)
        shown.Reset();
    qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(shown.Get());
    QVL_ASSERT_AND_RETURN_IF_NULL(view.Get());
    m_secondaryView = view.Get();
    // All three events lead to RebindSecondaryViewLayers, which is also called below for the
    // layers already present.
    for (auto event : {&vk::IDataView2::LayerAdded, &vk::IDataView2::LayerDeleted, &vk::IDataView2::LayerMoved})
        m_secondaryView.Connect(event, this, &CSharedSession::OnSecondaryViewLayersChanged);
    // Its changes go the way of those of the tabs' views: without a slot they
    // are committed as outside any room.
    if (qvl::Ref<ICooperable> cooperable = qvl::QueryRef<ICooperable>(view.Get())) {
        std::lock_guard<std::recursive_mutex> hold(m_stateLock);
        m_secondaryViewCooperable = cooperable.Get();
        m_secondaryViewCooperable.Connect(&ICooperable::StateChanged, this, &CSharedSession::OnViewStateChanged);
    }
    QVL_ASSERT_AND_RETURN_IF_FAILED(RebindSecondaryViewLayers());
}

void CSharedSession::OnSecondaryDisplayStopped(qvl::NotifyData&) { UnbindSecondaryView(); }

void CSharedSession::OnSecondaryViewLayersChanged(qvl::NotifyData&)
{
    QVL_ASSERT_AND_RETURN_IF_FAILED(RebindSecondaryViewLayers());
}

void CSharedSession::UnbindSecondaryView()
{
    // The order of these two declarations matters: locals are destroyed in reverse, so the lock is
    // released before the listeners swapped into dropped are destroyed.
    std::vector<qvl::NotifyRef<ICooperable>> dropped;
    std::lock_guard<std::recursive_mutex> hold(m_stateLock);
    m_secondaryViewCooperable = nullptr;
    m_secondaryView = nullptr;
    dropped.swap(m_secondaryLayerListeners);
}

}  // namespace coop
