// The room named by a "qvlapp" link of the command line, waiting for the
// first sign-in. Following it joins a room and downloads and opens its
// files, so the user is asked first; a room that the user declines is never
// entered.
#pragma once

#include <coop/ICooperativeClient.h>

#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/IString.h>

#include <functional>
#include <string>

class QWidget;

namespace vk {

// Marks an object that stands for an action requested through the
// application's URL.
struct IRequestedInURLAction : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.IRequestedInURLAction/1.0")

protected:
    ~IRequestedInURLAction() = default;
};

struct IOpenRoomAction : IRequestedInURLAction {
    QVL_INTERFACE_ID("com.velquor.vk.IOpenRoomAction/1.0")
    virtual int GetRoomId(qvl::IString** out) = 0;
    virtual int GetUserEmail(qvl::IString** out) = 0;
    virtual int IsRegistered(bool* out) = 0;

protected:
    ~IOpenRoomAction() = default;
};

}  // namespace vk

namespace coop {

// The room id, the invited user's e-mail and whether that user has an
// account, fixed at construction.
class COpenRoomAction : public vk::IOpenRoomAction, public qvl::ObjectImpl {
public:
    COpenRoomAction(const char* roomId, const char* userEmail, bool registered);
    QVL_IMPLEMENT_OBJECT(COpenRoomAction)
    int QueryInterface(const char* id, void** out) override;
    int GetRoomId(qvl::IString** out) override;
    int GetUserEmail(qvl::IString** out) override;
    int IsRegistered(bool* out) override;

private:
    const std::string m_roomId;
    const std::string m_userEmail;
    const bool m_registered;
};

// The texts of an action; empty for a null one.
std::string RoomIdOf(vk::IOpenRoomAction* action);
std::string UserEmailOf(vk::IOpenRoomAction* action);

// Asks the user whether to follow the link; true for yes.
using RoomLinkQuestion = std::function<bool(const std::string& question)>;
// Enters the room by the panel's road, so that a tab is linked to it; the
// result as that of the client's EnterRoom.
using RoomEntry = std::function<int(const std::string& roomId)>;

// A modal Yes/No message box over parent, No being the default.
RoomLinkQuestion AskWithMessageBox(QWidget* parent);

// After a sign-in: asks, then enters the action's room through `enter` when
// the user agreed. 0 when entered, 1 when declined or nothing to follow,
// negative when the room could not be entered. The caller hands each action
// over once.
int FollowOpenRoomAction(vk::IOpenRoomAction* action, ICooperativeClient* client, const RoomLinkQuestion& ask,
                         const RoomEntry& enter);

}  // namespace coop
