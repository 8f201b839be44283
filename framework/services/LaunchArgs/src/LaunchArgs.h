// The exported object of LaunchArgs: parses the application's argument
// vector into a read-only parameters object that any plug-in can ask for.
#pragma once

#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/QVLPluginImpl.h>
#include <qvl/helpers/Singleton.h>
#include <vk/ILaunchArgs.h>
#include <vk/client/IPlugin.h>

#include <map>
#include <set>
#include <string>

namespace vk {

class CCommandLineParameters;

class CLaunchArgsPlugin : public client::IPlugin,
                          public ILaunchArgs,
                          public qvl::IImportsContainer,
                          public qvl::Singleton<CLaunchArgsPlugin, client::IPlugin>,
                          public qvl::ImportsContainerImpl<CLaunchArgsPlugin>,
                          public qvl::ObjectImpl {
public:
    CLaunchArgsPlugin();
    ~CLaunchArgsPlugin() override;

    QVL_IMPLEMENT_OBJECT(CLaunchArgsPlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CLaunchArgsPlugin)
    int QueryInterface(const char* id, void** out) override;

    int Initialize(qvl::IObject* application) override;
    int Parse(int argc, char** argv) override;
    int GetParameters(ICommandLineParameters** out) override;

    // One argument's verdict, for Parse.
    enum class Kind { Ignored, Option, Positional };
    static Kind Classify(const std::string& text, std::string* name, std::string* value);

private:
    qvl::Ref<CCommandLineParameters> m_parameters;
};

}  // namespace vk
