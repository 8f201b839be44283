#include "OpenRoomAction.h"

#include "CoopShared.h"
#include "CoopUtils.h"

#include <QMessageBox>

namespace coop {

RoomLinkQuestion AskWithMessageBox(QWidget* parent)
{
    return [parent](const std::string& question) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Cooperative mode"), QString::fromStdString(question),
                        QMessageBox::Yes | QMessageBox::No, parent);
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
}

int COpenRoomAction::Take(ICooperativeClient* client, const RoomLinkQuestion& ask, const RoomEntry& enter)
{
    if (m_taken || client == nullptr || !ask || !enter)
        return 1;
    m_taken = true;
    std::string title;
    if (qvl::Ref<IRoom> room = FindRoomById(client, m_request.roomId)) {
        qvl::Ref<qvl::IString> text;
        room->GetTitle(text.OutParam());
        title = TextOf(text.Get());
    }
    if (!ask(OpenRoomQuestion(m_request, title)))
        return 1;
    return enter(m_request.roomId) < 0 ? -1 : 0;
}

}  // namespace coop
