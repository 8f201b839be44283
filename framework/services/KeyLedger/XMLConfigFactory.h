// The one export of KeyLedger: hands out the application's shared settings
// store and opens stores over other files.
#pragma once

#include <config/IConfig.h>
#include <qvl/helpers/ConfigurableImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/Logger.h>

#include <string>

namespace config {

class CXmlConfig;

class CXMLConfigFactory : public IConfigFactory,
                          public qvl::IConfigurable,
                          public qvl::IImportsContainer,
                          public qvl::Singleton<CXMLConfigFactory, IConfigFactory>,
                          public qvl::ImportsContainerImpl<CXMLConfigFactory>,
                          public qvl::ConfigurableImpl<CXMLConfigFactory>,
                          public qvl::ObjectImpl {
public:
    CXMLConfigFactory();
    ~CXMLConfigFactory() override;

    QVL_IMPLEMENT_OBJECT(CXMLConfigFactory)
    QVL_IMPLEMENT_IMPORTS_STORAGE(CXMLConfigFactory)
    QVL_IMPLEMENT_CONFIGURABLE(CXMLConfigFactory)
    QVL_CLASS_ID("com.velquor.general.config.CXMLConfigFactory/1.0")
    int QueryInterface(const char* id, void** out) override;

    int OnImportsLoaded() override { return qvl::STATUS_OK; }
    // The shared store goes; it dies, unsaved, with its last holder.
    int OnShutdown() override;

    int Reserved() override;
    int GetAppConfig(IConfig1** out) override;
    int OpenConfig(IConfig1** out, const char* path, const int32_t* version) override;

    // The configured "AppConfigPath" as a path.
    static std::string ExpandAppConfigPath(std::string path);

private:
    qvl::Ref<IConfig1> m_appConfig;
};

}  // namespace config
