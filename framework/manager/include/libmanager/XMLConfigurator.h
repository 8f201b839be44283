// Reads the command line and the wiring file and hands links, export
// configurations and paths to the component manager before the start.
#pragma once

#include <libmanager/LibManager.h>

class TiXmlDocument;
class TiXmlElement;

namespace libmanager {

class MODULEHUB_API CXMLConfigurator {
public:
    CXMLConfigurator() = default;
    int Configure(int argc, char** argv, CLibManager& manager);
    // Loads the named wiring file and applies it, paths taken from the
    // running executable.
    int Configure(const char* fileName, CLibManager& manager);

    // The wiring file that Configure read; empty when there was none.
    const std::string& GetConfigFilePath() const { return m_configFile; }

private:
    int LoadConfig(TiXmlDocument& document);
    int ParseLinkElement(const TiXmlElement* element);
    int ParseConfigElement(const TiXmlElement* element);
    int ConfigureInternal(CLibManager& manager);

    std::string m_modulesPath;
    std::string m_appPath;
    std::map<std::string, Restriction> m_links;
    std::map<std::string, std::string> m_configs;
    std::string m_configFile;
};

}  // namespace libmanager
