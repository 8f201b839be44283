/*
 * Holds what a room link asked for until the user can be asked about it, and enters the room only
 * after a yes. The action object keeps the texts and the flag and hands them out through its
 * getters. FollowOpenRoomAction reads the room id and the e-mail back, adds the title if the
 * client knows the room, and then calls the supplied question and entry functions in that order.
 */
#include "OpenRoomAction.h"

#include "CoopShared.h"
#include "CoopUtils.h"
#include "RoomLink.h"

#include <qvl/Result.h>

#include <QMessageBox>

namespace coop {

// A null text becomes an empty one. An empty room id is accepted here and shows up later, when
// FollowOpenRoomAction returns 1 without asking.
COpenRoomAction::COpenRoomAction(const char* roomId, const char* userEmail, bool registered)
    : m_roomId(roomId != nullptr ? roomId : ""),
      m_userEmail(userEmail != nullptr ? userEmail : ""),
      m_registered(registered)
{
}

int COpenRoomAction::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<vk::IOpenRoomAction>(vk::IOpenRoomAction::IID(), this),
                                qvl::QueryPart<vk::IOpenRoomAction>(vk::IRequestedInURLAction::IID(), this),
                                qvl::QueryPart<vk::IOpenRoomAction>(qvl::IObject::IID(), this),
                                qvl::QueryPart<vk::IOpenRoomAction>(qvl::IObjectBase::IID(), this)});
}

int COpenRoomAction::GetRoomId(qvl::IString** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    StoreString(m_roomId, out);
    return 0;
}

int COpenRoomAction::GetUserEmail(qvl::IString** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    StoreString(m_userEmail, out);
    return 0;
}

int COpenRoomAction::IsRegistered(bool* out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    *out = m_registered;
    return 0;
}

std::string RoomIdOf(vk::IOpenRoomAction* action)
{
    qvl::Ref<qvl::IString> text;
    if (action != nullptr)
        action->GetRoomId(text.OutParam());
    return TextOf(text.Get());
}

std::string UserEmailOf(vk::IOpenRoomAction* action)
{
    qvl::Ref<qvl::IString> text;
    if (action != nullptr)
        action->GetUserEmail(text.OutParam());
    return TextOf(text.Get());
}

RoomLinkQuestion AskWithMessageBox(QWidget* parent)
{
    // The returned function keeps the bare parent pointer, so the parent must still exist when the
    // question is asked.
    return [parent](const std::string& question) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Cooperative mode"), QString::fromStdString(question),
                        QMessageBox::Yes | QMessageBox::No, parent);
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
}

int FollowOpenRoomAction(vk::IOpenRoomAction* action, ICooperativeClient* client, const RoomLinkQuestion& ask,
                         const RoomEntry& enter)
{
    const std::string roomId = RoomIdOf(action);
    if (roomId.empty() || client == nullptr || !ask || !enter)
        return 1;
    std::string title;
    if (qvl::Ref<IRoom> room = FindRoomById(client, roomId)) {
        qvl::Ref<qvl::IString> text;
        room->GetTitle(text.OutParam());
        title = TextOf(text.Get());
    }
    if (!ask(OpenRoomQuestion(roomId, UserEmailOf(action), title)))
        return 1;
    // Results of enter are folded: 2 gives 0, -7 gives -1. A positive result must not pass
    // through, as 1 means that the link was not followed.
    return enter(roomId) < 0 ? -1 : 0;
}

}  // namespace coop
