// An ordered list of room files.
#pragma once

#include "CoopShared.h"

#include <coop/IRooms.h>

#include <qvl/ObjectImpl.h>

#include <vector>

namespace coop {

class CRoomFileList : public IRoomFileList, public qvl::ObjectImpl {
public:
    CRoomFileList() = default;
    // One room file per element of a JSON array, in order.
    explicit CRoomFileList(const rapidjson::Value& array);
    QVL_IMPLEMENT_OBJECT(CRoomFileList)
    int QueryInterface(const char* id, void** out) override;
    int GetCount(int* out) override;
    int GetAt(unsigned index, IRoomFile** out) override;
    int Add(IRoomFile* file) override;
    int IsEqual(IRoomFileList* other, bool* out) override;
    int Contains(IRoomFile* file, bool* out) override;

private:
    std::vector<qvl::Ref<IRoomFile>> m_files;
};

}  // namespace coop
