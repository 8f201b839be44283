// The plug-in object's part that keeps the rooms this station leads told how
// their tabs are made up, and that binds the view of the secondary display.
#include "SharedSession.h"

#include "CoopShared.h"
#include "CoopUtils.h"
#include "RoomTabLink.h"
#include "SlotList.h"
#include "panels/FormStyle.h"

#include <vk/client/ApplicationParts.h>

#include <QMainWindow>

namespace coop {

void LogSessionLine(int level, const char* scope, const std::string& text)
{
    ::qvl::internal::LogStream<CSharedSession>("Main", level, std::string(scope), __FILE__, __LINE__).Stream() << text;
}

void CSharedSession::RefreshRoomSlots()
{
    if (!m_client || !m_client->IsConnected())
        return;
    for (const qvl::Ref<IRoomTabLink>& link : m_links->Links())
        RefreshRoomSlotsOf(link.Get(), false);
}

bool CSharedSession::RefreshRoomSlotsOf(IRoomTabLink* link, bool always)
{
    if (!m_client || !m_client->IsConnected() || link == nullptr)
        return true;
    const std::string roomId = RoomIdOf(link);
    qvl::Ref<vk::IViewTab> tab;
    link->GetTab(tab.OutParam());
    int role = ROLE_NONE;
    // Only the master's station ever tells a room its slots.
    if (!tab || roomId.empty() || link->GetStatus() != kLinkConnected || GetRoleOf(tab.Get(), &role) < 0 ||
        role != ROLE_MASTER)
        return true;
    std::vector<SlotEntry> entries = SlotsOfTab(tab.Get(), [](const char* text) {
        LogSessionLine(qvl::LOG_WARN, "CSharedSession::ChangeAllSlotsInRoom", text);
    });
    // Sent already, and the room has not heard otherwise since (another
    // master may have led it meanwhile); the room's record may lag
    // behind what was sent last.
    qvl::Ref<ICoopEntitySlotList> slotList = RoomSlotsById(m_client.Get(), roomId);
    auto sent = m_sentSlots.find(roomId);
    if (!always && sent != m_sentSlots.end() && sent->second == entries && slotList &&
        SameSlots(slotList.Get(), entries))
        return true;
    qvl::Ref<qvl::IVariantFactory> variants = GetImport<qvl::IVariantFactory>("VariantFactory");
    if (SendSlotList(m_client.Get(), roomId, entries, variants.Get()) >= 0) {
        m_sentSlots[roomId] = std::move(entries);
        return true;
    }
    // A list that could not be sent is sent again at the next change.
    m_sentSlots.erase(roomId);
    ShowMessageBox(vk::MainWindowOf(GetImport<vk::IApplication>("Application").Get()), tr("Error"),
                   tr("Connection failed. Please, try again later"));
    return false;
}

void CSharedSession::BindSecondaryDisplay()
{
    qvl::Ref<vk::ISecondaryDisplay> display = GetImport<vk::ISecondaryDisplay>("SecondaryDisplay");
    if (!display || display.Get() == m_secondaryDisplay.Get())
        return;
    m_secondaryDisplay = display.Get();
    m_secondaryDisplay.Connect(&vk::ISecondaryDisplay::DisplayStarted, this,
                               &CSharedSession::OnSecondaryDisplayStarted);
    m_secondaryDisplay.Connect(&vk::ISecondaryDisplay::DisplayStopped, this,
                               &CSharedSession::OnSecondaryDisplayStopped);
    // A display that already shows a view when the plug-in starts.
    qvl::NotifyData none{nullptr, nullptr, nullptr, nullptr, 0};
    OnSecondaryDisplayStarted(none);
}

void CSharedSession::OnSecondaryDisplayStarted(qvl::NotifyData&)
{
    UnbindSecondaryView();
    qvl::Ref<vk::ISecondaryDisplay> display = m_secondaryDisplay.Lock();
    qvl::Ref<qvl::IObject> shown;
    if (!display || display->GetDataView(shown.OutParam()) < 0)
        return;
    qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(shown.Get());
    if (!view)
        return;
    m_secondaryView = view.Get();
    for (auto event : {&vk::IDataView2::LayerAdded, &vk::IDataView2::LayerDeleted, &vk::IDataView2::LayerMoved})
        m_secondaryView.Connect(event, this, &CSharedSession::OnSecondaryViewLayersChanged);
    RebindSecondaryViewLayers();
}

void CSharedSession::OnSecondaryDisplayStopped(qvl::NotifyData&) { UnbindSecondaryView(); }

void CSharedSession::OnSecondaryViewLayersChanged(qvl::NotifyData&) { RebindSecondaryViewLayers(); }

int CSharedSession::RebindSecondaryViewLayers()
{
    qvl::Ref<vk::IDataView2> view = m_secondaryView.Lock();
    if (m_stateRouter)
        m_stateRouter->WatchSecondary(view.Get());
    return 0;
}

void CSharedSession::UnbindSecondaryView()
{
    m_secondaryView = nullptr;
    if (m_stateRouter)
        m_stateRouter->WatchSecondary(nullptr);
}

}  // namespace coop
