#include "XMLConfigFactory.h"

#include "XmlConfig.h"

#include <qvl/helpers/Environment.h>
#include <qvl/PlugDLL.h>
#include <qvl/interfaces/ICrashDumpServer.h>

#include <cctype>
#include <cstdlib>

namespace config {

namespace {
constexpr const char* kDefaultAppConfigPath = "config.xml";

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "";
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// A reference to one of the user's base folders that is unset, or relative
// (which the XDG rules say to ignore), stands for its default under the home
// folder: "$XDG_CONFIG_HOME/FacetDesk/config.xml" names the user's
// configuration folder on every system, never the root folder.
void ReplaceBaseFolder(std::string& path, const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/')
        return;
    const std::string reference = std::string("$") + variable;
    for (size_t at = path.find(reference); at != std::string::npos; at = path.find(reference, at)) {
        const size_t end = at + reference.size();
        if (end < path.size() && IsNameChar(path[end])) {
            at = end;
            continue;
        }
        const std::string folder = HomeFolder() + fallback;
        path.replace(at, reference.size(), folder);
        at += folder.size();
    }
}
// FacetDesk in the user's configuration folder.
std::string ConfigFolder()
{
    const char* value = std::getenv("XDG_CONFIG_HOME");
    const std::string base = value != nullptr && value[0] == '/' ? std::string(value) : HomeFolder() + "/.config";
    return base + "/FacetDesk";
}
}  // namespace

// The user's base folders fall back to their defaults; every other
// environment reference is expanded as it stands. "~" is the home folder,
// and a path that is still relative names a file in the configuration
// folder, never one in the folder the program was started from.
std::string CXMLConfigFactory::ExpandAppConfigPath(std::string path)
{
    ReplaceBaseFolder(path, "XDG_CONFIG_HOME", "/.config");
    ReplaceBaseFolder(path, "XDG_CACHE_HOME", "/.cache");
    ReplaceBaseFolder(path, "XDG_DATA_HOME", "/.local/share");
    qvl::ExpandEnvironmentReferences(path);
    if (path == "~" || path.rfind("~/", 0) == 0)
        return HomeFolder() + path.substr(1);
    if (!path.empty() && path[0] != '/')
        return ConfigFolder() + "/" + path;
    return path;
}

CXMLConfigFactory::CXMLConfigFactory() = default;
CXMLConfigFactory::~CXMLConfigFactory() = default;

int CXMLConfigFactory::QueryInterface(const char* id, void** out)
{
    return qvl::QueryFromTable(id, out,
                               {qvl::QueryPart<IConfigFactory>(IConfigFactory::IID(), this),
                                qvl::QueryPart<IConfigFactory>(qvl::IObject::IID(), this),
                                qvl::QueryPart<IConfigFactory>(qvl::IObjectBase::IID(), this),
                                qvl::QueryPart<qvl::IConfigurable>(qvl::IConfigurable::IID(), this),
                                qvl::QueryPart<qvl::IImportsContainer>(qvl::IImportsContainer::IID(), this)});
}

int CXMLConfigFactory::OnShutdown()
{
    m_appConfig.Reset();
    return qvl::STATUS_OK;
}

int CXMLConfigFactory::Reserved() { return qvl::STATUS_NOT_SUPPORTED; }

int CXMLConfigFactory::GetAppConfig(IConfig1** out)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    if (!m_appConfig) {
        std::string path = kDefaultAppConfigPath;
        qvl::Ref<qvl::IConfig> own = GetConfig();
        qvl::Ref<qvl::IString> configured;
        if (own && own->GetString("AppConfigPath", configured.OutParam(), qvl::CONFIG_VALUE) >= 0 && configured &&
            configured->GetString() != nullptr) {
            path = ExpandAppConfigPath(configured->GetString());
        }
        m_appConfig.Reset();
        OpenConfig(m_appConfig.OutParam(), path.c_str(), nullptr);
    }
    QVL_RETURN_EPOINTER_IF_NULL(m_appConfig);
    *out = m_appConfig.Get();
    (*out)->AddRef();
    return qvl::STATUS_OK;
}

int CXMLConfigFactory::OpenConfig(IConfig1** out, const char* path, const int32_t* version)
{
    QVL_RETURN_EPOINTER_IF_NULL(out);
    QVL_CHECK_PRECOND(path != nullptr);
    IConfig1* store = new CXmlConfig(path, version);
    store->AddRef();
    *out = store;

    // A crash report carries the settings file in use. Once the imports are
    // released at shutdown there is no service left to tell.
    qvl::Ref<qvl::ICrashDumpServer> crashReports = GetImport<qvl::ICrashDumpServer>("CrashDumpServer");
    if (crashReports && crashReports->AddFile(path, "Config File") < 0)
        QVL_CHECK_LINE_("QVL_FORWARD_FAILURE", __FILE__, __LINE__);
    return qvl::STATUS_OK;
}

}  // namespace config

QVL_REGISTER_EXPORT(config::CXMLConfigFactory, "com.velquor.general.config.CXMLConfigFactory/1.0");
