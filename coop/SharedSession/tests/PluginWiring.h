// The cooperative plug-in object given what the component manager gives it in
// the plug-in tests: the application, the client factory and the
// configuration that names the test server; and what those tests run it in.
#pragma once

#include "QtApplication.h"
#include "ServerConfig.h"
#include "SharedSession.h"
#include "ToolsWiring.h"

#include "CooperativeClientFactory.h"

#include <Collection.h>
#include <ProxyDouble.h>
#include <ServiceTestDoubles.h>
#include "TestSupport.h"

#include <QWidget>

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

// What a plug-in test runs the plug-in in: the real tab area with its tools,
// the recorded log and the socket.io test server, which the test starts
// itself with SLTEST_START_SERVER (that skips the test where node is missing).
struct PluginRig {
    toolstest::ToolsWiring wiring;
    qvl::Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    sltest::NodeServer server;

    // The process's plug-in object, wired and configured for this rig's server.
    qvl::Ref<coop::CSharedSession> Plugin(const std::string& serverKey = "")
    {
        return WiredPlugin(wiring.Application(), server.Endpoint(), serverKey);
    }
};

// The factories the plug-in's dock panel makes its collections and texts with.
inline void ImportPanelFactories(coop::CSharedSession* session)
{
    qvl::Ref<qvl::CollectionFactory> collections;
    qvl::CollectionFactory::GetInstance(&collections);
    qvltest::SetImport(session, "CollectionFactory", static_cast<qvl::ICollectionFactory*>(collections.Get()));
    qvltest::SetImport(session, "StringFactory", svctest::Strings().Get());
}

// The visible widget or action of that type and name in panel, once it shows;
// null when it never does.
template <class T>
T* Shown(QWidget* panel, const char* name)
{
    T* found = nullptr;
    RunUntil([&] {
        for (T* child : panel->findChildren<T*>(QLatin1String(name)))
            if (child->isVisible())
                found = child;
        return found != nullptr;
    });
    return found;
}

}  // namespace sstest
