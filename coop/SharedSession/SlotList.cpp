/*
 * Reads a tab into a flat list of slots, compares such a list with the one a room holds, and sends
 * it through the client. SlotsOfTab does the reading and SendSlotList the sending;
 * SendSlotListOfTab chains them, so a tab that cannot be read sends nothing. No state is kept
 * between calls: the entries belong to the caller, who can compare or store them.
 */
#include "SlotList.h"

#include "CoopShared.h"
#include "CoopUtils.h"
#include "RoomDataServer.h"

#include <qvl/Result.h>
#include <vk/client/ICooperable.h>
#include <vk/client/IDataView.h>
#include <vk/client/IDataViewLayer.h>

namespace coop {

// The list is cleared first, so old entries never survive a call. After a failure it may hold the
// slots gathered up to that point, so callers must go by the code and not by the content.
int SlotsOfTab(vk::IViewTab* tab, std::vector<SlotEntry>* entries, const std::function<void(const char*)>& warn)
{
    QVL_RETURN_EPOINTER_IF_NULL(entries);
    entries->clear();
    QVL_RETURN_EPOINTER_IF_NULL(tab);
    entries->push_back({"tab", "", "tab"});
    for (int view = 0; view < tab->GetViewsCount(); ++view) {
        qvl::Ref<qvl::IObject> viewObject;
        tab->GetView(view, viewObject.OutParam());
        qvl::Ref<vk::IDataView2> dataView = qvl::QueryRef<vk::IDataView2>(viewObject.Get());
        // A skipped view still uses up its index: if view 1 of three is no data view, the others
        // are listed as "0" and "2".
        if (!dataView)
            continue;
        entries->push_back({IntToString(view), "", "view"});
        qvl::Ref<qvl::ICollection> layers;
        QVL_FORWARD_FAILURE(dataView->GetLayers(layers.OutParam()));
        for (int layer = 0; layers && layer < layers->GetCount(); ++layer) {
            qvl::Ref<qvl::IObject> each = layers->GetItemRef<qvl::IObject>(layer);
            QVL_RETURN_EPOINTER_IF_NULL(each.Get());
            // A layer that does not share its state has no slot; the others
            // keep their positions.
            if (!qvl::QueryRef<ICooperable>(each.Get()))
                continue;
            qvl::Ref<vk::IDataViewLayer> shown = qvl::QueryRef<vk::IDataViewLayer>(each.Get());
            QVL_RETURN_FAIL_IF_NULL(shown.Get());
            qvl::Ref<vk::IData> data;
            QVL_FORWARD_FAILURE(shown->GetData(data.OutParam()));
            // A layer whose data is in no group of the room has no slot.
            const qvl::Ref<ICombinedRoomFile> group = GetAttachedCombinedRoomFile(data.Get());
            if (!group) {
                if (warn)
                    warn("Data UDC has no RoomFile object!");
                continue;
            }
            // The id is made from the layer's place among all layers, not among the shared ones:
            // if only the third layer of view 1 qualifies, it is built from 1 and 2.
            entries->push_back({MakeLayerSlotId(view, layer), GroupIdOf(group.Get()), "layer"});
        }
    }
    return 0;
}

// Compares position by position, so the same slots in another order count as different. The type
// is not compared, and a slot that cannot be read makes the lists differ.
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
    // The five collections run in parallel: position n in each describes slot n, so every pass
    // must add to all of them. A tab with one view gives the ids "tab", "0" and the types "tab",
    // "view". A failing step returns before anything is sent.
    for (const SlotEntry& slot : entries) {
        qvl::Ref<qvl::IVariant> size;
        QVL_FORWARD_FAILURE(variants->CreateInt(0, size.OutParam()));
        QVL_FORWARD_FAILURE(ids->Add(MakeString(slot.id).Get()));
        QVL_FORWARD_FAILURE(paths->Add(MakeString(slot.filePath).Get()));
        QVL_FORWARD_FAILURE(sizes->Add(size.Get()));
        QVL_FORWARD_FAILURE(sums->Add(MakeString("").Get()));
        QVL_FORWARD_FAILURE(types->Add(MakeString(slot.type).Get()));
    }
    return client->ChangeSlotListInRoom(roomId.c_str(), ids.Get(), paths.Get(), sizes.Get(), sums.Get(), types.Get());
}

int SendSlotListOfTab(ICooperativeClient* client, const std::string& roomId, vk::IViewTab* tab,
                      qvl::IVariantFactory* variants)
{
    QVL_CHECK_PRECOND(client != nullptr && tab != nullptr && variants != nullptr);
    std::vector<SlotEntry> entries;
    QVL_FORWARD_FAILURE(SlotsOfTab(tab, &entries));
    return SendSlotList(client, roomId, entries, variants);
}

}  // namespace coop
