// The client factory: makes clients and empty lists, and holds the imports
// through which every object of the library reaches the framework services.
#pragma once

#include <coop/ICooperativeClient.h>

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>

#include <string>

namespace coop {

class CCooperativeClientFactory : public ICooperativeClientFactory,
                                  public qvl::IImportsContainer,
                                  public qvl::ImportsContainerImpl<CCooperativeClientFactory>,
                                  public qvl::Singleton<CCooperativeClientFactory, ICooperativeClientFactory>,
                                  public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CCooperativeClientFactory)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CCooperativeClientFactory)
    int QueryInterface(const char* id, void** out) override;
    int CreateClient(bool logging, int serverType, const char* customEndpoint, ICooperativeClient** out) override;
    int CreateUserList(IUserList** out) override;
    int CreateRoomList(IRoomList** out) override;
    int CreateUserInRoomList(IUserInRoomList** out) override;
};

// The endpoint text of a server type: "host:port", the caller's text for a
// custom server, "" for an unknown type.
std::string EndpointOfServerType(int serverType, const char* customEndpoint);

}  // namespace coop
