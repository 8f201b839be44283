#include "RoomFile.h"

using namespace qvl;

namespace coop {

CRoomFile::CRoomFile(const rapidjson::Value& value)
{
    json::String(value, "fileId", &m_fileId);
    json::String(value, "fileName", &m_fileName);
    json::String(value, "groupId", &m_groupId);
}

Ref<CRoomFile> CRoomFile::FromReply(const std::string& text)
{
    Ref<CRoomFile> file(new CRoomFile());
    rapidjson::Document document;
    // However deeply the server nested the reply: the parser keeps its own
    // stack instead of the thread's.
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject()) {
        QVL_CHECK_LINE_("QVL_ASSERT_AND_RETURN_IF", __FILE__, __LINE__);
        return file;
    }
    std::string* fields[] = {&file->m_fileId, &file->m_fileName, &file->m_groupId};
    const char* names[] = {"fileId", "fileName", "groupId"};
    for (int i = 0; i < 3; ++i) {
        if (!json::String(document, names[i], fields[i])) {
            QVL_CHECK_LINE_("QVL_ASSERT_AND_RETURN_IF", __FILE__, __LINE__);
            break;
        }
    }
    return file;
}

int CRoomFile::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<IRoomFile>(IRoomFile::IID(), this), QueryPart<IRoomFile>(IObject::IID(), this),
                           QueryPart<IRoomFile>(IObjectBase::IID(), this)});
}

int CRoomFile::GetFileId(IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    StoreString(m_fileId, out);
    return 0;
}

int CRoomFile::GetGroupId(IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    StoreString(m_groupId, out);
    return 0;
}

int CRoomFile::GetFileName(IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    StoreString(m_fileName, out);
    return 0;
}

int CRoomFile::IsEqual(IRoomFile* other, bool* out)
{
    QVL_CHECK_PRECOND(other != nullptr && out != nullptr);
    RoomFileTexts theirs;
    *out = ReadRoomFile(other, &theirs) && theirs.fileId == m_fileId && theirs.fileName == m_fileName &&
           theirs.groupId == m_groupId;
    return 0;
}

bool ReadRoomFile(IRoomFile* file, RoomFileTexts* out)
{
    if (file == nullptr)
        return false;
    Ref<IString> fileId, fileName, groupId;
    file->GetFileId(fileId.OutParam());
    file->GetFileName(fileName.OutParam());
    file->GetGroupId(groupId.OutParam());
    if (!fileId || !fileName || !groupId || fileId->GetString() == nullptr || fileName->GetString() == nullptr ||
        groupId->GetString() == nullptr)
        return false;
    out->fileId = fileId->GetString();
    out->fileName = fileName->GetString();
    out->groupId = groupId->GetString();
    return true;
}

}  // namespace coop
