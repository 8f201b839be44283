// The cooperative plug-in object wired as the component manager wires it in
// the tests: the application of the tools' wiring, the real client factory
// and the address of the socket.io test server.
#pragma once

#include "CooperativeClientFactory.h"
#include "ServerConfig.h"
#include "SharedSession.h"

#include <ProxyDouble.h>

#include <string>

namespace sstest {

inline int WirePluginToServer(coop::CSharedSession* session, qvl::IObject* application, const std::string& endpoint)
{
    qvl::Ref<coop::CCooperativeClientFactory> factory;
    coop::CCooperativeClientFactory::GetInstance(&factory);
    qvltest::SetImport(session, "Application", application);
    qvltest::SetImport(session, "CooperativeClientFactory",
                       static_cast<coop::ICooperativeClientFactory*>(factory.Get()));
    qvl::Ref<CServerConfig> config(new CServerConfig(endpoint));
    return session->SetConfig(config.Get());
}

}  // namespace sstest
