// The slot list of a tab as the master's station sends it to its room: the
// tab, each view by its index, and each layer that shares its state and
// whose data belongs to a group of room files by the view and layer indexes
// joined by "_", with the group id in its file path. Other stations lay
// their tab out from it.
#pragma once

#include <coop/ICooperativeClient.h>

#include <qvl/interfaces/IVariant.h>
#include <vk/IViewTab.h>

#include <functional>
#include <string>
#include <vector>

namespace coop {

struct SlotEntry {
    std::string id;
    std::string filePath;  // the group id of a layer's room files
    std::string type;      // "tab", "view" or "layer"
    bool operator==(const SlotEntry& other) const
    {
        return id == other.id && filePath == other.filePath && type == other.type;
    }
};

// The slots of the tab as it is made up now, in slot order; warn, when
// given, hears of each layer left out for want of a room file. A view whose
// layers, or a layer whose data, cannot be read fails the list with its
// code.
int SlotsOfTab(vk::IViewTab* tab, std::vector<SlotEntry>* entries, const std::function<void(const char*)>& warn = {});
// True when the room's list names the same slots, with the same files, in
// the same order.
bool SameSlots(ICoopEntitySlotList* slotList, const std::vector<SlotEntry>& entries);
int SendSlotList(ICooperativeClient* client, const std::string& roomId, const std::vector<SlotEntry>& entries,
                 qvl::IVariantFactory* variants);
int SendSlotListOfTab(ICooperativeClient* client, const std::string& roomId, vk::IViewTab* tab,
                      qvl::IVariantFactory* variants);

}  // namespace coop
