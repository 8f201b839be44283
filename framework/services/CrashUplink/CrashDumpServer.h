// The exported crash-report service: installs the process's crash reporter
// and hands it the files that every report carries. Files added before the
// installation wait in a queue.
#pragma once

#include <qvl/helpers/ConfigurableImpl.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/interfaces/ICrashDumpServer.h>

#include <string>
#include <utility>
#include <vector>

class CCrashDumpServer : public qvl::ICrashDumpServer,
                         public qvl::IConfigurable,
                         public qvl::Singleton<CCrashDumpServer, qvl::ICrashDumpServer>,
                         public qvl::ConfigurableImpl<CCrashDumpServer>,
                         public qvl::ObjectImpl {
public:
    CCrashDumpServer();
    ~CCrashDumpServer() override;

    QVL_IMPLEMENT_OBJECT(CCrashDumpServer)
    QVL_IMPLEMENT_CONFIGURABLE(CCrashDumpServer)
    int QueryInterface(const char* id, void** out) override;

    int AddFile(const char* path, const char* description) override;
    int Reserved1() override;
    int Install() override;
    int Reserved2() override;

    // Settings of the wiring file: the upload endpoint (an https URL; none
    // by default, and then reports stay on this machine), the CA bundle its
    // certificate must chain to, and the folder reports are written to.
    static constexpr const char* kUploadUrlKey = "UploadUrl";
    static constexpr const char* kUploadCaFileKey = "UploadCaFile";
    static constexpr const char* kReportFolderKey = "ReportFolder";

private:
    static std::string Setting(const char* key);

    bool m_installed = false;
    std::vector<std::pair<std::string, std::string>> m_queue;
};
