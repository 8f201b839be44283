// The cooperative plug-in object given what the component manager gives it in
// the plug-in tests: the application, the client factory and the
// configuration that names the test server.
#pragma once

#include "ServerConfig.h"
#include "SharedSession.h"

#include "CooperativeClientFactory.h"

#include <ProxyDouble.h>

#include <string>

namespace sstest {

// The process's plug-in object, wired and configured; null when its
// configuration is refused.
inline qvl::Ref<coop::CSharedSession> WiredPlugin(qvl::IObject* application, const std::string& endpoint,
                                                  const std::string& serverKey = "")
{
    qvl::Ref<coop::CSharedSession> session;
    coop::CSharedSession::GetInstance(&session);
    qvl::Ref<coop::CCooperativeClientFactory> factory;
    coop::CCooperativeClientFactory::GetInstance(&factory);
    qvltest::SetImport(session.Get(), "Application", application);
    qvltest::SetImport(session.Get(), "CooperativeClientFactory",
                       static_cast<coop::ICooperativeClientFactory*>(factory.Get()));
    qvl::Ref<CServerConfig> config(new CServerConfig(endpoint, serverKey));
    if (session->SetConfig(config.Get()) != 0)
        return {};
    return session;
}

}  // namespace sstest
