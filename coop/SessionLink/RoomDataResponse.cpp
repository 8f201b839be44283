#include "RoomDataResponse.h"

using namespace qvl;

namespace coop {

CRoomDataResponse::CRoomDataResponse(const char* roomId, const char* userId, const char* slotId, const char* data)
{
    if (roomId == nullptr || userId == nullptr || slotId == nullptr || data == nullptr) {
        QVL_CHECK_LINE_("QVL_ASSERT_AND_RETURN_IF_NULL", __FILE__, __LINE__);
        return;
    }
    m_roomId = roomId;
    m_userId = userId;
    m_slotId = slotId;
    m_data = data;
}

int CRoomDataResponse::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<IRoomDataResponse>(IRoomDataResponse::IID(), this),
                           QueryPart<IRoomDataResponse>(IObjectBase::IID(), this)});
}

int CServerResponseBase::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<IServerResponseBase>(IServerResponseBase::IID(), this),
                           QueryPart<IServerResponseBase>(IObjectBase::IID(), this)});
}

int CServerResponseBase::GetMessage(IString** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    StoreString(m_message, out);
    return 0;
}

}  // namespace coop
