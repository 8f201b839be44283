#include <libmanager/XMLConfigurator.h>

#include <libmanager/BoundedXml.h>
#include <libmanager/WiringFileOption.h>

#include <qvl/Result.h>
#include <qvl/platform/Platform.h>
#include <qvl/utils/Utilities.h>

#include <tinyxml.h>

#include <cctype>
#include <cstring>
#include <filesystem>

namespace libmanager {

namespace {
constexpr const char* kFile = "src/CXMLConfigurator";

bool EqualsIgnoringCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

const TiXmlElement* Child(const TiXmlElement* element, const char* name) { return element->FirstChildElement(name); }

// Only a regular file of bounded size and nesting: a folder, a device or a
// document nested deep enough to overflow TinyXML's recursion counts as a
// file that cannot be read.
bool LoadFile(TiXmlDocument& document, const std::string& path) { return BoundedXml::LoadFile(document, path); }

std::string StemOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = name.find_last_of('.');
    if (dot != std::string::npos && dot != 0)
        name.resize(dot);
    return name;
}
}  // namespace

int CXMLConfigurator::Configure(int argc, char** argv, CLibManager& manager)
{
    // The modules and the default wiring file are looked up beside the real
    // executable, whatever argument 0 says and wherever the process runs.
    const std::string executable = qvl::platform::ExecutablePath();
    const std::string folder = qvl::platform::FolderOf(executable);
    m_modulesPath = folder;
    m_appPath = folder;

    const WiringFileOption option = FindWiringFileOption(argc, argv);
    // An option without its value, or given twice: a configuration problem.
    if (!option.parsed || option.values.size() > 1)
        return qvl::STATUS_FAIL;
    const bool configGiven = !option.values.empty();
    const std::string configPath = configGiven ? option.values.front() : std::string();

    TiXmlDocument document;
    bool loaded = false;
    if (configGiven) {
        if (!LoadFile(document, configPath))
            return qvl::STATUS_FAIL;
        loaded = true;
        m_configFile = configPath;
    } else if (!folder.empty()) {
        const std::string candidates[] = {folder + "/" + StemOf(executable) + ".qvlconfig.xml",
                                          folder + "/qvlconfig.xml"};
        for (const std::string& candidate : candidates) {
            TiXmlDocument attempt;
            if (LoadFile(attempt, candidate)) {
                document = attempt;
                loaded = true;
                m_configFile = candidate;
                break;
            }
        }
    }
    if (loaded)
        QVL_RETURN_FAIL_IF_FAILED_AT(LoadConfig(document), kFile, 58);
    return ConfigureInternal(manager);
}

int CXMLConfigurator::Configure(const char* fileName, CLibManager& manager)
{
    if (fileName == nullptr)
        return qvl::STATUS_FAIL;
    const std::string folder = qvl::platform::FolderOf(qvl::platform::ExecutablePath());
    m_modulesPath = folder;
    m_appPath = folder;
    TiXmlDocument document;
    if (!LoadFile(document, fileName))
        return qvl::STATUS_FAIL;
    m_configFile = fileName;
    QVL_RETURN_FAIL_IF_FAILED_AT(LoadConfig(document), kFile, 58);
    return ConfigureInternal(manager);
}

int CXMLConfigurator::LoadConfig(TiXmlDocument& document)
{
    const TiXmlNode* node = document.FirstChild("qvlconfig");
    const TiXmlElement* root = node != nullptr ? node->ToElement() : nullptr;
    QVL_RETURN_FAIL_IF_NULL_AT(root, kFile, 80);
    const char* version = root->Attribute("version");
    if (version == nullptr || std::strcmp(version, "1") != 0)
        return qvl::STATUS_FAIL;
    for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        if (EqualsIgnoringCase(child->Value(), "Link"))
            ParseLinkElement(child);
        else if (EqualsIgnoringCase(child->Value(), "Config"))
            ParseConfigElement(child);
    }
    return qvl::STATUS_OK;
}

int CXMLConfigurator::ParseLinkElement(const TiXmlElement* element)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(element, kFile, 139);
    const TiXmlElement* contract = Child(element, "contract");
    QVL_RETURN_FAIL_IF_NULL_AT(contract, kFile, 143);
    Restriction& restriction = m_links[contract->GetText() != nullptr ? contract->GetText() : ""];
    if (const TiXmlElement* id = Child(element, "id"))
        restriction.id = id->GetText() != nullptr ? id->GetText() : "";
    if (const TiXmlElement* filename = Child(element, "filename"))
        restriction.filename = filename->GetText() != nullptr ? filename->GetText() : "";
    return qvl::STATUS_OK;
}

int CXMLConfigurator::ParseConfigElement(const TiXmlElement* element)
{
    QVL_RETURN_EPOINTER_IF_NULL_AT(element, kFile, 113);
    const TiXmlElement* id = Child(element, "id");
    QVL_RETURN_FAIL_IF_NULL_AT(id, kFile, 117);
    const TiXmlElement* values = Child(element, "values");
    QVL_RETURN_FAIL_IF_NULL_AT(values, kFile, 122);
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    printer.SetLineBreak("\n");
    values->Accept(&printer);
    m_configs[id->GetText() != nullptr ? id->GetText() : ""] = printer.CStr();
    return qvl::STATUS_OK;
}

int CXMLConfigurator::ConfigureInternal(CLibManager& manager)
{
    for (const auto& link : m_links)
        manager.SetImportRestriction(link.first, link.second);
    for (const auto& config : m_configs)
        manager.SetModuleConfig(config.first, config.second);
    manager.SetModulesPath(m_modulesPath);
    manager.SetAppPath(m_appPath);
    // The program's crash reports attach the wiring file that was read, the
    // one given with -c as well as the one found beside the program.
    std::error_code ignored;
    const std::string read = m_configFile.empty() ? "" : std::filesystem::absolute(m_configFile, ignored).string();
    qvl::platform::SetEnvironmentVariable(Utilities::kWiringFileVariable, read.empty() ? nullptr : read.c_str());
    return qvl::STATUS_OK;
}

}  // namespace libmanager
