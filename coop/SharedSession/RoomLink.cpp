#include "RoomLink.h"

#include <qvl/utils/StringUtils.h>

#include <sstream>
#include <vector>

namespace coop {

namespace {

const char kScheme[] = "qvlapp://";

std::string Lowered(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The pieces between occurrences of separator, as a line reader gives them:
// an empty piece after a final separator is dropped, an empty text has none.
std::vector<std::string> SplitAtChar(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::istringstream stream(text);
    std::string piece;
    while (std::getline(stream, piece, separator))
        pieces.push_back(piece);
    return pieces;
}

}  // namespace

std::optional<UrlRequest> ParseRoomLink(const std::string& link)
{
    // The whole link is read in lower case, its values included.
    const std::string text = Lowered(link);
    if (text.compare(0, sizeof kScheme - 1, kScheme) != 0)
        return std::nullopt;
    const std::vector<std::string> pieces = SplitAtChar(::ReplaceAll(text, kScheme, ""), '?');
    if (pieces.size() != 2)
        return std::nullopt;
    UrlRequest request;
    request.action = ::ReplaceAll(pieces[0], "/", "");
    for (const std::string& piece : SplitAtChar(pieces[1], '&')) {
        const std::vector<std::string> pair = SplitAtChar(piece, '=');
        if (pair.size() == 2 && !pair[0].empty())
            request.parameters[pair[0]] = pair[1];
    }
    return request;
}

std::optional<OpenRoomRequest> ReadOpenRoomRequest(const std::string& link)
{
    const std::optional<UrlRequest> request = ParseRoomLink(link);
    if (!request || request->action != "coopplugin")
        return std::nullopt;
    const auto value = [&](const char* key) {
        const auto found = request->parameters.find(key);
        return found == request->parameters.end() ? std::string() : found->second;
    };
    if (value("action") != "openroom" || value("roomid").empty())
        return std::nullopt;
    return OpenRoomRequest{value("roomid"), value("useremail"), value("registered") != "false"};
}

std::string OpenRoomQuestion(const OpenRoomRequest& request, const std::string& roomTitle)
{
    const std::string room = roomTitle.empty() ? request.roomId : roomTitle;
    std::string question = "A link asks to enter the cooperative room \"" + room + "\"";
    if (!request.userEmail.empty())
        question += " as " + request.userEmail;
    return question + ", and to download and open the room's files.\nEnter the room?";
}

}  // namespace coop
