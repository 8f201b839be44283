/*
 * Reads the slots of a room from JSON sent by a peer and serves them by id or index. The list
 * constructor makes one slot object per array element, and the slot constructor picks out its
 * fields, leaving defaults where one is missing. Lookups hand out counted references, so a slot
 * outlives its list if a caller still holds it.
 */
#include "CoopEntitySlot.h"

#include <qvl/utils/TextEncoding.h>

using namespace qvl;

namespace coop {

CCoopEntitySlot::CCoopEntitySlot(const rapidjson::Value& value)
{
    std::string text;
    if (json::String(value, "slotId", &text))
        m_slotId.Write(text);
    // The path travels as base64, unlike the id and the checksum, and is stored decoded.
    if (json::String(value, "filePath", &text))
        m_filePath.Write(Base64Decode(text));
    if (json::String(value, "checkSum", &text))
        m_checkSum.Write(text);
    // A missing size leaves 0, as does a kind not handled below, such as true or 1.5. The number
    // 5000000000 and the string "5000000000" both give 5000000000.
    const rapidjson::Value* size = json::Member(value, "fileSize");
    if (size == nullptr)
        return;
    // Sizes of files past 4 GiB are kept whole: a number is read in 64 bits.
    if (size->IsInt64())
        m_fileSize = size->GetInt64();
    else if (size->IsUint64())
        throw PeerDataError("slot \"fileSize\" is past the 64-bit range");
    else if (size->IsString() && !json::ParseInt64(size->GetString(), &m_fileSize))
        throw PeerDataError(std::string("slot \"fileSize\" is not a 64-bit decimal integer: ") + size->GetString());
}

int CCoopEntitySlot::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<ICoopEntitySlot>(ICoopEntitySlot::IID(), this),
                           QueryPart<ICoopEntitySlot>(IObjectBase::IID(), this)});
}

CCoopEntitySlotList::CCoopEntitySlotList(const rapidjson::Value& array)
{
    if (!array.IsArray())
        return;
    m_slots.reserve(array.Size());
    // A slot that throws ends the whole construction, so no partial list comes out.
    for (const rapidjson::Value& element : array.GetArray())
        m_slots.emplace_back(new CCoopEntitySlot(element));
}

int CCoopEntitySlotList::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<ICoopEntitySlotList>(ICoopEntitySlotList::IID(), this),
                           QueryPart<ICoopEntitySlotList>(IObjectBase::IID(), this)});
}

// An unknown id gives 0 with out set to null; -4 is for null arguments. With duplicate ids the
// first slot wins.
int CCoopEntitySlotList::FindById(const char* id, ICoopEntitySlot** out)
{
    if (out == nullptr || id == nullptr)
        return -4;
    *out = nullptr;
    for (const Ref<ICoopEntitySlot>& slot : m_slots) {
        Ref<IString> slotId;
        slot->GetSlotId(slotId.OutParam());
        if (TextOf(slotId.Get()) == id) {
            *out = Ref<ICoopEntitySlot>(slot).Detach();
            break;
        }
    }
    return 0;
}

int CCoopEntitySlotList::GetAt(unsigned index, ICoopEntitySlot** out)
{
    // The index is checked before out, so a null out can be used to ask whether the index exists.
    if (index >= m_slots.size())
        return -1;
    if (out != nullptr)
        *out = Ref<ICoopEntitySlot>(m_slots[index]).Detach();
    return 0;
}

}  // namespace coop
