// The request of one room member that this user come to the room; the empty
// notification has no sender.
#pragma once

#include "CoopShared.h"

#include <coop/IUsers.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/UserDataContainer.h>

namespace coop {

class CUserToRoomNotification : public IUserToRoomNotification,
                                public qvl::IUserDataContainer,
                                public qvl::UserDataContainerImpl,
                                public qvl::ObjectImpl {
public:
    explicit CUserToRoomNotification(IUser* sender = nullptr) : m_sender(sender) {}
    QVL_IMPLEMENT_OBJECT(CUserToRoomNotification)
    QVL_IMPLEMENT_USER_DATA_CONTAINER()
    int QueryInterface(const char* id, void** out) override;
    int GetSender(IUser** out) override;
    int IsEqual(IUserToRoomNotification* other, bool* equal) override;

private:
    qvl::Ref<IUser> m_sender;
};

}  // namespace coop
