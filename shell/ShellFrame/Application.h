// The application host object: what the launcher runs and what every GUI
// plug-in reaches the application through. One per process.
#pragma once

#include "AccordionWrapper.h"

#include <vk/client/IAccordion.h>
#include <vk/client/IApplication.h>
#include <vk/client/IFailureBoxes.h>
#include <vk/IStorageHosts.h>

#include <qvl/helpers/ConfigurableImpl.h>
#include <qvl/helpers/ImportsContainerImpl.h>
#include <qvl/helpers/Singleton.h>
#include <qvl/helpers/Logger.h>
#include <qvl/interfaces/IApplication.h>
#include <qvl/interfaces/IConnection.h>

#include <QIcon>
#include <QString>

#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <atomic>
#include <set>
#include <vector>
#include <string>

class COnlyRedrawEventFilter;
class CVkAccordion;
class QTabWidget;

namespace vk {
struct ITabBuilder;
struct IViewBuilder;
}  // namespace vk

class CApplication : public vk::IVKClientApplication,
                     public vk::IApplication8,
                     public qvl::IApplication,
                     public vk::IFailureBoxes,
                     public qvl::IImportsContainer,
                     public qvl::IConfigurable,
                     public qvl::Singleton<CApplication, qvl::IImportsContainer>,
                     public qvl::ImportsContainerImpl<CApplication>,
                     public qvl::ConfigurableImpl<CApplication>,
                     public qvl::ObjectImpl {
public:
    QVL_CLASS_ID("com.velquor.vk.server.CApplicationClass/1.3")

    CApplication();
    ~CApplication() override;

    QVL_IMPLEMENT_OBJECT(CApplication)
    QVL_IMPLEMENT_CONFIGURABLE(CApplication)
    int QueryInterface(const char* id, void** out) override;

    // Import look-ups by property: null, after the framework's "LibManager: "
    // line, for an import that is not set or lacks the interface.
    template <class I>
    static qvl::Ref<I> GetImport(const std::string& property)
    {
        return qvl::ImportsContainerImpl<CApplication>::GetImport<I>(property);
    }
    static qvl::Ref<qvl::ICollection> GetImportCollection(const std::string& property)
    {
        return qvl::ImportsContainerImpl<CApplication>::GetImportCollection(property);
    }
    static qvl::Ref<CApplication> GetInstanceRef();

    // qvl::IImportsContainer
    int SetImport(const char* property, qvl::IObject* object) override;
    int OnImportsLoaded() override;
    int OnShutdown() override;
    int ReleaseImports() override;

    // vk::IApplication
    int OpenData(vk::IData* data, qvl::IObject* unused) override;
    int CreateDataViewForData(vk::IData* data, vk::IDataView** out) override;
    int CloseData(vk::IData* data) override;
    int GetViewTabsArea(vk::IViewTabsArea** out) override;
    int TogglePanelsDisplay() override;
    int InstallRedrawOnlyFilter() override;
    int RemoveRedrawOnlyFilter() override;
    int GetGeneralRightAccordion(QWidget** out) override;
    int GetGeneralLeftAccordion(QWidget** out) override;
    int GetPreviewsDock(QDockWidget** out) override;
    int GetMainToolBar(QToolBar** out) override;
    int GetMainWindow(QMainWindow** out) override;
    int Reserved() override;
    int SetAppTitle(const char* title) override;
    int GetAppTitle(qvl::IString** out) override;
    int SetHelpLink(const char* link) override;
    int GetHelpLink(qvl::IString** out) override;
    QVL_IMPLEMENT_EVENT(vk::IVKClientApplication, ApplicationGUIClosing, "ApplicationGUIClosing")
    int RaiseAppEvent(vk::IAppEvent* event) override;
    QVL_IMPLEMENT_EVENT(vk::IVKClientApplication, AppEventRaised, "AppEventRaised")

    // vk::IVKClientApplication
    int GetConfigFactory(config::IConfigFactory** out) override;
    int GetDataConverters(qvl::ICollection** out) override;
    int GetStorageHosts(vk::IStorageHosts4** out) override;

    // vk::IApplication2 .. 8
    int CreateDataViewLayer(vk::IData* data, vk::IDataViewLayer** out) override;
    int GetAccordion(const char* dockTabId, vk::IAccordion** out) override;
    int AddDockTab(int side, const char* dockTabId, const char* title) override;
    int CreateDataView(vk::IDataView** out) override;
    int OpenData(vk::IData* data, vk::ICommandLineParameters* options) override;
    int CreateDataViewForData(vk::IData* data, vk::ICommandLineParameters* options, vk::IDataView** out) override;
    int CreateDataViewLayer(vk::IData* data, vk::ICommandLineParameters* options, vk::IDataViewLayer** out) override;
    int OpenDataInView(vk::IData* data, vk::IDataView* view) override;
    int OpenDataInView(vk::IData* data, vk::ICommandLineParameters* options, vk::IDataView* view) override;
    int GetUsingComplexViewBuilders(bool* out) override;
    int SetUsingComplexViewBuilders(bool use) override;
    int CloseDataContainer(vk::IDataServer* server) override;
    int SetDockVisible(const char* dockName, bool visible) override;
    int IsDockVisible(const char* dockName, bool* out) override;
    int SetMenuBarVisible(bool visible) override;
    int IsMenuBarVisible(bool* out) override;
    int SetPanelVisible(const char* panelId, bool visible) override;
    int IsPanelVisible(const char* panelId, bool* out) override;

    // qvl::IApplication
    bool Run(int argc, char** argv) override;

    // vk::IFailureBoxes, kept by the main window; nothing without one.
    int OpenFailure() override;
    int CloseFailure() override;

    // Class operations.
    void FireAppEventRaised(vk::IAppEvent* event);
    void FireApplicationGUIClosing(qvl::IObject* argument);
    int SetAppIcon(const char* path);
    int RegisterDockTab(int side, int order, const char* dockTabId, const char* title, const QIcon& icon);
    int GetDockTabWidget(int side, QTabWidget** out);
    int GetDockMinimumWidth();
    // The dock width for a font whose digit zero is zeroWidth pixels wide.
    static int DockMinimumWidth(int zeroWidth);
    int LoadConfig();
    int ApplySettings();
    int SaveStyleSettings();
    static void ExpandEnvironmentVariables(std::string& text);

    static const char* FontWeight();
    // False, with the reason on standard error, when the X11 display that Qt
    // would use cannot be reached.
    static bool CanOpenDisplay(int argc, char** argv);

    // The storage hosts' "DataDeleted" and "DataServerRemoved", delivered
    // directly: they close the data in the views at once, on the thread that
    // raised them, before the one who deleted it goes on.
    void OnDataDeleted(qvl::NotifyData& data);
    // The first tab builder that can build a tab for the data (none once one
    // fails), and the first view builder that says it is the default.
    qvl::Ref<vk::ITabBuilder> FindTabBuilder(vk::IData* data);
    qvl::Ref<vk::IViewBuilder> FindDefaultViewBuilder();
    void OnDataServerRemoved(qvl::NotifyData& data);
    // Thread of the last storage-hosts event handled (for diagnostics).
    uint32_t LastStorageEventThread() const { return m_lastStorageEventThread; }

private:
    struct DockTab {
        int side = 0;
        qvl::Ref<CAccordionWrapper> accordion;
        QIcon icon;
        std::string title;
        int order = 0;
    };

    void OnAccordionEmpty(CVkAccordion* accordion);
    void ConnectStorageHosts();
    void DisconnectStorageHosts();
    void RedirectStdOut(const std::string& path);

    std::unique_ptr<COnlyRedrawEventFilter> m_redrawOnlyFilter;
    std::string m_title;
    std::string m_helpLink;
    std::string m_osgLogPath = "vk-osg.log";
    // Standard output goes to the file at the descriptor level, so that C
    // and C++ writers (the check diagnostics among them) all land there.
    struct StdOutRedirection {
        bool redirected = false;
        int savedFd = -1;
    } m_stdOut;
    std::map<std::string, DockTab> m_dockTabs;
    bool m_complexViewBuilders = true;
    std::map<std::string, bool> m_panelVisibility;
    qvl::Ref<vk::IStorageHosts4> m_storageHosts;
    std::vector<qvl::Ref<qvl::IConnection>> m_storageHostsConnections;
    std::atomic<uint32_t> m_lastStorageEventThread{0};
};
