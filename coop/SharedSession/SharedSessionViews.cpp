// The plug-in object's part that keeps the rooms this station leads told how
// their tabs are made up, and that binds the view of the secondary display.
#include "SharedSession.h"

#include "CoopShared.h"
#include "CoopUtils.h"
#include "RoomTabLink.h"
#include "SlotList.h"
#include "panels/FormStyle.h"

#include <ViewUtils.h>
#include <qvl/Result.h>
#include <vk/client/ApplicationParts.h>

#include <QMainWindow>

namespace coop {

void LogSessionLine(int level, const char* scope, const std::string& text)
{
    ::qvl::internal::LogStream<CSharedSession>("Main", level, std::string(scope), __FILE__, __LINE__).Stream() << text;
}

bool CSharedSession::LeadsRoomOf(IRoomTabLink* link)
{
    const std::string roomId = RoomIdOf(link);
    qvl::Ref<IUserInRoom> me;
    return m_client && m_client->IsConnected() && !roomId.empty() &&
           m_client->GetThisUserInRoom(roomId.c_str(), me.OutParam()) >= 0 && me && me->GetRole() == ROLE_MASTER;
}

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

void CSharedSession::RefreshRoomSlotsOfChangedTabs()
{
    for (const qvl::Ref<IRoomTabLink>& link : m_links->Links()) {
        if (!LeadsRoomOf(link.Get()))
            continue;
        qvl::Ref<vk::IViewTab> tab;
        link->GetTab(tab.OutParam());
        auto sent = m_sentSlots.find(RoomIdOf(link.Get()));
        if (tab && (sent == m_sentSlots.end() || sent->second != SlotsOfTab(tab.Get())))
            ChangeAllSlotsInRoom(link.Get());
    }
}

int CSharedSession::ChangeAllSlotsInRoom(IRoomTabLink* link)
{
    QVL_RETURN_EPOINTER_IF_NULL(link);
    const std::string roomId = RoomIdOf(link);
    qvl::Ref<vk::IViewTab> tab;
    link->GetTab(tab.OutParam());
    std::vector<SlotEntry> entries = SlotsOfTab(tab.Get(), [](const char* text) {
        LogSessionLine(qvl::LOG_WARN, "CSharedSession::ChangeAllSlotsInRoom", text);
    });
    qvl::Ref<qvl::IVariantFactory> variants = Import<qvl::IVariantFactory>("VariantFactory");
    if (m_client && SendSlotList(m_client.Get(), roomId, entries, variants.Get()) >= 0) {
        m_sentSlots[roomId] = std::move(entries);
        return 0;
    }
    m_sentSlots.erase(roomId);
    ShowMessageBox(vk::MainWindowOf(Import<vk::IApplication>("Application").Get()), tr("Error"),
                   tr("Connection failed. Please, try again later"));
    return -1;
}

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
    for (auto event : {&vk::IDataView2::LayerAdded, &vk::IDataView2::LayerDeleted, &vk::IDataView2::LayerMoved})
        m_secondaryView.Connect(event, this, &CSharedSession::OnSecondaryViewLayersChanged);
    QVL_ASSERT_AND_RETURN_IF_FAILED(RebindSecondaryViewLayers());
}

void CSharedSession::OnSecondaryDisplayStopped(qvl::NotifyData&) { UnbindSecondaryView(); }

void CSharedSession::OnSecondaryViewLayersChanged(qvl::NotifyData&)
{
    QVL_ASSERT_AND_RETURN_IF_FAILED(RebindSecondaryViewLayers());
}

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
