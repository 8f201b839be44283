// Room links of the command line: "qvlapp://coopplugin?action=openroom&
// roomid=...&useremail=...&registered=false" as the value of the option
// "url". A link names the room to enter after the first sign-in; the station
// asks its user before it follows one.
#pragma once

#include "OpenRoomAction.h"

#include <qvl/ObjectImpl.h>
#include <qvl/interfaces/ISimpleMap.h>
#include <qvl/interfaces/IString.h>
#include <vk/ILaunchArgs.h>

#include <string>

namespace vk {

// A "qvlapp://" link of the command line split into an action and its query
// parameters.
struct ICommandLineURLRequestParams : qvl::IObject {
    QVL_INTERFACE_ID("com.velquor.vk.ICommandLineURLRequestParams/1.0")
    // Reads the option "url". *isUrl is true when its value has the scheme
    // and exactly one "?" (one more at the very end is tolerated); the whole
    // link is read in lower case, values included.
    virtual int Parse(ICommandLineParameters* parameters, bool* isUrl) = 0;
    virtual int GetAction(qvl::IString** out) = 0;
    // The object's own map of the query's keys and values.
    virtual int GetParameters(qvl::ISimpleMap** out) = 0;

protected:
    ~ICommandLineURLRequestParams() = default;
};

}  // namespace vk

namespace coop {

class CCommandLineURLRequestParams : public vk::ICommandLineURLRequestParams, public qvl::ObjectImpl {
public:
    // The parameters' map is made empty by maps, the plug-in's simple map
    // factory.
    explicit CCommandLineURLRequestParams(qvl::IFactory* maps);
    QVL_IMPLEMENT_OBJECT(CCommandLineURLRequestParams)
    int QueryInterface(const char* id, void** out) override;
    int Parse(vk::ICommandLineParameters* parameters, bool* isUrl) override;
    int GetAction(qvl::IString** out) override;
    int GetParameters(qvl::ISimpleMap** out) override;

private:
    std::string m_action;
    qvl::Ref<qvl::ISimpleMap> m_parameters;
};

// The open-room action of a parsed link whose action is "coopplugin" with
// "action" set to "openroom" and a room id; null for any other link.
qvl::Ref<vk::IOpenRoomAction> OpenRoomActionOf(vk::ICommandLineURLRequestParams* request);

// The question put to the user before a link's room is entered and its files
// are downloaded and opened.
std::string OpenRoomQuestion(const std::string& roomId, const std::string& userEmail, const std::string& roomTitle);

}  // namespace coop
