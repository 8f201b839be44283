/*
 * Keeps the look of the application's tabs in step with the rooms they follow, by one pass that
 * rewrites each data-view tab from current state. A 200 ms timer and the change events of the
 * links and the client all lead to that same pass, which keeps no memory of earlier ones. It takes
 * strong references from the weakly held client and links, locks the links for reading, and asks
 * for each tab's link. A connected link gives the room's title, colour and mark; a tab without one
 * is reset.
 */
#include "CoopTabManager.h"

#include "CoopShared.h"
#include "CoopUtils.h"
#include "RoomTabLink.h"
#include "SharedSession.h"
#include "panels/NotifUserData.h"

#include <qvl/Result.h>
#include <qvl/helpers/Logger.h>
#include <qvl/interfaces/IUserDataContainer.h>
#include <vk/IViewTab.h>
#include <vk/client/ApplicationParts.h>
#include <vk/client/IApplication.h>
#include <vk/client/IDataView.h>

namespace coop {

namespace {

// The owner of the pass's timing line: the plug-in's logger, under the tab
// manager's name.
struct CTimerOwner {
    static const char* ClassID() { return CSharedSession::ClassID(); }
    static const char* TypeName() { return "CCoopTabManager"; }
    template <class I>
    static qvl::Ref<I> GetImport(const char* property)
    {
        return CSharedSession::GetImport<I>(property);
    }
};

// The tab's mark: 1 while the blink state of the room's pending notification
// is shown, 2 while it is not, 0 without a notification or a blink state.
int MarkOf(IRoom* room)
{
    // Read afresh at each pass, so a flip of the blink state moves the mark between 1 and 2 within
    // about one timer period. A failed lookup or a value of another type ends in 0, the same as no
    // notification.
    qvl::Ref<IUserToRoomNotification> pending;
    room->GetPendingNotification(pending.OutParam());
    qvl::Ref<qvl::IUserDataContainer> data = qvl::QueryRef<qvl::IUserDataContainer>(pending.Get());
    qvl::Ref<qvl::IObject> value;
    if (!data || data->GetUserData(kNotificationTimeKey, value.OutParam()) < 0)
        return 0;
    qvl::Ref<INotifUserData> blink = qvl::QueryRef<INotifUserData>(value.Get());
    if (!blink)
        return 0;
    return blink->IsShown() ? 1 : 2;
}

}  // namespace

}  // namespace coop

using namespace coop;

// No pass runs here: the first comes with an event or when the timer first fires. Both sources are
// held weakly, so the manager does not keep the client or the links alive.
CCoopTabManager::CCoopTabManager(ICooperativeClient* client, IOpenedRooms* links) : m_client(client), m_links(links)
{
    // A connection that fails says so itself; the timer still runs.
    for (auto event : {&IOpenedRooms::LinkAdded, &IOpenedRooms::LinkRemoved, &IOpenedRooms::Cleared})
        m_links.Connect(event, this, &CCoopTabManager::OnEvent, qvl::DELIVERY_OWNER_THREAD);
    for (auto event : {&ICooperativeClient::RoomUserPresenceChanged, &ICooperativeClient::RoomTitleChanged})
        m_client.Connect(event, this, &CCoopTabManager::OnEvent, qvl::DELIVERY_OWNER_THREAD);
    // The blink state has no event connected here, so only this period bounds how late a flip
    // reaches the tab.
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &CCoopTabManager::UpdateTabNames);
    m_timer.start();
}

// Timer and connections go before the members are destroyed, so neither starts another pass on a
// half-destroyed manager.
CCoopTabManager::~CCoopTabManager()
{
    m_timer.stop();
    m_links.ReleaseConnections();
    m_client.ReleaseConnections();
}

// The event's data is not looked at: whichever change came, the whole walk is repeated.
void CCoopTabManager::OnEvent(qvl::NotifyData&) { UpdateTabNames(); }

void CCoopTabManager::UpdateTabNames()
{
    ::qvl::internal::HPFTimer<CTimerOwner> timer("CCoopTabManager::UpdateTabNames");
    // The strong references last for the whole pass. If either object is already gone, the tabs
    // keep the look of the last pass.
    const qvl::Ref<ICooperativeClient> client = m_client.Lock();
    const qvl::Ref<IOpenedRooms> links = m_links.Lock();
    if (!client || !links)
        return;
    // One consistent set of links for the whole walk.
    links->LockForRead();
    // Releases the read lock on every way out, including the returns hidden in the check macros
    // below. It is declared after the strong reference to the links, so it is destroyed first and
    // its plain pointer is still valid then.
    struct Unlock {
        IOpenedRooms* links;
        ~Unlock() { links->Unlock(); }
    } unlock{links.Get()};
    // Without the application's tabs there is nothing to decorate.
    const qvl::Ref<vk::IViewTabsArea> area = vk::TabsAreaOf<vk::IViewTabsArea>(
        CSharedSession::OfClient(client.Get())->Import<vk::IApplication2>("Application").Get());
    if (!area)
        return;
    for (int index = 0; index < area->GetTabsCount(); ++index) {
        qvl::Ref<vk::IViewTab> tab;
        // The check lines give the line numbers by which they have always
        // been known.
        QVL_ASSERT_AND_RETURN_IF_FAILED_AT(area->GetTab(index, tab.OutParam()), __FILE__, 72);
        qvl::Ref<vk::IViewTab11> decorated = qvl::QueryRef<vk::IViewTab11>(tab.Get());
        if (!decorated)
            continue;
        qvl::Ref<qvl::IObject> mainView;
        decorated->GetMainView(mainView.OutParam());
        // A tab whose main view is not a data view is left alone altogether: it is not even reset.
        if (!qvl::QueryRef<vk::IDataView2>(mainView.Get()))
            continue;
        qvl::Ref<IRoomTabLink> link;
        links->FindLinkByObject(tab.Get(), link.OutParam());
        // A link in any other state counts as none, so its tab takes the reset at the end of the
        // loop.
        if (link && link->GetStatus() == kLinkConnected) {
            const char* roomId = link->GetRoomId();
            // This check and the two below leave the method, not just this tab: the tabs after it
            // keep their present look until a later pass gets past this point.
            QVL_ASSERT_AND_RETURN_IF_NULL_AT(roomId, __FILE__, 92);
            qvl::Ref<IRoomList> rooms;
            // Folds a failed call and a null list into one null check.
            QVL_ASSERT_AND_RETURN_IF_NULL_AT(client->GetRoomList(rooms.OutParam()) >= 0 ? rooms.Get() : nullptr,
                                             __FILE__, 95);
            qvl::Ref<IRoom> room;
            rooms->FindById(roomId, room.OutParam());
            QVL_ASSERT_AND_RETURN_IF_NULL_AT(room.Get(), __FILE__, 97);
            qvl::Ref<qvl::IString> title;
            room->GetTitle(title.OutParam());
            decorated->SetTitle(("<" + TextOf(title.Get()) + ">").c_str());
            const RGBColor color = room->GetColor();
            // Scales components from 255 to 1: a red of 51 is passed as 0.2. The divisor is a
            // double, so nothing is cut to whole numbers.
            decorated->SetColor(color.red / 255.0, color.green / 255.0, color.blue / 255.0);
            decorated->SetIconType(MarkOf(room.Get()));
            continue;
        }
        // Applied at every pass to tabs without a connected room, whether or not they were
        // decorated before, because no record of decorated tabs is kept.
        decorated->SetTitle("");
        decorated->SetColor(-2.0, -2.0, -2.0);
        decorated->SetIconType(0);
    }
}
