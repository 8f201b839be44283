// The room named by a "qvlapp" link of the command line, waiting for the
// first sign-in. Following it joins a room and downloads and opens its
// files, so the user is asked first; a room that the user declines is never
// entered.
#pragma once

#include "RoomLink.h"

#include <coop/ICooperativeClient.h>

#include <functional>

class QWidget;

namespace coop {

// Asks the user whether to follow the link; true for yes.
using RoomLinkQuestion = std::function<bool(const std::string& question)>;
// Enters the room by the panel's road, so that a tab is linked to it; the
// result as that of the client's EnterRoom.
using RoomEntry = std::function<int(const std::string& roomId)>;

// A modal Yes/No message box over parent, No being the default.
RoomLinkQuestion AskWithMessageBox(QWidget* parent);

class COpenRoomAction {
public:
    explicit COpenRoomAction(OpenRoomRequest request) : m_request(std::move(request)) {}
    const OpenRoomRequest& Request() const { return m_request; }

    // After a sign-in: asks once, then enters the room through `enter` when
    // the user agreed. 0 when entered, 1 when declined or already taken,
    // negative when the room could not be entered.
    int Take(ICooperativeClient* client, const RoomLinkQuestion& ask, const RoomEntry& enter);

private:
    OpenRoomRequest m_request;
    bool m_taken = false;
};

}  // namespace coop
