/*
 * Connects the plug-in's crash service to the process-wide crash reporter. AddFile queues files
 * until Install has run; Install reads its settings, fills in the reporter's structure and then
 * hands over the queue. From then on AddFile passes files straight to the reporter. The order
 * matters because the reporter refuses files before it is installed.
 */
#include "CrashDumpServer.h"

#include <CrashReporter/CrashReporter.h>
#include <qvl/helpers/Environment.h>

#include <cstdio>

namespace {

// Check lines name the source, as they always have.
const char* const kSource = "CCrashDumpServer";

constexpr const char* kAppName = "Velquor VK Platform";
constexpr const char* kAppVersion = "1.0.0";
// All handlers, restart, sending of reports left from earlier runs, the
// additional information and attaching of files, no e-mail check.
constexpr uint32_t kInstallFlags = 0xE51FFF;
// Copy at crash time, the file may not exist yet, the user may remove it.
constexpr uint32_t kFileFlags =
    CRASHREPORTER_FILE_COPY_AT_CRASH | CRASHREPORTER_FILE_ALLOW_MISSING | CRASHREPORTER_FILE_ALLOW_DELETE;

}  // namespace

CCrashDumpServer::CCrashDumpServer() = default;
CCrashDumpServer::~CCrashDumpServer() = default;

int CCrashDumpServer::QueryInterface(const char* id, void** out)
{
    // Requests for IObject and IObjectBase are both answered through the ICrashDumpServer part, so
    // they lead to the same base.
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<qvl::ICrashDumpServer>(qvl::ICrashDumpServer::IID(), this),
                                qvl::QueryPart<qvl::ICrashDumpServer>(qvl::IObject::IID(), this),
                                qvl::QueryPart<qvl::ICrashDumpServer>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IConfigurable>(qvl::IConfigurable::IID(), this)});
}

// A missing configuration, a failed lookup and a null text all give an empty string, which Install
// treats as not set. Environment references in the value are expanded.
std::string CCrashDumpServer::Setting(const char* key)
{
    qvl::Ref<qvl::IConfig> config = GetConfig();
    qvl::Ref<qvl::IString> text;
    if (!config || config->GetString(key, text.OutParam(), qvl::CONFIG_VALUE) < 0 || !text ||
        text->GetString() == nullptr)
        return std::string();
    return qvl::ExpandedEnvironmentReferences(text->GetString());
}

int CCrashDumpServer::AddFile(const char* path, const char* description)
{
    QVL_CHECK_PRECOND_AT(path != nullptr && description != nullptr, kSource, __LINE__);
    if (!m_installed) {
        m_queue.emplace_back(path, description);
        return qvl::STATUS_OK;
    }
    return CrashReporterAddFile(path, nullptr, description, kFileFlags) == 0 ? qvl::STATUS_OK : qvl::STATUS_FAIL;
}

int CCrashDumpServer::Reserved1() { return qvl::STATUS_NOT_IMPLEMENTED; }

int CCrashDumpServer::Reserved2() { return qvl::STATUS_NOT_IMPLEMENTED; }

int CCrashDumpServer::Install()
{
    QVL_CHECK_PRECOND_AT(!m_installed, kSource, __LINE__);
    const std::string url = Setting(kUploadUrlKey);
    const std::string caFile = Setting(kUploadCaFileKey);
    const std::string folder = Setting(kReportFolderKey);
    CrashReporterInstallInfo info = {};
    info.size = sizeof info;
    info.appName = kAppName;
    info.appVersion = kAppVersion;
    // Unset values are passed as null, which selects the reporter's defaults: no upload, and its
    // own choice of folder. The strings stay alive until the function returns, so the pointers
    // hold throughout the installation call.
    info.uploadUrl = url.empty() ? nullptr : url.c_str();
    info.uploadCaFile = caFile.empty() ? nullptr : caFile.c_str();
    info.priorities[CRASHREPORTER_HTTP] = 1;
    info.priorities[CRASHREPORTER_SMTP] = -1;
    info.priorities[CRASHREPORTER_MAPI] = -1;
    info.flags = kInstallFlags;
    info.reportFolder = folder.empty() ? nullptr : folder.c_str();
    if (CrashReporterInstall(&info) != 0) {
        char error[256] = {};
        CrashReporterGetLastError(error, sizeof error);
        std::fputs(error, stdout);
        std::fflush(stdout);
    }
    // A refused file is skipped: the others still go with the reports.
    for (const auto& file : m_queue)
        CrashReporterAddFile(file.first.c_str(), nullptr, file.second.c_str(), kFileFlags);
    // Set after the queue has been handed over; the queue is not read again, since the check at
    // the top turns away a second Install.
    m_installed = true;
    return qvl::STATUS_OK;
}
