/*
 * Turns a link from the command line into a request to open a cooperative room. Parse splits the
 * text into an action and a map of parameters, OpenRoomActionOf reads both back through the
 * interface and makes an action object only when the request names a room, and OpenRoomQuestion
 * words the question for the user. Nothing here enters a room. Because Parse lowers the whole
 * link, the words compared later must be written in lower case.
 */
#include "RoomLink.h"

#include "CoopShared.h"

#include <qvl/Result.h>
#include <qvl/utils/StringUtils.h>

#include <sstream>
#include <vector>

namespace coop {

namespace {

const char kScheme[] = "qvlapp://";

// Changes ASCII letters only, so the bytes of other UTF-8 characters pass through and the locale
// plays no part.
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
    // Thus "a=b" gives two pieces, "a=" only one, and "=b" an empty piece followed by "b".
    std::vector<std::string> pieces;
    std::istringstream stream(text);
    std::string piece;
    while (std::getline(stream, piece, separator))
        pieces.push_back(piece);
    return pieces;
}

// The value of the option "url", empty without one.
std::string UrlOption(vk::ICommandLineParameters* parameters)
{
    bool has = false, hasValue = false;
    qvl::Ref<qvl::IString> value;
    if (parameters->HasOption("url", &has) < 0 || !has || parameters->HasOptionValue("url", &hasValue) < 0 ||
        !hasValue || parameters->GetOptionValue("url", value.OutParam()) < 0)
        return std::string();
    return TextOf(value.Get());
}

// The text of a key of the map; empty when the map has none.
std::string MapText(qvl::ISimpleMap* map, const char* key, bool* present = nullptr)
{
    qvl::Ref<qvl::IString> value;
    const int found = map->GetString(key, value.OutParam());
    // An absent key has a status of its own, which is tested apart from the negative failures.
    const bool read = found >= 0 && found != qvl::STATUS_KEY_ABSENT;
    if (present != nullptr)
        *present = read;
    return read ? TextOf(value.Get()) : std::string();
}

}  // namespace

// Without a factory there is no map: Parse still accepts a link and keeps its action, but
// GetParameters fails.
CCommandLineURLRequestParams::CCommandLineURLRequestParams(qvl::IFactory* maps)
{
    if (maps != nullptr)
        m_parameters = maps->CreateRef<qvl::ISimpleMap>();
}

int CCommandLineURLRequestParams::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<ICommandLineURLRequestParams>(ICommandLineURLRequestParams::IID(), this),
                                qvl::QueryPart<ICommandLineURLRequestParams>(qvl::IObject::IID(), this),
                                qvl::QueryPart<ICommandLineURLRequestParams>(qvl::IObjectBase::IID(), this)});
}

int CCommandLineURLRequestParams::Parse(vk::ICommandLineParameters* parameters, bool* isUrl)
{
    QVL_CHECK_PRECOND(isUrl != nullptr);
    *isUrl = false;
    if (parameters == nullptr)
        return 0;
    // The whole link is read in lower case, its values included.
    const std::string text = Lowered(UrlOption(parameters));
    // sizeof counts the closing null, so 10 - 1 compares the nine characters of the scheme; a
    // shorter text does not match.
    if (text.compare(0, sizeof kScheme - 1, kScheme) != 0)
        return 0;
    const std::vector<std::string> pieces = SplitAtChar(::ReplaceAll(text, kScheme, ""), '?');
    // After the scheme, "coopplugin/?roomid=r7" gives "coopplugin/" and "roomid=r7". With nothing
    // behind the question mark there is one piece, and the text is not taken as a request.
    if (pieces.size() != 2)
        return 0;
    m_action = ::ReplaceAll(pieces[0], "/", "");
    for (const std::string& piece : SplitAtChar(pieces[1], '&')) {
        const std::vector<std::string> pair = SplitAtChar(piece, '=');
        // "useremail=" gives one piece and "a=b=c" three; such pairs are skipped and the rest of
        // the link still counts.
        if (pair.size() == 2 && !pair[0].empty() && m_parameters)
            m_parameters->SetString(pair[0].c_str(), pair[1].c_str());
    }
    *isUrl = true;
    return 0;
}

int CCommandLineURLRequestParams::GetAction(qvl::IString** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    StoreString(m_action, out);
    return 0;
}

int CCommandLineURLRequestParams::GetParameters(qvl::ISimpleMap** out)
{
    QVL_CHECK_PRECOND(out != nullptr);
    QVL_RETURN_FAIL_IF_NULL(m_parameters.Get());
    *out = qvl::Ref<qvl::ISimpleMap>(m_parameters).Detach();
    return 0;
}

qvl::Ref<vk::IOpenRoomAction> OpenRoomActionOf(vk::ICommandLineURLRequestParams* request)
{
    qvl::Ref<qvl::IString> action;
    if (request == nullptr || request->GetAction(action.OutParam()) < 0 || TextOf(action.Get()) != "coopplugin")
        return {};
    qvl::Ref<qvl::ISimpleMap> map;
    if (request->GetParameters(map.OutParam()) < 0 || !map)
        return {};
    bool hasAction = false;
    if (MapText(map.Get(), "action", &hasAction) != "openroom" || !hasAction)
        return {};
    const std::string roomId = MapText(map.Get(), "roomid");
    if (roomId.empty())
        return {};
    const std::string email = MapText(map.Get(), "useremail");
    // Only the word "false" turns this off; a link without the parameter counts as registered.
    const bool registered = MapText(map.Get(), "registered") != "false";
    return qvl::Ref<vk::IOpenRoomAction>(new COpenRoomAction(roomId.c_str(), email.c_str(), registered));
}

std::string OpenRoomQuestion(const std::string& roomId, const std::string& userEmail, const std::string& roomTitle)
{
    // Without a title the id stands in, so the question still names the room.
    const std::string room = roomTitle.empty() ? roomId : roomTitle;
    std::string question = "A link asks to enter the cooperative room \"" + room + "\"";
    if (!userEmail.empty())
        question += " as " + userEmail;
    return question + ", and to download and open the room's files.\nEnter the room?";
}

}  // namespace coop
