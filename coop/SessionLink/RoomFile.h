// One file stored on the cooperative server for a room.
#pragma once

#include "CoopShared.h"

#include <coop/IRooms.h>

#include <qvl/ObjectImpl.h>

namespace coop {

class CRoomFile : public IRoomFile, public qvl::ObjectImpl {
public:
    CRoomFile() = default;
    CRoomFile(std::string fileId, std::string fileName, std::string groupId)
        : m_fileId(std::move(fileId)), m_fileName(std::move(fileName)), m_groupId(std::move(groupId))
    {
    }
    // From a room file JSON object; keys of another kind stay empty.
    explicit CRoomFile(const rapidjson::Value& json);
    // From the JSON text of an upload reply; a text that is not a JSON object
    // with the three strings gives the keys read before the first bad one.
    static qvl::Ref<CRoomFile> FromReply(const std::string& text);

    QVL_IMPLEMENT_OBJECT(CRoomFile)
    int QueryInterface(const char* id, void** out) override;
    int GetFileId(qvl::IString** out) override;
    int GetGroupId(qvl::IString** out) override;
    int GetFileName(qvl::IString** out) override;
    int IsEqual(IRoomFile* other, bool* out) override;

private:
    std::string m_fileId;
    std::string m_fileName;
    std::string m_groupId;
};

// The three texts of any room file; false when one of them is missing.
struct RoomFileTexts {
    std::string fileId;
    std::string fileName;
    std::string groupId;
};
bool ReadRoomFile(IRoomFile* file, RoomFileTexts* out);

}  // namespace coop
