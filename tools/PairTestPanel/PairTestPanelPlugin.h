// The Help menu's "&Stereo Tests" submenu: one entry per configured stereo
// test file that exists, each opening its file in a new view tab, and the
// "Online Help" entry that opens the configured help address.
#pragma once

#include <qvl/ObjectImpl.h>
#include <qvl/helpers/ConfigurableImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <vk/client/IPlugin.h>

#include <QObject>

#include <string>
#include <utility>
#include <vector>

class QAction;
class QMenu;

namespace vk {
struct IApplication;
}

class CPairTestPanelPlugin : public QObject,
                             public vk::client::IGUIPlugin,
                             public qvl::IConfigurable,
                             public qvl::IImportsContainer,
                             public qvl::Singleton<CPairTestPanelPlugin, vk::client::IGUIPlugin>,
                             public qvl::ImportsContainerImpl<CPairTestPanelPlugin>,
                             public qvl::ConfigurableImpl<CPairTestPanelPlugin>,
                             public qvl::ObjectImpl {
    Q_OBJECT
public:
    QVL_IMPLEMENT_OBJECT(CPairTestPanelPlugin)
    QVL_IMPLEMENT_IMPORTS_CONTAINER(CPairTestPanelPlugin)
    QVL_IMPLEMENT_CONFIGURABLE(CPairTestPanelPlugin)
    int QueryInterface(const char* id, void** out) override;

    int Initialize() override;
    int Uninitialize() override;

    // The configuration hook: the help link and the tests in key order.
    int OnConfigChanged(qvl::IConfig* config) override;
    int ReadConfig(qvl::IConfig* config);
    // A copy of the text with its environment references replaced.
    static std::string ExpandVariables(const std::string& text);

    const std::string& HelpLink() const { return m_helpLink; }
    const std::vector<std::pair<std::string, std::string>>& Tests() const { return m_tests; }

public slots:
    void OpenTest();
    void OpenOnlineHelp();

private:
    QMenu* CreateMenu(vk::IApplication* application);
    QAction* FindSeparator(vk::IApplication* application);
    int UpdateTestsMenu();
    int OpenFile(const char* path);
    qvl::Ref<vk::IApplication> Application();

    std::string m_helpLink;
    std::vector<std::pair<std::string, std::string>> m_tests;
};
