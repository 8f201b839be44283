// Room links of the command line: "qvlapp://coopplugin?action=openroom&
// roomid=...&useremail=...&registered=false". A link names the room to enter
// after the first sign-in; the station asks its user before it follows one.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace coop {

struct UrlRequest {
    std::string action;
    std::map<std::string, std::string> parameters;
};

// The whole link is read in lower case, values included. Empty when the
// text lacks the scheme or does not hold exactly one "?" (one more at the
// very end is tolerated).
std::optional<UrlRequest> ParseRoomLink(const std::string& text);

struct OpenRoomRequest {
    std::string roomId;
    std::string userEmail;
    bool registered = true;
};

// The request of a link whose action is "coopplugin" with "action" set to
// "openroom" and a room id; empty for any other link.
std::optional<OpenRoomRequest> ReadOpenRoomRequest(const std::string& link);

// The question put to the user before a link's room is entered and its files
// are downloaded and opened.
std::string OpenRoomQuestion(const OpenRoomRequest& request, const std::string& roomTitle);

}  // namespace coop
