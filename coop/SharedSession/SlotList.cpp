#include "SlotList.h"

#include "CoopShared.h"
#include "CoopUtils.h"
#include "RoomDataServer.h"

#include <qvl/Result.h>
#include <vk/client/ICooperable.h>
#include <vk/client/IDataView.h>
#include <vk/client/IDataViewLayer.h>

namespace coop {

std::vector<SlotEntry> SlotsOfTab(vk::IViewTab* tab, const std::function<void(const char*)>& warn)
{
    std::vector<SlotEntry> entries;
    if (tab == nullptr)
        return entries;
    entries.push_back({"tab", "", "tab"});
    for (int view = 0; view < tab->GetViewsCount(); ++view) {
        qvl::Ref<qvl::IObject> viewObject;
        tab->GetView(view, viewObject.OutParam());
        qvl::Ref<vk::IDataView2> dataView = qvl::QueryRef<vk::IDataView2>(viewObject.Get());
        if (!dataView)
            continue;
        entries.push_back({IntToString(view), "", "view"});
        qvl::Ref<qvl::ICollection> layers;
        if (dataView->GetLayers(layers.OutParam()) < 0)
            continue;
        for (int layer = 0; layers && layer < layers->GetCount(); ++layer) {
            qvl::Ref<vk::IDataViewLayer> each = layers->GetItemRef<vk::IDataViewLayer>(layer);
            qvl::Ref<vk::IData> data;
            // A layer that does not share its state has no slot; the others
            // keep their positions.
            if (!each || !qvl::QueryRef<ICooperable>(each.Get()) || each->GetData(data.OutParam()) < 0 || !data)
                continue;
            // A layer whose data is in no group of the room has no slot.
            const std::string group = GroupIdOf(GetAttachedCombinedRoomFile(data.Get()).Get());
            if (!group.empty())
                entries.push_back({MakeLayerSlotId(view, layer), group, "layer"});
            else if (warn)
                warn("Data UDC has no RoomFile object!");
        }
    }
    return entries;
}

bool SameSlots(ICoopEntitySlotList* slotList, const std::vector<SlotEntry>& entries)
{
    if (slotList == nullptr || slotList->GetCount() != entries.size())
        return false;
    for (unsigned index = 0; index < slotList->GetCount(); ++index) {
        qvl::Ref<ICoopEntitySlot> slot;
        qvl::Ref<qvl::IString> id, path;
        if (slotList->GetAt(index, slot.OutParam()) < 0 || !slot)
            return false;
        slot->GetSlotId(id.OutParam());
        slot->GetFilePath(path.OutParam());
        if (TextOf(id.Get()) != entries[index].id || TextOf(path.Get()) != entries[index].filePath)
            return false;
    }
    return true;
}

int SendSlotList(ICooperativeClient* client, const std::string& roomId, const std::vector<SlotEntry>& entries,
                 qvl::IVariantFactory* variants)
{
    QVL_CHECK_PRECOND(client != nullptr && variants != nullptr);
    qvl::Ref<qvl::ICollection> ids = MakeCollection(), paths = MakeCollection(), sizes = MakeCollection(),
                               sums = MakeCollection(), types = MakeCollection();
    QVL_RETURN_FAIL_IF(!ids || !paths || !sizes || !sums || !types);
    for (const SlotEntry& slot : entries) {
        qvl::Ref<qvl::IVariant> size;
        QVL_FORWARD_FAILURE(variants->CreateInt(0, size.OutParam()));
        ids->Add(MakeString(slot.id).Get());
        paths->Add(MakeString(slot.filePath).Get());
        sizes->Add(size.Get());
        sums->Add(MakeString("").Get());
        types->Add(MakeString(slot.type).Get());
    }
    return client->ChangeSlotListInRoom(roomId.c_str(), ids.Get(), paths.Get(), sizes.Get(), sums.Get(), types.Get());
}

int SendSlotListOfTab(ICooperativeClient* client, const std::string& roomId, vk::IViewTab* tab,
                      qvl::IVariantFactory* variants)
{
    QVL_CHECK_PRECOND(client != nullptr && tab != nullptr && variants != nullptr);
    return SendSlotList(client, roomId, SlotsOfTab(tab), variants);
}

}  // namespace coop
