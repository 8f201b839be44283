// What the plug-in's own classes log goes to the "Logger" import of the
// process's plug-in object, as the component manager wires it; a test listens
// there for as long as this lives.
#pragma once

#include "SharedSession.h"

#include <ProxyDouble.h>
#include "TestSupport.h"

namespace sstest {

struct PluginLog {
    explicit PluginLog(sltest::CRecordingLogger* logger)
    {
        coop::CSharedSession::GetInstance(&session);
        qvltest::SetImport(session.Get(), "Logger", static_cast<qvl::ILogger*>(logger));
    }
    ~PluginLog() { qvltest::SetImport(session.Get(), "Logger", nullptr); }
    PluginLog(const PluginLog&) = delete;
    PluginLog& operator=(const PluginLog&) = delete;

    qvl::Ref<coop::CSharedSession> session;
};

// The source the plug-in object's log entries name.
constexpr const char* kPluginLogSource = "com.velquor.vk.CSharedSession/1.1";

}  // namespace sstest
