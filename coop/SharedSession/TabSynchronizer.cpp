#include "TabSynchronizer.h"

#include "CoopShared.h"
#include "CoopUtils.h"
#include "FileLinkData.h"

#include <qvl/Result.h>

#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>

namespace coop {

namespace {

constexpr int kMostLayoutViews = 4;

// True when a slot names the view of that index or one of its layers.
bool SlotsNameView(const std::vector<std::string>& slotIds, int viewIndex)
{
    return std::any_of(slotIds.begin(), slotIds.end(), [viewIndex](const std::string& id) {
        int view = -1, layer = -1;
        return id == IntToString(viewIndex) ||
               (ParseLayerSlotId(QString::fromStdString(id), &view, &layer) && view == viewIndex);
    });
}

}  // namespace

QString MissingFilesMessage(const std::vector<QString>& names)
{
    const size_t count = names.size();
    QString message =
        QString::number(count) + " file" + (count >= 2 ? "s" : "") + " not found in local storage folders: ";
    const size_t listed = std::min<size_t>(count, 10);
    for (size_t index = 0; index < listed; ++index) {
        if (index > 0)
            message += ", ";
        message += "'" + names[index] + "'";
    }
    message += count > 10 ? ", ..." : ".";
    return message + " Please, add folders that contain all these files.";
}

unsigned HighestViewIndex(const std::vector<std::string>& slotIds)
{
    unsigned highest = 0;
    for (const std::string& id : slotIds) {
        bool isNumber = false;
        const unsigned index = QString::fromStdString(id).toUInt(&isNumber, 10);
        if (isNumber)
            highest = std::max(highest, index);
    }
    return highest;
}

int ViewsNeededFor(unsigned highestViewIndex)
{
    // The tabs of this shell lay out four views at most.
    return highestViewIndex <= 3 ? static_cast<int>(highestViewIndex) + 1 : kMostLayoutViews;
}

int LayOutViews(vk::IViewTab* tab, int viewsNeeded)
{
    QVL_CHECK_PRECOND(tab != nullptr);
    if (tab->GetViewsCount() >= viewsNeeded)
        return 0;
    qvl::Ref<vk::IViewTab3> layout = qvl::QueryRef<vk::IViewTab3>(tab);
    QVL_RETURN_FAIL_IF_NULL(layout.Get());
    int layoutType = 0;
    QVL_FORWARD_FAILURE(layout->GetViewLayoutType(&layoutType));
    for (int type = std::max(layoutType + 1, 2); type <= kMostLayoutViews && tab->GetViewsCount() < viewsNeeded; ++type)
        QVL_FORWARD_FAILURE(layout->SetViewLayoutType(type));
    return 0;
}

std::vector<std::string> SlotIdsOf(ICoopEntitySlotList* slotList)
{
    std::vector<std::string> ids;
    if (slotList == nullptr)
        return ids;
    for (unsigned index = 0; index < slotList->GetCount(); ++index) {
        qvl::Ref<ICoopEntitySlot> slot;
        qvl::Ref<qvl::IString> id;
        if (slotList->GetAt(index, slot.OutParam()) >= 0 && slot) {
            slot->GetSlotId(id.OutParam());
            ids.push_back(TextOf(id.Get()));
        }
    }
    return ids;
}

namespace {

// The data items of the view's layer slotList, in the order of the slot list.
int DataOfViewSlots(ICoopDataServer* server, ICoopEntitySlotList* slotList, int viewIndex,
                    std::vector<qvl::Ref<vk::IData>>* items)
{
    items->clear();
    for (unsigned index = 0; index < slotList->GetCount(); ++index) {
        qvl::Ref<ICoopEntitySlot> slot;
        if (slotList->GetAt(index, slot.OutParam()) < 0 || !slot)
            continue;
        qvl::Ref<qvl::IString> id, path;
        slot->GetSlotId(id.OutParam());
        int view = -1, layer = -1;
        if (!ParseLayerSlotId(QString::fromStdString(TextOf(id.Get())), &view, &layer) || view != viewIndex)
            continue;
        slot->GetFilePath(path.OutParam());
        qvl::Ref<vk::IData> item;
        server->FindDataByGroupId(TextOf(path.Get()).c_str(), item.OutParam());
        if (!item) {
            LogLine("Main", 4, "CTabSynchronizer::SetupRoomToTab",
                    "Cannot load data for " + TextOf(path.Get()) + ". Delete combined file for it.");
            return -1;
        }
        items->push_back(item);
    }
    return 0;
}

int ViewInSync(vk::IDataView2* view, const std::vector<qvl::Ref<vk::IData>>& items, bool* inSync)
{
    *inSync = false;
    qvl::Ref<qvl::ICollection> layers;
    QVL_FORWARD_FAILURE(view->GetLayers(layers.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(layers.Get());
    if (static_cast<size_t>(layers->GetCount()) != items.size())
        return 0;
    for (int index = 0; index < layers->GetCount(); ++index) {
        qvl::Ref<vk::IDataViewLayer> layer = layers->GetItemRef<vk::IDataViewLayer>(index);
        QVL_RETURN_FAIL_IF_NULL(layer.Get());
        qvl::Ref<vk::IData> data;
        QVL_FORWARD_FAILURE(layer->GetData(data.OutParam()));
        if (data.Get() != items[static_cast<size_t>(index)].Get())
            return 0;
    }
    *inSync = true;
    return 0;
}

int RebuildView(vk::IDataView2* view, const std::vector<qvl::Ref<vk::IData>>& items, const LayerMaker& makeLayer)
{
    qvl::Ref<qvl::ICollection> layers;
    QVL_FORWARD_FAILURE(view->GetLayers(layers.OutParam()));
    QVL_RETURN_FAIL_IF_NULL(layers.Get());
    std::vector<qvl::Ref<vk::IDataViewLayer>> old;
    for (int index = 0; index < layers->GetCount(); ++index)
        old.push_back(layers->GetItemRef<vk::IDataViewLayer>(index));
    for (const qvl::Ref<vk::IDataViewLayer>& layer : old)
        QVL_FORWARD_FAILURE(view->RemoveLayer(layer.Get()));
    for (const qvl::Ref<vk::IData>& item : items) {
        qvl::Ref<vk::IDataViewLayer> layer;
        QVL_FORWARD_FAILURE(makeLayer(item.Get(), layer.OutParam()));
        QVL_RETURN_FAIL_IF_NULL(layer.Get());
        QVL_FORWARD_FAILURE(view->AddLayer(layer.Get()));
    }
    return 0;
}

}  // namespace

int SetupRoomToTab(vk::IViewTab* tab, ICoopEntitySlotList* slotList, ICoopDataServer* server,
                   const LayerMaker& makeLayer)
{
    QVL_CHECK_PRECOND(tab != nullptr && slotList != nullptr && server != nullptr && makeLayer);
    bool synchronized = false;
    QVL_FORWARD_FAILURE(server->IsDataSynchronized(&synchronized));
    if (!synchronized) {
        LogLine("Main", 4, "CTabSynchronizer::SetupRoomToTab", "IsDataSynchronized return false");
        return -1;
    }
    const std::vector<std::string> slotIds = SlotIdsOf(slotList);
    const unsigned highest = HighestViewIndex(slotIds);
    QVL_FORWARD_FAILURE(LayOutViews(tab, ViewsNeededFor(highest)));
    for (unsigned index = 0; index <= highest; ++index) {
        qvl::Ref<qvl::IObject> viewObject;
        QVL_FORWARD_FAILURE(tab->GetView(static_cast<int>(index), viewObject.OutParam()));
        if (!viewObject && !SlotsNameView(slotIds, static_cast<int>(index)))
            continue;
        qvl::Ref<vk::IDataView2> view = qvl::QueryRef<vk::IDataView2>(viewObject.Get());
        QVL_RETURN_FAIL_IF_NULL(view.Get());
        std::vector<qvl::Ref<vk::IData>> items;
        QVL_FORWARD_FAILURE(DataOfViewSlots(server, slotList, static_cast<int>(index), &items));
        bool inSync = false;
        QVL_FORWARD_FAILURE(ViewInSync(view.Get(), items, &inSync));
        if (!inSync)
            QVL_FORWARD_FAILURE(RebuildView(view.Get(), items, makeLayer));
    }
    return 0;
}

WaitReporter ProgressDialogReporter(QWidget* window)
{
    QPointer<QWidget> over(window);
    auto dialog = std::make_shared<QPointer<QProgressDialog>>();
    return [over, dialog](int present, int total) {
        if (!over)
            return true;
        if (!*dialog) {
            *dialog =
                new QProgressDialog(QObject::tr("Downloading room files..."), QObject::tr("Cancel"), 0, total, over);
            (*dialog)->setAttribute(Qt::WA_DeleteOnClose);
            (*dialog)->setMinimumDuration(500);
        }
        (*dialog)->setMaximum(total);
        (*dialog)->setValue(present);
        const bool go = !(*dialog)->wasCanceled();
        if (present == total || !go) {
            // Deleted later only: a wait that follows at once must not find
            // it, cancelled by its closing.
            QPointer<QProgressDialog> ended = *dialog;
            *dialog = nullptr;
            ended->close();
        }
        return go;
    };
}

int WaitForRoomFiles(ICoopDataServer* server, const WaitReporter& report)
{
    QVL_CHECK_PRECOND(server != nullptr);
    // No time limit: the wait ends when every file is here, the user cancels
    // or the progress cannot be read.
    for (;;) {
        int present = 0, total = 0;
        if (server->GetSyncProgresses(&present, &total) < 0) {
            LogLine("Main", 2, "`anonymous-namespace'::<lambda1>::operator ()", "GetSyncProgresses failed");
            return -1;
        }
        if (report && !report(present, total))
            return kSyncCancelled;
        if (present == total)
            return 0;
        QEventLoop pause;
        QTimer::singleShot(100, &pause, &QEventLoop::quit);
        pause.exec();
    }
}

CTabSynchronizer::CTabSynchronizer(ICooperativeClient* client, Parts parts)
    : m_client(client), m_parts(std::move(parts))
{
}

void CTabSynchronizer::SetActiveRoomTabLink(IRoomTabLink* link) { m_activeLink = link; }

int CTabSynchronizer::ResolveMissingFiles(ICoopDataServer* server)
{
    for (;;) {
        qvl::Ref<qvl::ICollection> missing;
        QVL_FORWARD_FAILURE(server->UpdateDataAndExpectedList(true, missing.OutParam()));
        if (!missing || missing->GetCount() == 0)
            return 0;
        std::vector<QString> names;
        for (int index = 0; index < missing->GetCount(); ++index)
            if (qvl::Ref<ISeparateFileLinkData> file = missing->GetItemRef<ISeparateFileLinkData>(index))
                names.push_back(file->GetFileName());
        if (!m_parts.askFolders || !m_parts.askFolders(MissingFilesMessage(names)))
            return kSyncCancelled;
    }
}

int CTabSynchronizer::Synchronize(const std::string& roomId, vk::IViewTab* tab, ICoopDataServer* server)
{
    QVL_CHECK_PRECOND(tab != nullptr && server != nullptr);
    {
        // The wait keeps the event loop running: a request that comes in
        // meanwhile only asks the running one to check again.
        std::lock_guard<std::mutex> hold(m_flagLock);
        if (m_busy && m_running == roomId) {
            m_again = true;
            return kSyncJoined;
        }
        // Checking once more would check the other room: this one waits
        // for the run to end.
        if (m_busy)
            return kSyncDeferred;
        m_busy = true;
        m_running = roomId;
    }
    int result = 0;
    // The tab leaves the room when the user cancels a wait or the missing
    // files stay missing; a wait that fails otherwise only ends the run.
    bool giveUp = false;
    bool stopped = false;
    for (;;) {
        result = WaitForRoomFiles(server, m_parts.report);
        if (result < 0) {
            LogLine("Main", 2, "CTabSynchronizer::WaitServerAndSetupTab", "resWork: " + std::to_string(result));
            giveUp = result == kSyncCancelled;
            stopped = true;
            break;
        }
        if (ResolveMissingFiles(server) < 0) {
            giveUp = true;
            stopped = true;
            result = 0;
            break;
        }
        std::lock_guard<std::mutex> hold(m_flagLock);
        if (!m_again)
            break;
        m_again = false;
    }
    // The waits let the room's events in: a station that leads the room
    // now keeps its tab as it is, the room's slots being its own or stale.
    if (!stopped && m_parts.follows && !m_parts.follows(roomId)) {
        result = kSyncLedHere;
    } else if (!stopped) {
        if (qvl::Ref<ICoopEntitySlotList> slotList = RoomSlotsById(m_client.Get(), roomId))
            result = SetupRoomToTab(tab, slotList.Get(), server, m_parts.makeLayer);
        else
            result = -1;
        if (result >= 0)
            result = m_client->RequestRoomSlotsState(roomId.c_str());
    }
    {
        std::lock_guard<std::mutex> hold(m_flagLock);
        m_busy = false;
        m_again = false;
        m_running.clear();
    }
    // Raised with no lock held: a subscriber closes the tab.
    if (giveUp)
        emit cancelled(QString::fromStdString(roomId));
    return result;
}

}  // namespace coop
