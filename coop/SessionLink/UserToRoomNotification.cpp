#include "UserToRoomNotification.h"

#include "User.h"

using namespace qvl;

namespace coop {

int CUserToRoomNotification::QueryInterface(const char* id, void** out)
{
    return QueryFromTable(id, out,
                          {QueryPart<IUserToRoomNotification>(IUserToRoomNotification::IID(), this),
                           QueryPart<IUserToRoomNotification>(IObject::IID(), this),
                           QueryPart<IUserToRoomNotification>(IObjectBase::IID(), this),
                           QueryPart<IUserDataContainer>(IUserDataContainer::IID(), this)});
}

int CUserToRoomNotification::GetSender(IUser** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    *out = Ref<IUser>(m_sender).Detach();
    return 0;
}

int CUserToRoomNotification::IsEqual(IUserToRoomNotification* other, bool* equal)
{
    QVL_CHECK_PRECOND(equal != nullptr);
    *equal = false;
    if (other == nullptr)
        return 0;
    Ref<IUser> otherSender;
    if (other->GetSender(otherSender.OutParam()) < 0)
        otherSender.Reset();
    if (!m_sender && !otherSender)
        *equal = true;
    else if (m_sender && otherSender)
        *equal = UserIdOf(m_sender.Get()) == UserIdOf(otherSender.Get());
    return 0;
}

}  // namespace coop
