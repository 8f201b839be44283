// What a scripted master's station does to a room's slots in the tests of
// two stations, and how a station reads them back.
#pragma once

#include "Accounts.h"
#include "CoopUtils.h"
#include "VariantFactory.h"

#include <coop/ICooperativeClient.h>

#include <qvl/helpers/Ref.h>
#include <qvl/interfaces/IVariant.h>

#include <string>
#include <vector>

namespace sstest {

inline qvl::Ref<qvl::ICollection> Texts(const std::vector<std::string>& texts)
{
    qvl::Ref<qvl::ICollection> list = coop::MakeCollection();
    for (const std::string& text : texts)
        list->Add(coop::MakeString(text).Get());
    return list;
}

// The master's scripted station lays out the room's slots; a layer slot
// names the group of its room files in paths (none when paths is empty).
inline int ChangeSlots(Account& master, const std::string& roomId, const std::vector<std::string>& ids,
                       const std::vector<std::string>& types, std::vector<std::string> paths = {})
{
    qvl::Ref<qvl::ICollection> sizes = coop::MakeCollection();
    for (size_t index = 0; index < ids.size(); ++index) {
        qvl::Ref<qvl::IVariant> size;
        qvl::VariantFactory::Instance()->CreateInt(0, size.OutParam());
        sizes->Add(size.Get());
    }
    const std::vector<std::string> empty(ids.size());
    if (paths.empty())
        paths = empty;
    return master.client->ChangeSlotListInRoom(roomId.c_str(), Texts(ids).Get(), Texts(paths).Get(), sizes.Get(),
                                               Texts(empty).Get(), Texts(types).Get());
}

// The slot ids of the room as that client knows them.
inline std::vector<std::string> SlotsOf(coop::ICooperativeClient* client, const std::string& roomId)
{
    qvl::Ref<coop::IRoomList> rooms;
    qvl::Ref<coop::IRoom> room;
    qvl::Ref<coop::ICoopEntitySlotList> slotList;
    std::vector<std::string> ids;
    if (client->GetRoomList(rooms.OutParam()) < 0 || !rooms || rooms->FindById(roomId.c_str(), room.OutParam()) < 0 ||
        !room || room->GetSlots(slotList.OutParam()) < 0 || !slotList)
        return ids;
    for (unsigned index = 0; index < slotList->GetCount(); ++index) {
        qvl::Ref<coop::ICoopEntitySlot> slot;
        qvl::Ref<qvl::IString> id;
        slotList->GetAt(index, slot.OutParam());
        slot->GetSlotId(id.OutParam());
        ids.push_back(coop::TextOf(id.Get()));
    }
    return ids;
}

}  // namespace sstest
