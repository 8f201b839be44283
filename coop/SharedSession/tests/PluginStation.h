// The station of the tests of two stations that runs the cooperative plug-in
// in this process: the plug-in over the real tab area, its cache in a scratch
// folder, seen by the shell as in the installed program, and a client of the
// socket.io test server under the user that Start signs up and in; and a
// recorder of the state texts that tabs and views raise.
#pragma once

#include "Accounts.h"
#include "QtApplication.h"
#include "ServerConfig.h"
#include "SharedSession.h"
#include "ToolsWiring.h"

#include "CombinedRoomFile.h"
#include "CooperativeClientFactory.h"
#include "VariantFactory.h"

#include <ScratchFolder.h>

#include <string>

namespace sstest {

// Keeps the last state text that a cooperable raised.
class CStateTexts : public qvl::INotifiable3, public qvl::ObjectImpl {
public:
    QVL_IMPLEMENT_OBJECT(CStateTexts)
    int QueryInterface(const char* id, void** out) override
    {
        return qvl::QueryFromTable(id, out,
                                   {qvl::QueryPart<qvl::INotifiable3>(qvl::INotifiable3::IID(), this),
                                    qvl::QueryPart<qvl::INotifiable3>(qvl::IObject::IID(), this)});
    }
    int Notify(qvl::IObject*, const char*, const char*, qvl::IObject* argument, uintptr_t) override
    {
        last = coop::TextOf(qvl::QueryRef<qvl::IString>(argument).Get());
        ++count;
        return 0;
    }
    std::string last;
    int count = 0;
};

struct PluginStation {
    PluginStation()
    {
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(scratch.String() + "/cache"));
        coop::CSharedSession::GetInstance(&session);
        wiring.tabs.Import("SharedSession", static_cast<coop::ISharedSession*>(session.Get()));
    }
    ~PluginStation()
    {
        if (session->Client() && watching)
            events->Unwatch(session->Client());
        session->Uninitialize();
        session->ReleaseImports();
        wiring.tabs.Unset("SharedSession");
        qunsetenv("XDG_CACHE_HOME");
    }
    // Once the server runs: the plug-in starts and its user signs up and in.
    // Imports that the plug-in may do without are set before.
    bool Start(const std::string& email)
    {
        if (!Initialize())
            return false;
        events->Watch(session->Client());
        watching = true;
        // The plug-in follows the sign-in in a turn of its own, in which it
        // makes the sign-in's downloader and tab synchronizer.
        return sstest::SignUpAndIn(session->Client(), events.Get(), email) &&
               RunUntil([this] { return session->Downloader() != nullptr; });
    }
    // The plug-in starts, with its client of the test server, signed out.
    bool Initialize()
    {
        qvl::Ref<coop::CCooperativeClientFactory> factory;
        coop::CCooperativeClientFactory::GetInstance(&factory);
        qvl::Ref<coop::CCombinedRoomFileFactory> combined;
        coop::CCombinedRoomFileFactory::GetInstance(&combined);
        qvltest::SetImport(session.Get(), "Application", wiring.Application());
        qvltest::SetImport(session.Get(), "CooperativeClientFactory",
                           static_cast<coop::ICooperativeClientFactory*>(factory.Get()));
        qvltest::SetImport(session.Get(), "CombinedRoomFileFactory",
                           static_cast<coop::ICombinedRoomFileFactory*>(combined.Get()));
        qvltest::SetImport(session.Get(), "VariantFactory",
                           static_cast<qvl::IVariantFactory*>(qvl::VariantFactory::Instance().Get()));
        qvl::Ref<sstest::CServerConfig> config(new sstest::CServerConfig(server.Endpoint()));
        session->SetConfig(config.Get());
        session->SetRoomLinkQuestion([](const std::string&) { return false; });
        return session->Initialize() == 0 && session->Client();
    }

    qvltest::ScratchFolder scratch;
    toolstest::ToolsWiring wiring;
    qvl::Ref<sltest::CRecordingLogger> logger = sltest::WireImports();
    sltest::NodeServer server;
    qvl::Ref<coop::CSharedSession> session;
    qvl::Ref<sltest::CEventRecorder> events{new sltest::CEventRecorder()};
    bool watching = false;
};

}  // namespace sstest
