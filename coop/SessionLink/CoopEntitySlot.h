// The shared slots of a room and their lists.
#pragma once

#include "CoopShared.h"

#include <coop/IRooms.h>

#include <qvl/ObjectImpl.h>

#include <vector>

namespace coop {

class CCoopEntitySlot : public ICoopEntitySlot {
public:
    // A "fileSize" string that is not a decimal 64-bit integer, or a number
    // past the 64-bit range, throws PeerDataError.
    explicit CCoopEntitySlot(const rapidjson::Value& json);
    QVL_IMPLEMENT_REFCOUNT(CCoopEntitySlot)
    int QueryInterface(const char* id, void** out) override;
    void GetSlotId(qvl::IString** out) override { StoreString(m_slotId.Read(), out); }
    void GetFilePath(qvl::IString** out) override { StoreString(m_filePath.Read(), out); }
    int64_t GetFileSize() override { return m_fileSize; }
    void GetCheckSum(qvl::IString** out) override { StoreString(m_checkSum.Read(), out); }

private:
    Cell<std::string> m_slotId;
    Cell<std::string> m_filePath;
    int64_t m_fileSize = 0;
    Cell<std::string> m_checkSum;
};

class CCoopEntitySlotList : public ICoopEntitySlotList {
public:
    CCoopEntitySlotList() = default;
    // Throws PeerDataError when a slot cannot be read.
    explicit CCoopEntitySlotList(const rapidjson::Value& array);
    QVL_IMPLEMENT_REFCOUNT(CCoopEntitySlotList)
    int QueryInterface(const char* id, void** out) override;
    unsigned GetCount() override { return static_cast<unsigned>(m_slots.size()); }
    int FindById(const char* id, ICoopEntitySlot** out) override;
    int GetAt(unsigned index, ICoopEntitySlot** out) override;

private:
    std::vector<qvl::Ref<ICoopEntitySlot>> m_slots;
};

}  // namespace coop
